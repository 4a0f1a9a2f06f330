#pragma once

#include <ArchiveEngines/Unpacker.h>

#include <Platform/Error.h>

namespace FilePacking {

namespace detail {
class ZipWriter;
}

/// Writes one new ZIP archive through minizip: one deflated entry per readable, visible,
/// regular file, named by the file's path relative to its security scope. Every library
/// answer is checked: the first error ends the packing with `UnableToCreateZipFile` and no
/// half-written archive is left. Lives for one packing; one thread.
class Minizipper {
public:
    /// The packer's error. Bridges as "FilePacking.Minizipper.ZipError", code 0.
    class ZipError final : public Platform::Error {
    public:
        enum class Case { UnableToCreateZipFile };
        explicit ZipError(Case which = Case::UnableToCreateZipFile) : m_case(which) {}
        Case which() const { return m_case; }
        QString typeName() const override { return QStringLiteral("Minizipper.ZipError"); }
        QString moduleName() const override { return QStringLiteral("FilePacking"); }
        qint64 errorCode() const override { return static_cast<qint64>(m_case); }
        bool operator==(const ZipError&) const = default;

    private:
        Case m_case;
    };

    Minizipper(CoreFileSystem::Path destinationPath, QList<CoreFileSystem::Path> contentFilePaths)
        : m_destinationPath(std::move(destinationPath)), m_contentFilePaths(std::move(contentFilePaths)) {}

    const CoreFileSystem::Path& destinationPath() const { return m_destinationPath; }
    const QList<CoreFileSystem::Path>& contentFilePaths() const { return m_contentFilePaths; }
    int chunkSize() const { return 16384; }

    /// Writes the archive. A failure of the coordinated read of a content path closes the
    /// archive with the entries added so far and is rethrown.
    void zip();

private:
    /// Adds one path when it is a readable, visible, regular file; skips it otherwise.
    void addFile(const CoreFileSystem::Path& path, detail::ZipWriter& writer);

    CoreFileSystem::Path m_destinationPath;
    QList<CoreFileSystem::Path> m_contentFilePaths;
};

/// The minizip packer.
class MinizipPacker final : public Packer {
public:
    /// Packs in a task of its own, on no actor. Throws `Minizipper::ZipError`, the
    /// coordination's errors, or the cancellation error when cancelled before the packing
    /// started or noticed after it ended (a started packing is not interrupted).
    Platform::Async<void> pack(QList<CoreFileSystem::Path> files, CoreFileSystem::Path archive) override;

    /// The packing itself, inside a coordinated write (for replacing) of `archive`.
    static void packSynchronously(const QList<CoreFileSystem::Path>& files, const CoreFileSystem::Path& archive);
};

} // namespace FilePacking
