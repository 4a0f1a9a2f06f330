#pragma once

#include <Platform/Error.h>

namespace FilePacking {

/// The error of the archive library under the 7z engine and the ZIP-package engine,
/// passed on by them unchanged. Bridges as "FilePacking.ArchiveLibraryError" with the
/// kind's position as code and the library's message as localized description.
class ArchiveLibraryError final : public Platform::Error {
public:
    enum class Kind {
        cannotOpen,         ///< the file is missing or unreadable
        unknownFormat,      ///< not an archive of the engine's format
        damaged,            ///< damaged headers or data, a checksum error
        encrypted,          ///< encrypted data or headers; no password is ever given
        sizeMismatch,       ///< an entry's data is longer or shorter than its header says
        noMemory,
        cannotWrite,        ///< the entry's file or folder could not be written
        unsafeEntry,        ///< a name or link that would lead out of the destination
        notFound,           ///< no entry at the index asked for
        tooLarge,           ///< an entry larger than `maximumEntrySize`
    };

    ArchiveLibraryError(Kind kind, QString message) : m_kind(kind), m_message(std::move(message)) {}

    Kind kind() const { return m_kind; }
    const QString& message() const { return m_message; }

    QString typeName() const override { return QStringLiteral("ArchiveLibraryError"); }
    QString moduleName() const override { return QStringLiteral("FilePacking"); }
    qint64 errorCode() const override { return static_cast<qint64>(m_kind); }
    QVariantMap errorUserInfo() const override
    {
        return {{Platform::NSLocalizedDescriptionKey, m_message}};
    }

private:
    Kind m_kind;
    QString m_message;
};

} // namespace FilePacking
