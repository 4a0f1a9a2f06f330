#pragma once

#include <ArchiveEngines/EntryLimits.h>

#include <QString>

#include <cstddef>

namespace FilePacking::detail {

/// An entry's file while it is being written: a temporary file beside the target that
/// becomes the target only on `commit()`. Destroyed without a commit, it removes itself,
/// so a read, inflate or checksum error never leaves a partial page behind to be reused.
/// The rename replaces whatever is at the target (a symbolic link included) without
/// following it. It never grows past `limit` bytes: an entry that inflates beyond it fails
/// its write (`EFBIG`) however small its header said it was. One thread at a time.
class PartialFile {
public:
    explicit PartialFile(QString target, std::uint64_t limit = maximumEntrySize);
    ~PartialFile();
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    /// False when the temporary file could not be created (no folder, no permission).
    bool isOpen() const { return m_descriptor >= 0; }
    /// Appends bytes; false on a write error (no space...) or past the limit.
    bool write(const char* bytes, std::size_t count);
    /// Closes the file and moves it to the target; false on failure (the file is removed).
    bool commit();

private:
    void discard();

    QString m_target;
    QByteArray m_temporary;
    int m_descriptor = -1;
    std::uint64_t m_limit;
    std::uint64_t m_written = 0;
};

} // namespace FilePacking::detail
