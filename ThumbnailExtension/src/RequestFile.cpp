/*
 * Refuses special files by their type alone, before the request opens them.
 */
#include "RequestFile.h"

#include <ComicPageGeneration/ComicPageLoadError.h>

#include <QFile>

#include <sys/stat.h>

namespace Vispero::detail {

void requireRegularFileOrFolder(const CoreFileSystem::Path& path) {
    struct stat info {};
    // stat follows links, so a link is judged by its target.
    if (::stat(QFile::encodeName(path.absolutePath()).constData(), &info) == 0 && !S_ISREG(info.st_mode)
        && !S_ISDIR(info.st_mode)) {
        throw ComicPageGeneration::ComicPageLoadError::unableToReadFromDisk(path.absolutePath());
    }
}

} // namespace Vispero::detail
