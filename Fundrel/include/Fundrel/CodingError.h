#pragma once

#include <Platform/Error.h>

#include <QList>
#include <QString>

#include <exception>
#include <optional>

namespace Fundrel {

/// One step of a coding path: a key of a keyed container, or the position in an unkeyed
/// one (string "Index <n>", integer n).
struct CodingKey {
    QString stringValue;
    std::optional<int> intValue;

    static CodingKey key(const QString& name) { return {name, std::nullopt}; }
    static CodingKey index(int position) { return {QStringLiteral("Index %1").arg(position), position}; }

    friend bool operator==(const CodingKey&, const CodingKey&) = default;
};

/// The keys from the top-level value down to the one being coded.
using CodingPath = QList<CodingKey>;

/// Where and why coding failed.
struct CodingErrorContext {
    CodingPath codingPath;
    QString debugDescription;
    /// The error that caused this one (an invalid JSON text, for example), when there is one.
    std::exception_ptr underlyingError;
};

/// A value that cannot be decoded. Bridged as the platform does for its decoding errors:
/// domain "NSCocoaErrorDomain", code 4865 for the missing-key and missing-value cases and
/// 4864 for the others, with "NSCodingPath" (the path's keys as texts),
/// "NSDebugDescription" and, when there is one, the underlying error.
class DecodingError final : public Platform::Error {
public:
    enum class Case { typeMismatch, valueNotFound, keyNotFound, dataCorrupted };

    /// The value is of another type than `type` (typeMismatch) or null where a value of
    /// `type` was expected (valueNotFound).
    static DecodingError typeMismatch(const QString& type, CodingErrorContext context);
    static DecodingError valueNotFound(const QString& type, CodingErrorContext context);
    static DecodingError keyNotFound(const CodingKey& key, CodingErrorContext context);
    static DecodingError dataCorrupted(CodingErrorContext context);

    Case value() const { return m_case; }
    /// The expected type's name (typeMismatch, valueNotFound).
    const QString& type() const { return m_type; }
    /// The missing key (keyNotFound).
    const CodingKey& key() const { return m_key; }
    const CodingErrorContext& context() const { return m_context; }

    QString typeName() const override { return QStringLiteral("DecodingError"); }
    QString moduleName() const override { return QStringLiteral("Swift"); }
    qint64 errorCode() const override;
    QVariantMap errorUserInfo() const override;
    Platform::NSError toNSError() const override;

private:
    DecodingError(Case value, QString type, CodingKey key, CodingErrorContext context);

    Case m_case;
    QString m_type;
    CodingKey m_key;
    CodingErrorContext m_context;
};

/// A value that cannot be encoded (a number that is not finite, a top-level value that
/// encodes nothing). Bridged as domain "NSCocoaErrorDomain", code 4866.
class EncodingError final : public Platform::Error {
public:
    enum class Case { invalidValue };

    EncodingError(QString valueDescription, CodingErrorContext context)
        : m_valueDescription(std::move(valueDescription)), m_context(std::move(context)) {}

    Case value() const { return Case::invalidValue; }
    const QString& valueDescription() const { return m_valueDescription; }
    const CodingErrorContext& context() const { return m_context; }

    QString typeName() const override { return QStringLiteral("EncodingError"); }
    QString moduleName() const override { return QStringLiteral("Swift"); }
    qint64 errorCode() const override { return 4866; }
    QVariantMap errorUserInfo() const override;
    Platform::NSError toNSError() const override;

private:
    QString m_valueDescription;
    CodingErrorContext m_context;
};

} // namespace Fundrel
