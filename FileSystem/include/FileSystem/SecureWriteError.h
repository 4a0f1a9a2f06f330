#pragma once

#include <Platform/Error.h>

namespace CoreFileSystem {

/// Refusals of a combined read and write that would touch a cloud item that is not on the
/// disk. Bridged as "CoreFileSystem.SecureWriteError" with the case's position as code.
class SecureWriteError final : public Platform::Error {
public:
    enum class Case {
        forbiddenRemoteCloudFileReadInAWriteOperation,
        remoteCloudFileWriteIsForbidden,
    };

    explicit SecureWriteError(Case value) : m_case(value) {}
    Case value() const { return m_case; }

    QString typeName() const override { return QStringLiteral("SecureWriteError"); }
    QString moduleName() const override { return QStringLiteral("CoreFileSystem"); }
    qint64 errorCode() const override { return qint64(m_case); }

    friend bool operator==(const SecureWriteError& a, const SecureWriteError& b) { return a.m_case == b.m_case; }

private:
    Case m_case;
};

} // namespace CoreFileSystem
