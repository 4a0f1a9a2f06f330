#pragma once

#include <QString>

namespace Platform {

/// Stops the process: prints "<file>:<line>: Fatal error: <message>" to stderr and aborts.
/// For faults that leave nothing to recover (a resource bundle missing from the install).
[[noreturn]] void fatalError(const QString& message, const QString& file, int line);

} // namespace Platform
