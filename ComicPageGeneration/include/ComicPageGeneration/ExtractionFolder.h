#pragma once

#include <FileSystem/Path.h>

namespace ComicPageGeneration {

/// True when `path` names an item strictly below `folder` once both are cleaned (no "..",
/// no "." components): files the module may remove are only ever files of its own folders.
bool isInsideFolder(const CoreFileSystem::Path& path, const CoreFileSystem::Path& folder);

} // namespace ComicPageGeneration
