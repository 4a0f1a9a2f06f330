#pragma once

#include <ComicEPUBSupport/DecompressorError.h>

#include <FileSystem/Path.h>
#include <FileSystem/SecureFileManager.h>
#include <zEREZed/Decompressor.h>

#include <QHash>

#include <memory>

namespace ComicEPUBSupport {

/// A book already unpacked into a folder, read through the file-system layer. The folder is
/// listed once, at creation; files added later are not seen. Immutable after creation.
///
/// Only files inside the book folder are read: an item whose real location (symbolic links
/// followed) lies outside it is not part of the book.
class ePUBFolderWrapper final : public zEREZed::ePUBDecompressor {
public:
    using Error = DecompressorErrorOf<ePUBFolderWrapper>;

    /// Fails with `invalidFormat` when the path is not a local folder, with
    /// `unableToCalculateContent` when it cannot be listed. The file manager must outlive
    /// the wrapper.
    static Platform::Async<std::shared_ptr<ePUBFolderWrapper>> make(CoreFileSystem::Path path,
                                                                    CoreFileSystem::SecureFileManager& fileManager);

    const CoreFileSystem::Path& path() const { return m_path; }
    CoreFileSystem::SecureFileManager& fileManager() const { return m_fileManager; }
    /// Every file and folder below the book folder, by its relative path.
    const QHash<QString, CoreFileSystem::Path>& subPaths() const { return m_subPaths; }

    /// The folder's absolute path.
    QString filePath() const override;
    /// Copies the book folder's items into the folder (the file layer's failure unchanged).
    Platform::Async<void> extractEPUB(QString destinationFolder) override;
    /// The keys of `subPaths()` (folders too), in no defined order. Never throws.
    QStringList content() override;
    /// The whole file listed under `archivePath`, read in a coordinated read; a path the
    /// book does not hold (or that leads out of the folder): `archivedFileNotFound`.
    Platform::Async<QByteArray> dataFile(QString archivePath) override;

    static QString typeName() { return QStringLiteral("ePUBFolderWrapper"); }

private:
    ePUBFolderWrapper(CoreFileSystem::Path path, CoreFileSystem::SecureFileManager& fileManager,
                      QHash<QString, CoreFileSystem::Path> subPaths);

    std::optional<CoreFileSystem::Path> itemAt(const QString& archivePath) const;

    const CoreFileSystem::Path m_path;
    CoreFileSystem::SecureFileManager& m_fileManager;
    const QHash<QString, CoreFileSystem::Path> m_subPaths;
};

} // namespace ComicEPUBSupport
