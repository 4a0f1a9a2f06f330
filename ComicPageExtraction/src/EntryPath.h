#pragma once

#include <QString>

#include <optional>

namespace ComicPageExtraction::detail {

/// An archive entry's path made safe to join to the extraction folder: "." and empty
/// components dropped, ".." resolved. Nothing when the path is absolute (a leading "/", a
/// drive letter) or would climb out of the folder: such an entry is never a page. Any thread.
std::optional<QString> normalisedEntryPath(const QString& archivePath);

} // namespace ComicPageExtraction::detail
