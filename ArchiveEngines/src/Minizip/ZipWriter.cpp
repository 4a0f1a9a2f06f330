/*
 * Builds a new ZIP archive from files on disk with minizip. The constructor creates the archive,
 * each addFile() streams one file into one entry, and finish() must come last, and once, to keep
 * the result. While m_handle is set the destructor treats the archive as unfinished and deletes
 * it, so an exception in the middle of an entry leaves no file behind.
 */
#include "Minizip/ZipWriter.h"

#include <QDateTime>
#include <QFileInfo>

#include <cstdio>
#include <memory>
#include <vector>

#include <unistd.h>

namespace FilePacking::detail {

namespace {

constexpr std::size_t kChunkSize = 16384;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

zip_fileinfo entryDate(const QString& sourcePath)
{
    zip_fileinfo info {};
    const QDateTime modified = QFileInfo(sourcePath).lastModified();
    if (!modified.isValid())
        return info;
    const QDateTime local = modified.toLocalTime();
    info.tmz_date.tm_sec = static_cast<uInt>(local.time().second());
    info.tmz_date.tm_min = static_cast<uInt>(local.time().minute());
    info.tmz_date.tm_hour = static_cast<uInt>(local.time().hour());
    info.tmz_date.tm_mday = static_cast<uInt>(local.date().day());
    // minizip counts months from 0 but takes the full year: 5 March 2024 gives tm_mon 2 and
    // tm_year 2024.
    info.tmz_date.tm_mon = static_cast<uInt>(local.date().month() - 1);
    info.tmz_date.tm_year = static_cast<uInt>(local.date().year());
    return info;
}

} // namespace

ZipWriter::ZipWriter(QString archivePath)
    : m_archivePath(std::move(archivePath))
    , m_handle(zipOpen(m_archivePath.toUtf8().constData(), APPEND_STATUS_CREATE))
{
    if (!m_handle)
        throw ZipWriteFailure("zipOpen failed");
}

ZipWriter::~ZipWriter()
{
    if (m_handle) {
        zipClose(m_handle, nullptr);
        ::unlink(m_archivePath.toUtf8().constData());
    }
}

bool ZipWriter::addFile(const QString& sourcePath, const QString& entryName)
{
    std::unique_ptr<std::FILE, FileCloser> source(std::fopen(sourcePath.toUtf8().constData(), "r"));
    if (!source)
        return false;
    const zip_fileinfo info = entryDate(sourcePath);
    // The raw argument 0 lets minizip deflate and compute the CRC itself; the negative window bits
    // give a bare deflate stream without a zlib header, as ZIP entries need.
    if (zipOpenNewFileInZip3(m_handle, entryName.toUtf8().constData(), &info, nullptr, 0, nullptr, 0,
                             nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                             Z_DEFAULT_STRATEGY, nullptr, 0) != ZIP_OK)
        throw ZipWriteFailure("zipOpenNewFileInZip3 failed");
    std::vector<char> chunk(kChunkSize);
    for (;;) {
        const std::size_t count = std::fread(chunk.data(), 1, chunk.size(), source.get());
        if (count > 0 && zipWriteInFileInZip(m_handle, chunk.data(), static_cast<unsigned>(count)) != ZIP_OK)
            throw ZipWriteFailure("zipWriteInFileInZip failed");
        // A short read means end of file or an error, and ferror() tells them apart. A file of
        // 32768 bytes takes two full reads and a third of 0 bytes, which writes nothing and ends
        // the loop.
        if (count < chunk.size()) {
            if (std::ferror(source.get()))
                throw ZipWriteFailure("reading the file to add failed");
            break;
        }
    }
    if (zipCloseFileInZip(m_handle) != ZIP_OK)
        throw ZipWriteFailure("zipCloseFileInZip failed");
    return true;
}

void ZipWriter::finish()
{
    // zipClose() frees the handle even when it reports an error, so the member is cleared first;
    // otherwise the destructor would close it again.
    zipFile handle = m_handle;
    m_handle = nullptr;
    if (zipClose(handle, nullptr) != ZIP_OK) {
        ::unlink(m_archivePath.toUtf8().constData());
        throw ZipWriteFailure("zipClose failed");
    }
}

} // namespace FilePacking::detail
