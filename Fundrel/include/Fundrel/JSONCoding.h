#pragma once

#include <Fundrel/Coding.h>

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

// One-line JSON conversions of codable values. Any thread.
namespace Fundrel {

/// The JSON text (compact UTF-8) of a value. Throws `EncodingError` (a number that is
/// not finite, a value that encodes nothing).
template <typename T>
QByteArray toJSONData(const T& value);

/// A T decoded from a JSON text. Throws `DecodingError` (dataCorrupted for text that is
/// not JSON, or as the type decodes).
template <typename T>
T decodeJSON(const QByteArray& json);

/// `toJSONData` as text; no value when the bytes are not valid UTF-8.
template <typename T>
std::optional<QString> toJSONString(const T& value);

/// `toJSONData` read back as an object. Throws the encoder's error, or `DecodingError`
/// when the JSON form is not an object.
template <typename T>
QVariantMap toJSONDictionary(const T& value);

/// A T from JSON bytes (a `QByteArray`) or from a value that can be written as a JSON
/// object or array (maps, lists, JSON objects and arrays). No value for null (an invalid
/// variant or a null pointer), for what cannot be written so (a lone text or number
/// included), for empty bytes, and when decoding fails; nothing is thrown or logged.
template <typename T>
std::optional<T> from(const QVariant& json);

/// `from` of the text's UTF-8 bytes; no value when the text has no UTF-8 form.
template <typename T>
std::optional<T> fromJSONString(const QString& jsonString);

/// `from` of what the producer gives, called once; no value when it gives none.
template <typename T>
std::optional<T> fromJSONProducer(const std::function<std::optional<QVariant>()>& jsonProducer);

/// Any encodable value behind one type. It encodes as the wrapped value does, with no level
/// of nesting of its own (a wrapped number encodes as that number).
class AnyEncodable {
public:
    template <typename T>
        requires(!std::same_as<std::remove_cvref_t<T>, AnyEncodable>)
    explicit AnyEncodable(T value)
        : m_encode([value = std::move(value)](Encoder& encoder) {
              SingleValueEncodingContainer container = encoder.singleValueContainer();
              container.encode(value);
          })
    {
    }

    void encode(Encoder& encoder) const { m_encode(encoder); }

private:
    std::function<void(Encoder&)> m_encode;
};

namespace detail {
QJsonValue parseJSONText(const QByteArray& text);
QByteArray writeJSONText(const QJsonValue& value, bool prettyPrinted);
/// The JSON object or array of a variant, or none.
std::optional<QJsonValue> jsonValue(const QVariant& value);
/// The UTF-8 form of a text, or none when it has unpaired surrogates.
std::optional<QByteArray> strictUTF8(const QString& text);
/// The text of UTF-8 bytes, or none when they are not valid UTF-8.
std::optional<QString> strictText(const QByteArray& bytes);
QVariantMap objectOf(const QJsonValue& value);
[[noreturn]] void throwNothingEncoded(const QString& typeName);
} // namespace detail

template <typename T>
QByteArray toJSONData(const T& value)
{
    Encoder encoder;
    encodeValue(encoder, value);
    const std::optional<QJsonValue> json = encoder.value();
    if (!json)
        detail::throwNothingEncoded(codingTypeName<T>());
    return detail::writeJSONText(*json, false);
}

template <typename T>
T decodeJSON(const QByteArray& json)
{
    return decodeValue<T>(Decoder(detail::parseJSONText(json)));
}

template <typename T>
std::optional<QString> toJSONString(const T& value)
{
    return detail::strictText(toJSONData(value));
}

template <typename T>
QVariantMap toJSONDictionary(const T& value)
{
    return detail::objectOf(detail::parseJSONText(toJSONData(value)));
}

template <typename T>
std::optional<T> from(const QVariant& json)
{
    QByteArray bytes;
    if (json.typeId() == QMetaType::QByteArray) {
        bytes = json.toByteArray();
    } else {
        const std::optional<QJsonValue> value = detail::jsonValue(json);
        if (!value)
            return std::nullopt;
        bytes = detail::writeJSONText(*value, true);
    }
    if (bytes.isEmpty())
        return std::nullopt;
    try {
        return decodeJSON<T>(bytes);
    } catch (const Platform::Error&) {
        return std::nullopt;
    }
}

template <typename T>
std::optional<T> fromJSONString(const QString& jsonString)
{
    const std::optional<QByteArray> bytes = detail::strictUTF8(jsonString);
    if (!bytes)
        return std::nullopt;
    return from<T>(QVariant(*bytes));
}

template <typename T>
std::optional<T> fromJSONProducer(const std::function<std::optional<QVariant>()>& jsonProducer)
{
    const std::optional<QVariant> json = jsonProducer();
    if (!json)
        return std::nullopt;
    return from<T>(*json);
}

} // namespace Fundrel
