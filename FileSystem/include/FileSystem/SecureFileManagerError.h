#pragma once

#include <Platform/Error.h>
#include <Platform/NSError.h>

#include <QList>
#include <QString>

namespace CoreFileSystem {

/// The failures the file-system layer raises itself (platform failures pass through
/// unchanged). Bridged as "CoreFileSystem.SecureFileManager.Error" with the case's position
/// as code.
class SecureFileManagerError final : public Platform::Error {
public:
    enum class Case {
        unableToCreateFolderEnumerator,
        unableToDelete,
        unableToCalculateUsedSpace,
        unableToMovePathSymlinkIsBroken,
    };

    /// One item a bulk removal could not remove, in the order the items were met.
    struct Failure {
        Platform::NSError error;
        QString path;
    };

    static SecureFileManagerError unableToCreateFolderEnumerator(QString path) { return {Case::unableToCreateFolderEnumerator, std::move(path), {}}; }
    static SecureFileManagerError unableToDelete(QList<Failure> paths) { return {Case::unableToDelete, {}, std::move(paths)}; }
    static SecureFileManagerError unableToCalculateUsedSpace(QString path) { return {Case::unableToCalculateUsedSpace, std::move(path), {}}; }
    static SecureFileManagerError unableToMovePathSymlinkIsBroken(QString path) { return {Case::unableToMovePathSymlinkIsBroken, std::move(path), {}}; }

    Case value() const { return m_case; }
    /// The absolute path of every case but `unableToDelete`.
    const QString& path() const { return m_path; }
    /// The failures of `unableToDelete`.
    const QList<Failure>& paths() const { return m_paths; }

    QString typeName() const override { return QStringLiteral("SecureFileManager.Error"); }
    QString moduleName() const override { return QStringLiteral("CoreFileSystem"); }
    qint64 errorCode() const override { return qint64(m_case); }

private:
    SecureFileManagerError(Case value, QString path, QList<Failure> paths)
        : m_case(value), m_path(std::move(path)), m_paths(std::move(paths)) {}

    Case m_case;
    QString m_path;
    QList<Failure> m_paths;
};

} // namespace CoreFileSystem
