#pragma once

#include <ArchiveEngines/FileInfo.h>
#include <FileSystem/Path.h>
#include <Platform/Concurrency/BlockingWait.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QString>

#include <exception>
#include <functional>
#include <ostream>
#include <stdexcept>

QT_BEGIN_NAMESPACE
/// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace FilePacking::Testing {

inline QString storedNameOf(const FileInfo& entry)
{
    return entry.archivePath();
}
inline QString storedNameOf(const AnyFileInfo& entry)
{
    return entry->archivePath();
}

/// The entry whose stored name, without a trailing "/", is `name` (engines may store folders
/// last, so tests find entries by name).
template <class Entry>
Entry entryNamed(const QList<Entry>& entries, QString name)
{
    if (name.endsWith(QLatin1Char('/')))
        name.chop(1);
    for (const Entry& entry : entries) {
        QString stored = storedNameOf(entry);
        if (stored.endsWith(QLatin1Char('/')))
            stored.chop(1);
        if (stored == name)
            return entry;
    }
    throw std::runtime_error("no such entry: " + name.toStdString());
}

/// Awaits an engine operation from a test body.
template <class T>
T wait(Platform::Async<T> operation)
{
    return Platform::blockingWait(std::move(operation));
}

inline CoreFileSystem::Path filePath(const QString& path)
{
    return CoreFileSystem::Path::fromFilePath(path);
}

inline CoreFileSystem::Path folderPath(const QString& path)
{
    return CoreFileSystem::Path::fromFolderPath(path);
}

inline QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Every file and folder below `folder`, relative, sorted (to prove nothing else was made).
inline QStringList treeOf(const QString& folder)
{
    QStringList names;
    QDir root(folder);
    std::function<void(const QString&)> walk = [&](const QString& relative) {
        QDir dir(root.filePath(relative));
        for (const QFileInfo& info : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
            const QString name = relative.isEmpty() ? info.fileName() : relative + QLatin1Char('/') + info.fileName();
            names.append(name);
            if (info.isDir() && !info.isSymLink())
                walk(name);
        }
    };
    walk(QString());
    names.sort();
    return names;
}

/// Points the process's temporary folder (TMPDIR) at a fresh folder while it lives, so that
/// what an engine leaves in its scratch space is seen without other processes' files.
class PrivateTemporaryFolder {
public:
    PrivateTemporaryFolder() : m_previous(qgetenv("TMPDIR")) { qputenv("TMPDIR", m_folder.path().toUtf8()); }
    ~PrivateTemporaryFolder()
    {
        if (m_previous.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_previous);
    }
    PrivateTemporaryFolder(const PrivateTemporaryFolder&) = delete;
    PrivateTemporaryFolder& operator=(const PrivateTemporaryFolder&) = delete;

    /// Everything in the folder now.
    QStringList contents() const { return QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

private:
    QTemporaryDir m_folder;
    QByteArray m_previous;
};

/// The error an operation threw, or null.
template <class T>
std::exception_ptr errorOf(Platform::Async<T> operation)
{
    try {
        wait(std::move(operation));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

/// The thrown error as `E`, or null. The pointer lives as long as `error`: keep the
/// `exception_ptr` in a variable.
template <class E>
const E* as(const std::exception_ptr& error)
{
    if (!error)
        return nullptr;
    try {
        std::rethrow_exception(error);
    } catch (const E& typed) {
        return &typed;
    } catch (...) {
        return nullptr;
    }
}

} // namespace FilePacking::Testing
