#pragma once

#include <QString>

#include <cstddef>

namespace FilePacking::detail {

/// An entry's file while it is being written: a temporary file beside the target that
/// becomes the target only on `commit()`. Destroyed without a commit, it removes itself,
/// so a read, inflate or checksum error never leaves a partial page behind to be reused.
/// The rename replaces whatever is at the target (a symbolic link included) without
/// following it. One thread at a time.
class PartialFile {
public:
    explicit PartialFile(QString target);
    ~PartialFile();
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    /// False when the temporary file could not be created (no folder, no permission).
    bool isOpen() const { return m_descriptor >= 0; }
    /// Appends bytes; false on a write error (no space...).
    bool write(const char* bytes, std::size_t count);
    /// Closes the file and moves it to the target; false on failure (the file is removed).
    bool commit();

private:
    void discard();

    QString m_target;
    QByteArray m_temporary;
    int m_descriptor = -1;
};

} // namespace FilePacking::detail
