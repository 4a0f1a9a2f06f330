#pragma once

#include <FileSystem/SecureFileManagerError.h>

#include <Platform/Error.h>
#include <Platform/Files/FileManager.h>

#include <QStringList>

// Process-wide defaults offered to callers of the layer (the layer's own operations use
// values of the same kind without reading these), and an error type the layer declares but
// never raises. The defaults are thread-safe to read and write.
namespace CoreFileSystem {

/// Initially excluded from backup and not hidden, nothing else set.
Platform::URLResourceValues defaultURLResourceValues();
void setDefaultURLResourceValues(const Platform::URLResourceValues& values);

/// Initially the is-directory key alone.
QStringList defaultFolderEnumeratorIncludingPropertiesForKeys();
void setDefaultFolderEnumeratorIncludingPropertiesForKeys(const QStringList& keys);

/// Initially 1: skip the descendants of subfolders.
Platform::NSDirectoryEnumerationOptions defaultFolderEnumeratorOptions();
void setDefaultFolderEnumeratorOptions(Platform::NSDirectoryEnumerationOptions options);

/// Bridged as "CoreFileSystem.FileManagerError" with the case's position as code.
class FileManagerError final : public Platform::Error {
public:
    enum class Case { unableToCreateFolderEnumerator, unableToDelete };

    static FileManagerError unableToCreateFolderEnumerator(QString path) { return {Case::unableToCreateFolderEnumerator, std::move(path), {}}; }
    static FileManagerError unableToDelete(QList<SecureFileManagerError::Failure> paths) { return {Case::unableToDelete, {}, std::move(paths)}; }

    Case value() const { return m_case; }
    const QString& path() const { return m_path; }
    const QList<SecureFileManagerError::Failure>& paths() const { return m_paths; }

    QString typeName() const override { return QStringLiteral("FileManagerError"); }
    QString moduleName() const override { return QStringLiteral("CoreFileSystem"); }
    qint64 errorCode() const override { return qint64(m_case); }

private:
    FileManagerError(Case value, QString path, QList<SecureFileManagerError::Failure> paths)
        : m_case(value), m_path(std::move(path)), m_paths(std::move(paths)) {}
    Case m_case;
    QString m_path;
    QList<SecureFileManagerError::Failure> m_paths;
};

} // namespace CoreFileSystem
