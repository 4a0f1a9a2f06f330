#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace zEREZed::detail {

/// The whole file at `path`, when it lies inside `bookFolder` once symbolic links are
/// resolved (a link in an extracted book must not lead out of it); absent when the file
/// is missing, unreadable or outside. Without a folder only the read is checked.
std::optional<QByteArray> readBookFile(const QString& path, const std::optional<QString>& bookFolder);

} // namespace zEREZed::detail
