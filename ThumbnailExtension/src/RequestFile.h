#pragma once

#include <FileSystem/Path.h>

namespace Vispero::detail {

/// Throws `unableToReadFromDisk` when the request's file exists but is neither a regular file
/// nor a folder (a FIFO, a device, a socket, or a link to one). A file manager asks for a
/// thumbnail of anything a folder holds: opening a FIFO blocks until a writer comes, and a
/// device such as /dev/zero never ends. The file is looked at, never opened. A folder passes:
/// an unpacked EPUB book is a folder, and any other folder fails in the formats. A missing
/// file passes too: the formats report it as they do. Any thread.
void requireRegularFileOrFolder(const CoreFileSystem::Path& path);

} // namespace Vispero::detail
