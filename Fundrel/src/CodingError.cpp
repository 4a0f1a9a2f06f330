/*
 * Builds decoding errors and converts decoding and encoding errors to NSError in the Cocoa error
 * domain. Each factory fixes the case and moves the context in; the conversion later derives the
 * code from the case and the user information from the context, through one helper shared by both
 * error types.
 */
#include <Fundrel/CodingError.h>

#include <QStringList>

namespace Fundrel {

namespace {

const QString cocoaErrorDomain = QStringLiteral("NSCocoaErrorDomain");

QVariantMap userInfo(const CodingErrorContext& context)
{
    QStringList path;
    for (const CodingKey& key : context.codingPath)
        path.append(key.stringValue);
    QVariantMap info{{QStringLiteral("NSCodingPath"), path},
                     {QStringLiteral("NSDebugDescription"), context.debugDescription}};
    // The underlying error is bridged to its NSError form, and its key is left out entirely when
    // there is none, so readers must allow for its absence.
    if (context.underlyingError)
        info.insert(Platform::NSUnderlyingErrorKey, QVariant::fromValue(Platform::bridgeError(context.underlyingError)));
    return info;
}

} // namespace

DecodingError::DecodingError(Case value, QString type, CodingKey key, CodingErrorContext context)
    : m_case(value), m_type(std::move(type)), m_key(std::move(key)), m_context(std::move(context))
{
}

// The factories leave the parts their case does not use empty: here the key, in keyNotFound the
// type, in dataCorrupted both.
DecodingError DecodingError::typeMismatch(const QString& type, CodingErrorContext context)
{
    return DecodingError(Case::typeMismatch, type, {}, std::move(context));
}

DecodingError DecodingError::valueNotFound(const QString& type, CodingErrorContext context)
{
    return DecodingError(Case::valueNotFound, type, {}, std::move(context));
}

DecodingError DecodingError::keyNotFound(const CodingKey& key, CodingErrorContext context)
{
    return DecodingError(Case::keyNotFound, {}, key, std::move(context));
}

DecodingError DecodingError::dataCorrupted(CodingErrorContext context)
{
    return DecodingError(Case::dataCorrupted, {}, {}, std::move(context));
}

qint64 DecodingError::errorCode() const
{
    // An absent key and an absent value share 4865; a type mismatch and corrupted data share 4864,
    // so the code alone cannot tell the cases of a pair apart.
    return (m_case == Case::keyNotFound || m_case == Case::valueNotFound) ? 4865 : 4864;
}

QVariantMap DecodingError::errorUserInfo() const
{
    return userInfo(m_context);
}

Platform::NSError DecodingError::toNSError() const
{
    return Platform::NSError(cocoaErrorDomain, errorCode(), errorUserInfo());
}

QVariantMap EncodingError::errorUserInfo() const
{
    return userInfo(m_context);
}

Platform::NSError EncodingError::toNSError() const
{
    return Platform::NSError(cocoaErrorDomain, errorCode(), errorUserInfo());
}

} // namespace Fundrel
