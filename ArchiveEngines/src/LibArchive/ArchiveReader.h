#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

struct archive;

namespace FilePacking::detail {

class ArchiveFileSource;

/// A failure reported by libarchive, as the engines over it see it before they map it to
/// their own error vocabulary.
class ArchiveFailure : public std::runtime_error {
public:
    enum class Kind {
        CannotOpen,         ///< the file could not be opened or read (errno set)
        UnknownFormat,      ///< no reader of the requested formats recognised the file
        Damaged,            ///< headers or data are damaged (checksum, truncation...)
        Encrypted,          ///< the entry or the headers are encrypted; no password is ever given
        SizeMismatch,       ///< an entry's data is longer or shorter than its header says
        NoMemory,
        WriteFailed,        ///< the sink refused the entry's data (a write error)
        Refused,            ///< the reader refused after an earlier fatal error
        TooLarge,           ///< an entry larger than `maximumEntrySize`, declared or read
    };

    ArchiveFailure(Kind kind, const QString& message, int errnoValue = 0);

    Kind kind() const { return m_kind; }
    int errnoValue() const { return m_errno; }

private:
    Kind m_kind;
    int m_errno;
};

/// What libarchive tells of one entry. Sizes come from the archive's headers: they are
/// untrusted and never used to reserve memory.
struct ArchiveEntry {
    enum class Type { File, Directory, SymbolicLink, Other };

    QString pathname;
    Type type = Type::File;
    std::optional<std::int64_t> size;
    QDateTime modificationDate;
    std::optional<QDateTime> creationDate;
    bool isDataEncrypted = false;
    QString linkTarget;          ///< symbolic link target, when the entry is one
    bool isHardLink = false;
};

/// One libarchive read handle over a file (RAII). Entries come in archive order; data is
/// read forward only.
///
/// An explicit state: once a call has failed fatally, every later call throws
/// `ArchiveFailure(Refused)` instead of handing out garbage. Not thread-safe; one owner.
class ArchiveReader {
public:
    enum class Format { Rar, SevenZip, Zip };

    /// Opens `path` for the one format given. Throws `ArchiveFailure`.
    ArchiveReader(const QString& path, Format format);
    ~ArchiveReader();
    ArchiveReader(ArchiveReader&&) noexcept;
    ArchiveReader& operator=(ArchiveReader&&) noexcept;

    /// The next entry's header, or none at the end. Skips the data of the previous entry.
    std::optional<ArchiveEntry> next();

    /// Streams the current entry's data through `sink` in chunks and returns the byte
    /// count. Throws `ArchiveFailure` on a read, inflate or checksum error; an encrypted
    /// entry throws `Encrypted` before anything is read. When `declaredSize` is given, data
    /// longer or shorter than it throws `SizeMismatch`. Data past `maximumEntrySize`, or a
    /// declared size past it, throws `TooLarge` before the sink sees it.
    std::int64_t readData(const std::function<bool(const char*, std::size_t)>& sink,
                          std::optional<std::int64_t> declaredSize = std::nullopt);

    /// Skips the current entry's data.
    void skipData();

    /// Every remaining entry as `make(entry, index)` gives it, in order (headers only).
    template <class Make>
    auto mapEntries(Make make) -> QList<std::invoke_result_t<Make&, const ArchiveEntry&, std::uint64_t>>
    {
        QList<std::invoke_result_t<Make&, const ArchiveEntry&, std::uint64_t>> mapped;
        while (auto entry = next())
            mapped.append(make(*entry, m_entriesRead - 1));
        return mapped;
    }

    /// Number of entries returned by `next()` so far.
    std::uint64_t entriesRead() const { return m_entriesRead; }
    /// Bytes read from the archive file so far.
    std::int64_t bytesRead() const;

private:
    [[noreturn]] void fail(int status);
    void checkUsable() const;

    struct Deleter {
        void operator()(archive* handle) const;
    };
    // Declared first: the handle, which reads through it, is freed before it.
    std::unique_ptr<ArchiveFileSource> m_source;
    std::unique_ptr<archive, Deleter> m_handle;
    bool m_failed = false;
    bool m_encryptedCurrent = false;
    std::uint64_t m_entriesRead = 0;
};

} // namespace FilePacking::detail
