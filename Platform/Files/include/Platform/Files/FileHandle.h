#pragma once

#include <Platform/Files/UniqueFd.h>

#include <QByteArray>
#include <QUrl>

#include <optional>

namespace Platform {

/// An open file (`NSFileHandle`): reads, writes and seeks at a position of its own.
///
/// Move-only; the descriptor is closed when the handle goes away, or by `close()`, which
/// reports the close's failure. Failures are thrown as the platform's file errors. Driven by
/// one caller at a time.
class FileHandle {
public:
    static FileHandle forReading(const QUrl& url);
    /// Opens an existing file for writing, at its start; the file is not truncated.
    static FileHandle forWriting(const QUrl& url);
    static FileHandle forUpdating(const QUrl& url);

    FileHandle(FileHandle&&) noexcept = default;
    FileHandle& operator=(FileHandle&&) noexcept = default;

    /// The descriptor, or -1 once closed.
    int fileDescriptor() const { return m_fd.get(); }
    /// Moves to the end; returns the new offset.
    quint64 seekToEnd();
    /// Writes all the bytes at the current offset.
    void write(const QByteArray& data);
    /// Up to `count` bytes from the current offset; none at the end of the file.
    std::optional<QByteArray> read(qsizetype count);
    void close();

private:
    FileHandle(UniqueFd fd, QString path) : m_fd(std::move(fd)), m_path(std::move(path)) {}
    static FileHandle open(const QUrl& url, int flags, bool forWriting);

    UniqueFd m_fd;
    QString m_path;
};

} // namespace Platform
