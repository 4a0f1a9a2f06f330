#pragma once

#include <minizip/zip.h>

#include <QString>

#include <stdexcept>

namespace FilePacking::detail {

/// A minizip call answered with an error while writing an archive.
class ZipWriteFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Writes one new ZIP archive through minizip (RAII over the `zipFile` handle). Every
/// library answer is checked: the first error throws `ZipWriteFailure`, and an archive that
/// is destroyed without `finish()` is closed and removed, so no half-written archive stays.
/// One thread at a time.
class ZipWriter {
public:
    /// Creates (or replaces) the archive. Throws `ZipWriteFailure` when it cannot.
    explicit ZipWriter(QString archivePath);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    /// Adds the file at `sourcePath` as one deflated entry named `entryName`, copying
    /// 16384 bytes at a time, dated by the file's modification time in the local calendar.
    /// Returns false (adding nothing) when the file cannot be opened; throws
    /// `ZipWriteFailure` on a library error or a read error of the file.
    bool addFile(const QString& sourcePath, const QString& entryName);

    /// Closes the archive. Throws `ZipWriteFailure` when minizip reports an error.
    void finish();

private:
    QString m_archivePath;
    zipFile m_handle = nullptr;
};

} // namespace FilePacking::detail
