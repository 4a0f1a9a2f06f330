#pragma once

#include <Platform/Error.h>

#include <QString>

namespace ComicEPUBSupport {

/// The three failures of a book decompressor. A plain error (not the shared error model's):
/// the model wraps it when it reaches it. The error that caused `invalidFormat` or
/// `unableToCalculateContent` is not kept. Codes are the cases' positions.
class DecompressorError : public Platform::Error {
public:
    enum class Case { archivedFileNotFound = 0, invalidFormat = 1, unableToCalculateContent = 2 };

    Case errorCase() const { return m_case; }
    /// The path asked for, of `archivedFileNotFound`; empty otherwise.
    const QString& path() const { return m_path; }

    QString moduleName() const override { return QStringLiteral("ComicEPUBSupport"); }
    qint64 errorCode() const override { return static_cast<qint64>(m_case); }
    QVariantMap errorUserInfo() const override;

    bool operator==(const DecompressorError& other) const {
        return typeName() == other.typeName() && m_case == other.m_case && m_path == other.m_path;
    }

protected:
    DecompressorError(Case errorCase, QString path) : m_case(errorCase), m_path(std::move(path)) {}

private:
    Case m_case;
    QString m_path;
};

/// The decompressor error of one decompressor type, named after it
/// ("ePUBFileDecompressor.Error").
template <class Owner>
class DecompressorErrorOf final : public DecompressorError {
public:
    static DecompressorErrorOf archivedFileNotFound(QString path) {
        return DecompressorErrorOf(Case::archivedFileNotFound, std::move(path));
    }
    static DecompressorErrorOf invalidFormat() { return DecompressorErrorOf(Case::invalidFormat, {}); }
    static DecompressorErrorOf unableToCalculateContent() {
        return DecompressorErrorOf(Case::unableToCalculateContent, {});
    }

    QString typeName() const override { return Owner::typeName() + QStringLiteral(".Error"); }

private:
    using DecompressorError::DecompressorError;
};

} // namespace ComicEPUBSupport
