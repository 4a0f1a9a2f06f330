#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Platform::Web {

/// The MIME type served for a file, by its extension (case-insensitive), from the one table
/// of the types a book's pages use; absent for any other extension, which is not served.
std::optional<QByteArray> mimeTypeForPath(const QString& path);

} // namespace Platform::Web
