#pragma once

#include <ComicEPUBSupport/DecompressorError.h>

#include <ArchiveEngines/Unpacker.h>
#include <ArchiveEngines/ZipFileInfo.h>
#include <FileSystem/Path.h>
#include <zEREZed/Decompressor.h>

#include <memory>
#include <optional>

namespace ComicEPUBSupport {

/// A book packed as a ZIP archive (an EPUB file), read through one of the archive layer's
/// ZIP engines: the ZIP-package engine when it accepts the file, else minizip. Immutable
/// after creation; its archive work runs on the chosen engine's actor.
class ePUBFileDecompressor final : public zEREZed::ePUBDecompressor {
public:
    using Error = DecompressorErrorOf<ePUBFileDecompressor>;
    using ZipUnpacker = FilePacking::Unpacker<FilePacking::ZipFileInfo>;

    /// Chooses the engine and lists the archive. Fails with `invalidFormat` when neither
    /// engine accepts the file, `unableToCalculateContent` when the listing fails.
    static Platform::Async<std::shared_ptr<ePUBFileDecompressor>> make(CoreFileSystem::Path path);

    const CoreFileSystem::Path& path() const { return m_path; }
    const std::shared_ptr<ZipUnpacker>& zipUnpacker() const { return m_zipUnpacker; }
    /// The entries as listed at creation.
    const QList<FilePacking::ZipFileInfo>& zipContentInfo() const { return m_zipContentInfo; }

    /// The file's absolute path.
    QString filePath() const override;
    /// Unpacks the whole archive into the folder (the engine's failure unchanged).
    Platform::Async<void> extractEPUB(QString destinationFolder) override;
    /// The archive paths of the entries listed at creation, in order. Never throws.
    QStringList content() override;
    /// Answers the bytes of the first entry whose path equals `archivePath` (canonically
    /// equivalent Unicode forms count as equal) in the archive as it is now; none:
    /// `archivedFileNotFound`. Engine failures pass unchanged. The archive is listed anew
    /// unless the file is still the one listed at creation (same file, size and change
    /// times): a large book's listing then costs more than the entry it finds.
    Platform::Async<QByteArray> dataFile(QString archivePath) override;

    static QString typeName() { return QStringLiteral("ePUBFileDecompressor"); }

    /// What tells one state of a file from another: the file itself, its size and the times
    /// of its last change (the status change time cannot be set back by a program).
    struct FileState {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modified = 0; ///< nanoseconds
        qint64 changed = 0;  ///< nanoseconds
        friend bool operator==(const FileState&, const FileState&) = default;
    };
    /// The file's state now; none when it cannot be read.
    static std::optional<FileState> fileState(const QString& path);

private:
    ePUBFileDecompressor(CoreFileSystem::Path path, std::shared_ptr<ZipUnpacker> unpacker,
                         QList<FilePacking::ZipFileInfo> contentInfo, std::optional<FileState> listedState);

    const CoreFileSystem::Path m_path;
    const std::shared_ptr<ZipUnpacker> m_zipUnpacker;
    const QList<FilePacking::ZipFileInfo> m_zipContentInfo;
    /// The file's state while it was listed; none when it changed meanwhile or was unreadable.
    const std::optional<FileState> m_listedState;
};

/// Whether two paths of a book name the same file: equal text, with canonically equivalent
/// Unicode forms counted as equal; no "/" or "./" is added or removed.
bool isSameBookPath(const QString& a, const QString& b);

} // namespace ComicEPUBSupport
