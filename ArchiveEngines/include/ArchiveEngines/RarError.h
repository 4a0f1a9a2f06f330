#pragma once

#include <Platform/Error.h>

namespace FilePacking {

/// The RAR reader's failures, one value of seven kinds, passed on unchanged by the RAR
/// engine. Bridges as "FilePacking.RarError" with the kind's position as code.
class RarError final : public Platform::Error {
public:
    enum class Kind {
        noMemory,
        badData,            ///< damaged data, a checksum error
        badArchive,         ///< the archive could not be opened as RAR
        unknownFormat,
        openError,
        missingPassword,    ///< encrypted entries or headers; no password is ever given
        unknown,            ///< any other failure, and data whose size differs from its header
    };

    explicit RarError(Kind kind, QString detail = {}) : m_kind(kind), m_detail(std::move(detail)) {}

    Kind kind() const { return m_kind; }
    /// The reader's own message, for logs; not part of the bridged error.
    const QString& detail() const { return m_detail; }

    QString typeName() const override { return QStringLiteral("RarError"); }
    QString moduleName() const override { return QStringLiteral("FilePacking"); }
    qint64 errorCode() const override { return static_cast<qint64>(m_kind); }

private:
    Kind m_kind;
    QString m_detail;
};

} // namespace FilePacking
