/*
 * Maps C++ types to calls on an Encoder or Decoder, chosen at compile time. encodeValue and
 * decodeValue are the entry points: they use a type's own members when it has them and
 * CodingTraits otherwise. The optional, list and map traits work recursively, handing their
 * elements back to the same choice directly or through a container, so nested types such as a list
 * of optionals need no code of their own. codingTypeName builds matching nested names.
 */
#pragma once

#include <Fundrel/Decoder.h>
#include <Fundrel/Encoder.h>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QUrl>

#include <concepts>
#include <limits>
#include <optional>
#include <type_traits>

// How a type is coded. A type codes itself with members:
//
//     void encode(Fundrel::Encoder& encoder) const;
//     static T decode(const Fundrel::Decoder& decoder);
//     static QString codingTypeName();   // optional: its name in decoding errors
//
// or through a specialisation of `CodingTraits<T>` with `encode`, `decode` and `name`.
// The built-in types code as the platform's JSON coders do by default: integers and
// floating-point numbers as JSON numbers (decoded only when they fit the type), texts,
// Booleans, data as Base64 text, dates as seconds since 2001-01-01 00:00:00 UTC, URLs as
// their absolute text, optionals as the value or null, lists as arrays and maps with text
// keys as objects.
namespace Fundrel {

// Left undefined on purpose of the fallback: coding a type that has neither the members nor a
// specialisation stops at compile time instead of failing at run time.
template <typename T>
struct CodingTraits;

template <typename T>
concept MemberEncodable = requires(const T& value, Encoder& encoder) { value.encode(encoder); };

template <typename T>
concept MemberDecodable = requires(const Decoder& decoder) {
    { T::decode(decoder) } -> std::convertible_to<T>;
};

// Tests name alone, not encode or decode. For a type without a specialisation the expression is
// invalid, which makes the concept false rather than an error.
template <typename T>
concept TraitsCodable = requires { CodingTraits<T>::name(); };

// Looks for a member name first, then the traits' name. A type that codes itself but gives no name
// is called "Value", so a list of it reads "Array<Value>".
template <typename T>
QString codingTypeName()
{
    if constexpr (requires { T::codingTypeName(); })
        return T::codingTypeName();
    else if constexpr (TraitsCodable<T>)
        return CodingTraits<T>::name();
    else
        return QStringLiteral("Value");
}

// Members win over a specialisation when a type has both. Decoding and encoding are decided
// separately, so a type may have a member for one direction and traits for the other.
template <typename T>
T decodeValue(const Decoder& decoder)
{
    if constexpr (MemberDecodable<T>)
        return T::decode(decoder);
    else
        return CodingTraits<T>::decode(decoder);
}

template <typename T>
void encodeValue(Encoder& encoder, const T& value)
{
    if constexpr (MemberEncodable<T>)
        value.encode(encoder);
    else
        CodingTraits<T>::encode(encoder, value);
}

template <>
struct CodingTraits<bool> {
    static QString name() { return QStringLiteral("Bool"); }
    static void encode(Encoder& encoder, bool value) { encoder.encodeBool(value); }
    static bool decode(const Decoder& decoder) { return decoder.decodeBool(); }
};

// Covers the integer types of every width in one place. bool is also integral, so it is excluded
// here and stays a JSON Boolean instead of becoming a number.
template <std::integral T>
    requires(!std::same_as<T, bool>)
struct CodingTraits<T> {
    static QString name()
    {
        const QString base = std::is_signed_v<T> ? QStringLiteral("Int") : QStringLiteral("UInt");
        // The width is added only below 64 bits: qint32 gives "Int32", quint8 "UInt8", and qint64
        // plain "Int".
        return sizeof(T) == 8 ? base : base + QString::number(sizeof(T) * 8);
    }
    static void encode(Encoder& encoder, T value)
    {
        // Signed and unsigned values widen along separate paths, because a quint64 above the
        // qint64 maximum would turn negative if sent through the signed call.
        if constexpr (std::is_signed_v<T>)
            encoder.encodeInteger(qint64(value));
        else
            encoder.encodeUnsigned(quint64(value));
    }
    static T decode(const Decoder& decoder)
    {
        // The limits of T go to the decoder, which has to refuse numbers outside them; the cast
        // back then loses nothing. For qint8 the range passed is -128 to 127.
        if constexpr (std::is_signed_v<T>)
            return T(decoder.decodeInteger(name(), std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
        else
            return T(decoder.decodeUnsigned(name(), std::numeric_limits<T>::max()));
    }
};

template <>
struct CodingTraits<double> {
    static QString name() { return QStringLiteral("Double"); }
    static void encode(Encoder& encoder, double value) { encoder.encodeDouble(value); }
    static double decode(const Decoder& decoder) { return decoder.decodeDouble(); }
};

template <>
struct CodingTraits<float> {
    static QString name() { return QStringLiteral("Float"); }
    // Widening to double is exact. The name goes along because the encoder would otherwise see
    // only a double.
    static void encode(Encoder& encoder, float value) { encoder.encodeDouble(double(value), name()); }
    static float decode(const Decoder& decoder) { return decoder.decodeFloat(); }
};

template <>
struct CodingTraits<QString> {
    static QString name() { return QStringLiteral("String"); }
    static void encode(Encoder& encoder, const QString& value) { encoder.encodeString(value); }
    static QString decode(const Decoder& decoder) { return decoder.decodeString(); }
};

template <>
struct CodingTraits<QByteArray> {
    static QString name() { return QStringLiteral("Data"); }
    static void encode(Encoder& encoder, const QByteArray& value);
    static QByteArray decode(const Decoder& decoder);
};

template <>
struct CodingTraits<QDateTime> {
    static QString name() { return QStringLiteral("Date"); }
    static void encode(Encoder& encoder, const QDateTime& value);
    static QDateTime decode(const Decoder& decoder);
};

template <>
struct CodingTraits<QUrl> {
    static QString name() { return QStringLiteral("URL"); }
    static void encode(Encoder& encoder, const QUrl& value);
    static QUrl decode(const Decoder& decoder);
};

/// A JSON value as it is.
template <>
struct CodingTraits<QJsonValue> {
    static QString name() { return QStringLiteral("JSON"); }
    static void encode(Encoder& encoder, const QJsonValue& value) { encoder.encodeJSON(value); }
    static QJsonValue decode(const Decoder& decoder) { return decoder.value(); }
};

// Adds no level of its own: a present value is coded on the same encoder or decoder, exactly as a
// bare T. With nested optionals, an outer value holding an empty inner one is written as null and
// reads back as an empty outer one.
template <typename T>
struct CodingTraits<std::optional<T>> {
    static QString name() { return QStringLiteral("Optional<%1>").arg(codingTypeName<T>()); }
    static void encode(Encoder& encoder, const std::optional<T>& value)
    {
        if (value)
            encodeValue(encoder, *value);
        else
            encoder.encodeNil();
    }
    static std::optional<T> decode(const Decoder& decoder)
    {
        // Null has to be tested first, since decoding a plain T expects a value to be there.
        if (decoder.decodeNil())
            return std::nullopt;
        return decodeValue<T>(decoder);
    }
};

template <typename T>
struct CodingTraits<QList<T>> {
    static QString name() { return QStringLiteral("Array<%1>").arg(codingTypeName<T>()); }
    static void encode(Encoder& encoder, const QList<T>& values)
    {
        // Requested before the loop, so an empty list still asks for an array; otherwise nothing
        // would be encoded for it.
        UnkeyedEncodingContainer container = encoder.unkeyedContainer();
        for (const T& value : values)
            container.encode(value);
    }
    static QList<T> decode(const Decoder& decoder)
    {
        UnkeyedDecodingContainer container = decoder.unkeyedContainer();
        QList<T> values;
        values.reserve(container.count());
        // Each decode moves the container on by one element, which is what ends the loop. Errors
        // are not caught, so one bad element fails the whole list.
        while (!container.isAtEnd())
            values.append(container.decode<T>());
        return values;
    }
};

// Matches QString keys only; a map with another key type finds no traits and does not compile.
template <typename T>
struct CodingTraits<QMap<QString, T>> {
    static QString name() { return QStringLiteral("Dictionary<String, %1>").arg(codingTypeName<T>()); }
    static void encode(Encoder& encoder, const QMap<QString, T>& values)
    {
        KeyedEncodingContainer container = encoder.container();
        // QMap iterates in ascending key order, so entries reach the encoder sorted by key. The
        // container takes the value first, then the key.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            container.encode(it.value(), it.key());
    }
    static QMap<QString, T> decode(const Decoder& decoder)
    {
        const KeyedDecodingContainer container = decoder.container();
        QMap<QString, T> values;
        // The order of allKeys does not matter, as QMap sorts on insertion. An entry that fails to
        // decode fails the whole map.
        for (const QString& key : container.allKeys())
            values.insert(key, container.decode<T>(key));
        return values;
    }
};

} // namespace Fundrel
