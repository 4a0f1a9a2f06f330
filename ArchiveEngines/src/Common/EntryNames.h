#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

namespace FilePacking::detail {

/// "/" for "/"; otherwise the last non-empty "/"-separated component, or "".
QString lastPathComponent(const QString& name);

/// An MS-DOS date-time word (date in the upper 16 bits) as a UTC date; out-of-range fields
/// are clamped so the archive's values never fail.
QDateTime dateFromMSDOSFormat(std::uint32_t word);

} // namespace FilePacking::detail
