#pragma once

#include "Minizip/UnzipHandle.h"

#include <ArchiveEngines/ZipError.h>
#include <ArchiveEngines/ZipFileInfo.h>

#include <QString>

#include <cstdint>
#include <variant>
#include <vector>

namespace FilePacking {

/// A minizip reader bound to one archive file. Each walk (`open()` … `close()`) has a
/// handle of its own and counts `index` from 0, so one object serves any number of walks
/// one after the other (never two at once). Paths are absolute texts.
class Miniunzipper {
public:
    /// What was written for one entry: the file or, for a directory entry, its folder.
    struct MiniuzippedFile {
        QString filePath;
        ZipFileInfo fileInfo;
    };

    explicit Miniunzipper(QString sourcePath);

    const QString& sourcePath() const { return m_sourcePath; }
    std::uint64_t index() const { return m_index; }

    /// Opens a walk positioned on the first entry. Throws `UnableToReadZipFileAttributes`
    /// when the file cannot be looked at, `UnableToOpenZipFile` when minizip finds no entry.
    void open();
    /// Ends the walk (closes the handle); harmless when none is open.
    void close();
    /// Moves to the next entry; false at the end (or when the directory cannot be read).
    bool goToNextFile();
    /// Back to the first entry, `index` 0.
    bool goToFirstFile();

    /// Writes the current entry under `destination`. Entries whose name leads out of the
    /// folder, or through a symbolic link, are refused (`UnableToWriteFile`); a read,
    /// inflate, size or checksum error is `UnableToExtractData` and leaves no file behind.
    std::variant<MiniuzippedFile, ZipError> unzipCurrentFile(const QString& destination);

    /// The current entry's record. Throws `UnableToOpenFile`, `UnableToReadFileInfo`.
    ZipFileInfo currentFileInfo();

    /// Whether minizip opens `path` as a ZIP archive with at least one entry that it can
    /// inflate (stored or deflated): archives in other methods are left to the other engine.
    static bool isValidArchive(const QString& path);

private:
    ZipFileInfo fileInfo(const unz_file_info& record);
    std::optional<ZipError> writeCurrentFile(const QString& target, const unz_file_info& record,
                                             detail::OpenCurrentEntry& entry);

    detail::UnzipHandle m_zip;
    QString m_sourcePath;
    std::vector<char> m_buffer;
    std::uint64_t m_index = 0;
};

} // namespace FilePacking
