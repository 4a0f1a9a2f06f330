#pragma once

#include <Utilities/EnumerableError.h>

#include <optional>

namespace ComicFileFormats {

/// Failure to name a comic format from a file extension.
///
/// | case               | code | domain name                     | user information         |
/// | `missingExtension` | 0    | "missingExtension"              | none                     |
/// | `invalidExtension` | 1    | "invalidExtension.<extension>"  | "file_extension"         |
/// | `unexpected`       | 2    | "unexpected"                    | none                     |
class ComicExtensionError final : public Utilities::EnumerableError {
public:
    enum class Code { missingExtension, invalidExtension, unexpected };

    static ComicExtensionError missingExtension() { return ComicExtensionError(Code::missingExtension, {}); }
    /// `fileExtension` is the lower-cased extension that names no format.
    static ComicExtensionError invalidExtension(QString fileExtension) {
        return ComicExtensionError(Code::invalidExtension, std::move(fileExtension));
    }
    static ComicExtensionError unexpected() { return ComicExtensionError(Code::unexpected, {}); }

    Code code() const { return m_code; }
    /// The payload of `invalidExtension`; absent for the other cases.
    std::optional<QString> fileExtension() const;

    QString typeName() const override { return QStringLiteral("ComicExtensionError"); }
    QString moduleName() const override { return QStringLiteral("ComicFileFormats"); }
    qint64 errorCode() const override { return qint64(m_code); }

    QString caseLabel() const override;
    QString transformableDomainName() const override;
    qint64 transformableErrorCode() const override { return qint64(m_code); }
    std::optional<QVariantMap> transformableUserInfo() const override;

    bool operator==(const ComicExtensionError& other) const {
        return m_code == other.m_code && m_fileExtension == other.m_fileExtension;
    }

private:
    ComicExtensionError(Code code, QString fileExtension)
        : m_code(code), m_fileExtension(std::move(fileExtension)) {}

    Code m_code;
    QString m_fileExtension;
};

} // namespace ComicFileFormats
