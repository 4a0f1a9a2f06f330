#pragma once

#include <QByteArray>
#include <QString>

namespace VisperoThumbnailer {

/// A folder of the process's own inside the temporary folder (TMPDIR when it names a folder
/// the user can write into by an absolute UTF-8 path, else /tmp), made the temporary folder of
/// everything the request does (TMPDIR names it while it lives), so that whatever a request
/// writes there (a comic's extracted pages) can be removed even when the process is ended
/// abruptly by one of its limits or a signal. The destructor removes it with all it holds, and so does
/// `removeNow()`, from a signal handler. Made once, on the main thread, before any other
/// thread starts (it sets the environment); where it cannot be made, TMPDIR stays as it was.
class PrivateTemporaryFolder {
public:
    PrivateTemporaryFolder();
    ~PrivateTemporaryFolder();
    PrivateTemporaryFolder(const PrivateTemporaryFolder&) = delete;
    PrivateTemporaryFolder& operator=(const PrivateTemporaryFolder&) = delete;

    /// A symbolic link in the folder, named `name` (a plain file name), to `target` (a path's
    /// bytes, whatever they are): its path, or empty when there is no folder or no link.
    /// A QString path cannot name a file whose name is not UTF-8; the link reaches it.
    QString linkTo(const QByteArray& target, const QString& name) const;

    /// Removes the folder and everything in it, with async-signal-safe calls only (the
    /// handler of a signal that ends the host calls it, once it has stopped the other threads
    /// as far as it can: one it could not stop may still be writing there); never follows a
    /// link out of it. Does nothing when there is no such folder.
    static void removeNow() noexcept;
};

} // namespace VisperoThumbnailer
