/*
 * Strict conversions between Qt values, JSON and UTF-8 text. Input that cannot be carried over
 * exactly yields an empty optional or an exception, not a repaired value.
 */
#include <Fundrel/JSONCoding.h>

#include <QJsonObject>
#include <QStringDecoder>

namespace Fundrel::detail {

std::optional<QJsonValue> jsonValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull() || value.typeId() == QMetaType::Nullptr)
        return std::nullopt;
    // The platform's JSON writer takes only an object or an array at the top; what Qt
    // cannot write at all comes back as null or undefined.
    const QJsonValue json = QJsonValue::fromVariant(value);
    if (!json.isObject() && !json.isArray())
        return std::nullopt;
    return json;
}

std::optional<QByteArray> strictUTF8(const QString& text)
{
    // A surrogate without its partner has no UTF-8 form, and toUtf8 would silently replace it. A
    // proper pair is skipped as one character.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return std::nullopt;
    }
    return text.toUtf8();
}

std::optional<QString> strictText(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of keeping it for a next
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QVariantMap objectOf(const QJsonValue& value)
{
    if (!value.isObject())
        throw Decoder(value).typeMismatch(QStringLiteral("Dictionary<String, Any>"));
    return value.toObject().toVariantMap();
}

void throwNothingEncoded(const QString& typeName)
{
    throw EncodingError(typeName, {{}, QStringLiteral("Top-level %1 did not encode any values.").arg(typeName), {}});
}

} // namespace Fundrel::detail
