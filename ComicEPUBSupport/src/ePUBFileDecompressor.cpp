/*
 * Reads a book packed as a ZIP archive. The factory settles on the first engine that accepts the
 * file, lists the entries once and stores engine, listing and file state in the object. The list
 * of paths is answered from that stored listing, while a single read uses it only as long as the
 * file on disk has kept its state and otherwise lists the archive again.
 */
#include <ComicEPUBSupport/ePUBFileDecompressor.h>

#include <ArchiveEngines/MinizipUnpacker.h>
#include <ArchiveEngines/ZipArchiveUnpacker.h>

#include <QFile>
#include <QUrl>

#include <sys/stat.h>

namespace ComicEPUBSupport {

using FilePacking::ZipFileInfo;

namespace {

// An engine whose test fails could not tell: it does not take the book.
Platform::Async<bool> accepts(std::shared_ptr<ePUBFileDecompressor::ZipUnpacker> unpacker) {
    bool valid = false;
    try {
        valid = co_await unpacker->isValidFormat();
    } catch (...) {
        valid = false;
    }
    co_return valid;
}

} // namespace

// Plain equality comes first, so only differing strings are normalized. An e followed by U+0301
// and the single U+00E9 both become U+00E9 in form C and match; case and a leading "./" still
// count.
bool isSameBookPath(const QString& a, const QString& b) {
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

ePUBFileDecompressor::ePUBFileDecompressor(CoreFileSystem::Path path, std::shared_ptr<ZipUnpacker> unpacker,
                                           QList<ZipFileInfo> contentInfo, std::optional<FileState> listedState)
    : m_path(std::move(path)), m_zipUnpacker(std::move(unpacker)), m_zipContentInfo(std::move(contentInfo)),
      m_listedState(listedState) {}

std::optional<ePUBFileDecompressor::FileState> ePUBFileDecompressor::fileState(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        return std::nullopt;
    }
    // Device and inode reveal a replaced file, size and times one rewritten in place. Seconds and
    // nanoseconds merge into one number: 2 s and 5 ns give 2000000005.
    constexpr qint64 nanoseconds = 1000000000;
    return FileState{quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size),
                     qint64(status.st_mtim.tv_sec) * nanoseconds + status.st_mtim.tv_nsec,
                     qint64(status.st_ctim.tv_sec) * nanoseconds + status.st_ctim.tv_nsec};
}

Platform::Async<std::shared_ptr<ePUBFileDecompressor>> ePUBFileDecompressor::make(CoreFileSystem::Path path) {
    std::shared_ptr<ZipUnpacker> unpacker = std::make_shared<FilePacking::ZipArchiveUnpacker>(path);
    if (!co_await accepts(unpacker)) {
        unpacker = std::make_shared<FilePacking::MinizipUnpacker>(path);
        if (!co_await accepts(unpacker)) {
            throw Error::invalidFormat();
        }
    }
    QList<ZipFileInfo> contentInfo;
    bool listed = true;
    // The listing stands for the file only if the file stayed the same while it was read.
    std::optional<FileState> listedState = fileState(path.absolutePath());
    try {
        contentInfo = co_await unpacker->contentInfo();
    } catch (...) {
        listed = false;
    }
    if (!listed) {
        throw Error::unableToCalculateContent();
    }
    // If stat failed both times, the two empty states compare equal and listedState stays empty,
    // which has the same effect as the reset: dataFile lists the archive on each call.
    if (listedState != fileState(path.absolutePath())) {
        listedState.reset();
    }
    co_return std::shared_ptr<ePUBFileDecompressor>(
        new ePUBFileDecompressor(std::move(path), std::move(unpacker), std::move(contentInfo), listedState));
}

QString ePUBFileDecompressor::filePath() const {
    return m_path.absolutePath();
}

Platform::Async<void> ePUBFileDecompressor::extractEPUB(QString destinationFolder) {
    const auto destination = CoreFileSystem::Path::fromFolderURL(QUrl::fromLocalFile(destinationFolder));
    // The local copy of the pointer keeps the engine alive while the coroutine is suspended.
    auto unpacker = m_zipUnpacker;
    (void)co_await unpacker->unpack(destination);
}

QStringList ePUBFileDecompressor::content() {
    QStringList paths;
    paths.reserve(m_zipContentInfo.size());
    for (const ZipFileInfo& entry : m_zipContentInfo) {
        paths.append(entry.archivePath());
    }
    return paths;
}

Platform::Async<QByteArray> ePUBFileDecompressor::dataFile(QString archivePath) {
    auto unpacker = m_zipUnpacker;
    QList<ZipFileInfo> entries;
    if (m_listedState && fileState(m_path.absolutePath()) == m_listedState) {
        entries = m_zipContentInfo;
    } else {
        entries = co_await unpacker->contentInfo();
    }
    // Archive order decides between entries with the same path: the search stops at the earliest
    // one.
    for (const ZipFileInfo& entry : entries) {
        if (isSameBookPath(entry.archivePath(), archivePath)) {
            co_return co_await unpacker->unpack(entry);
        }
    }
    throw Error::archivedFileNotFound(archivePath);
}

} // namespace ComicEPUBSupport
