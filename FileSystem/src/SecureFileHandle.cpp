/*
 * Opens a file for reading, writing or updating and keeps security-scoped access to it for as long
 * as the handle object lives. The three path factories go through open(), which starts the access
 * before opening the file and records whether it was granted; the destructor ends the access only
 * in that case. Reads, writes and seeks go straight to the wrapped platform handle.
 */
#include <FileSystem/SecureFileHandle.h>

#include <Platform/Files/SecurityScope.h>

namespace CoreFileSystem {

SecureFileHandle::SecureFileHandle(Path path, Platform::FileHandle handle, bool granted)
    : m_path(std::move(path)), m_fileHandler(std::move(handle)), m_securityScopeGranted(granted)
{
}

std::unique_ptr<SecureFileHandle> SecureFileHandle::open(const Path& path, Mode mode)
{
    // A refused start does not stop the open. The result is only remembered, so that a stop is
    // issued just for a start that succeeded.
    const bool granted = Platform::startAccessingSecurityScopedResource(path.securityScopeURL());
    try {
        Platform::FileHandle handle = mode == Mode::reading ? Platform::FileHandle::forReading(path.url())
                                    : mode == Mode::writing ? Platform::FileHandle::forWriting(path.url())
                                                            : Platform::FileHandle::forUpdating(path.url());
        return std::unique_ptr<SecureFileHandle>(new SecureFileHandle(path, std::move(handle), granted));
    } catch (...) {
        // No handle object was completed on this path, so no destructor will end the access.
        if (granted)
            Platform::stopAccessingSecurityScopedResource(path.securityScopeURL());
        throw;
    }
}

std::unique_ptr<SecureFileHandle> SecureFileHandle::forReadingAtPath(const Path& path) { return open(path, Mode::reading); }
std::unique_ptr<SecureFileHandle> SecureFileHandle::forWritingAtPath(const Path& path) { return open(path, Mode::writing); }
std::unique_ptr<SecureFileHandle> SecureFileHandle::forUpdatingAtPath(const Path& path) { return open(path, Mode::updating); }

SecureFileHandle::~SecureFileHandle()
{
    if (m_securityScopeGranted)
        Platform::stopAccessingSecurityScopedResource(m_path.securityScopeURL());
}

qint32 SecureFileHandle::fileDescriptor() const { return m_fileHandler.fileDescriptor(); }
quint64 SecureFileHandle::seekToEnd() { return m_fileHandler.seekToEnd(); }
void SecureFileHandle::write(const QByteArray& data) { m_fileHandler.write(data); }
std::optional<QByteArray> SecureFileHandle::read(qsizetype count) { return m_fileHandler.read(count); }
// Closes the platform handle but keeps the scope access, which lasts until this object is
// destroyed.
void SecureFileHandle::close() { m_fileHandler.close(); }

} // namespace CoreFileSystem
