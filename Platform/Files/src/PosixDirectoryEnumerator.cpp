/*
 * Walks a folder tree depth first, handing out one URL per call and each folder before its
 * contents. The open folders form a stack in m_levels: nextObject reads from the top one, pushes a
 * subfolder when it meets one and pops a level when it runs out. Errors pass through fail, which
 * keeps the first one and lets the handler decide whether the walk continues.
 */
#include "PosixDirectoryEnumerator.h"

#include <Platform/Files/FileErrors.h>

#include <QFile>

#include <cerrno>

#include <fcntl.h>

namespace Platform::detail {

PosixDirectoryEnumerator::PosixDirectoryEnumerator(const QString& rootPath, NSDirectoryEnumerationOptions options,
                                                   DirectoryErrorHandler errorHandler)
    : m_options(options), m_errorHandler(std::move(errorHandler))
{
    // The root itself may be reached through a link; what is inside it is not followed.
    UniqueFd fd(::open(nativePath(rootPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR* dir = fd ? ::fdopendir(fd.get()) : nullptr;
    if (!dir) {
        // The handler can thus be called during construction. Its answer is not used, as there is
        // nothing left to walk.
        fail(rootPath, errno);
        m_finished = true;
        return;
    }
    fd.release();
    m_levels.push_back({DirHandle(dir), rootPath});
}

bool PosixDirectoryEnumerator::fail(const QString& path, int error)
{
    const NSError failure = fileError(error, FileAccess::reading, path);
    if (!m_failure)
        m_failure = failure;
    return m_errorHandler ? m_errorHandler(QUrl::fromLocalFile(path), failure) : true;
}

std::optional<QUrl> PosixDirectoryEnumerator::nextObject()
{
    while (!m_finished && !m_levels.empty()) {
        // This reference points into m_levels and dies with any push or pop, so the path is built,
        // and errors are reported, before the stack changes.
        Level& level = m_levels.back();
        const DirectoryEntry entry = readEntry(level.dir.get());
        if (entry.error) {
            const bool goOn = fail(level.path, entry.error);
            m_levels.pop_back();
            if (!goOn)
                m_finished = true;
            continue;
        }
        if (entry.name.isEmpty()) {
            m_levels.pop_back();
            continue;
        }
        if (m_options.contains(NSDirectoryEnumerationOptions::skipsHiddenFiles) && entry.name.startsWith('.'))
            continue;

        const QString path = (level.path == u"/" ? QString() : level.path) + u'/' + QFile::decodeName(entry.name);
        struct stat info {};
        const bool isFolder = ::fstatat(::dirfd(level.dir.get()), entry.name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0
                           && S_ISDIR(info.st_mode);
        if (isFolder && !m_options.contains(NSDirectoryEnumerationOptions::skipsSubdirectoryDescendants)) {
            DirHandle child = openDirectoryAt(::dirfd(level.dir.get()), entry.name.constData());
            if (child)
                m_levels.push_back({std::move(child), path});
            else if (!fail(path, errno))
                m_finished = true;
        }
        // A folder that could not be opened is still returned, even when the handler has just
        // ended the walk; the next call then returns nullopt.
        return QUrl::fromLocalFile(isFolder ? path + u'/' : path);
    }
    m_levels.clear();
    return std::nullopt;
}

} // namespace Platform::detail
