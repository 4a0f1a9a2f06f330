#pragma once

#include <FileSystem/Path.h>

#include <Platform/Files/FileHandle.h>

#include <QByteArray>

#include <memory>
#include <optional>

namespace CoreFileSystem {

/// An open file that keeps its Path's security scope open for as long as the handle lives
/// (across `close()`); the scope is stopped when the handle goes away, and only when its start
/// was granted. No file coordination. Driven by one caller at a time; errors are the platform's.
class SecureFileHandle {
public:
    /// Opens the file; on failure the scope is closed again and the platform's error thrown.
    static std::unique_ptr<SecureFileHandle> forReadingAtPath(const Path& path);
    static std::unique_ptr<SecureFileHandle> forWritingAtPath(const Path& path);
    static std::unique_ptr<SecureFileHandle> forUpdatingAtPath(const Path& path);

    virtual ~SecureFileHandle();
    SecureFileHandle(const SecureFileHandle&) = delete;
    SecureFileHandle& operator=(const SecureFileHandle&) = delete;

    const Path& path() const { return m_path; }
    bool securityScopeGranted() const { return m_securityScopeGranted; }

    virtual qint32 fileDescriptor() const;
    virtual quint64 seekToEnd();
    virtual void write(const QByteArray& data);
    /// Up to `count` bytes; none at the end of the file.
    virtual std::optional<QByteArray> read(qsizetype count);
    virtual void close();

private:
    enum class Mode { reading, writing, updating };
    SecureFileHandle(Path path, Platform::FileHandle handle, bool granted);
    static std::unique_ptr<SecureFileHandle> open(const Path& path, Mode mode);

    Path m_path;
    Platform::FileHandle m_fileHandler;
    bool m_securityScopeGranted;
};

} // namespace CoreFileSystem
