#pragma once

#include <FileSystem/Path.h>

namespace Vispero::detail {

/// Throws `unableToReadFromDisk` when the request's file exists but is not a regular file
/// (a FIFO, a device, a socket, a folder, or a link to one). A file manager asks for a
/// thumbnail of anything a folder holds: opening a FIFO blocks until a writer comes, and a
/// device such as /dev/zero never ends. The file is looked at, never opened. A missing
/// file passes: the formats report it as they do. Any thread.
void requireRegularFile(const CoreFileSystem::Path& path);

} // namespace Vispero::detail
