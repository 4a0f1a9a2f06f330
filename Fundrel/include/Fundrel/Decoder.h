#pragma once

#include <Fundrel/CodingError.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <optional>

// Decoding values from JSON, with the keyed, unkeyed and single-value containers of the
// platform's coding model. A decoder holds one JSON value and the path that led to it; the
// errors it throws (`DecodingError`) carry that path. Cheap values; any thread.
//
// A type is decodable when it has `static T decode(const Fundrel::Decoder&)` or when
// `Fundrel::CodingTraits<T>` is specialised for it (see <Fundrel/Coding.h>).
namespace Fundrel {

class Decoder;
class KeyedDecodingContainer;
class UnkeyedDecodingContainer;
class SingleValueDecodingContainer;

/// Decodes a T from the decoder (defined in <Fundrel/Coding.h>).
template <typename T>
T decodeValue(const Decoder& decoder);

/// The name of a type as decoding errors show it ("Int", "String", ...).
template <typename T>
QString codingTypeName();

class Decoder {
public:
    explicit Decoder(QJsonValue value, CodingPath codingPath = {});

    const CodingPath& codingPath() const { return m_codingPath; }
    /// The JSON value itself.
    const QJsonValue& value() const { return m_value; }

    /// The value as a keyed container; typeMismatch unless it is an object, valueNotFound
    /// when it is null.
    KeyedDecodingContainer container() const;
    /// The value as an unkeyed container; typeMismatch unless it is an array.
    UnkeyedDecodingContainer unkeyedContainer() const;
    SingleValueDecodingContainer singleValueContainer() const;

    // The scalar reads behind the built-in types. Each throws valueNotFound for null,
    // typeMismatch for a value of another kind, and dataCorrupted for a number outside
    // the type's range (or with a fraction, for integers).
    bool decodeNil() const { return m_value.isNull() || m_value.isUndefined(); }
    bool decodeBool() const;
    qint64 decodeInteger(const QString& typeName, qint64 minimum, qint64 maximum) const;
    quint64 decodeUnsigned(const QString& typeName, quint64 maximum) const;
    double decodeDouble(const QString& typeName = QStringLiteral("Double")) const;
    float decodeFloat() const;
    QString decodeString(const QString& typeName = QStringLiteral("String")) const;

    /// A typeMismatch error at this decoder's path for a value expected to be of `type`.
    DecodingError typeMismatch(const QString& type) const;
    /// A dataCorrupted error at this decoder's path.
    DecodingError dataCorrupted(const QString& description) const;

private:
    void requireValue(const QString& type) const;
    void requireContainer(bool keyed) const;
    void requireKind(const QString& type, QJsonValue::Type kind) const;
    DecodingError doesNotFit(const QString& type) const;

    QJsonValue m_value;
    CodingPath m_codingPath;
};

class SingleValueDecodingContainer {
public:
    explicit SingleValueDecodingContainer(Decoder decoder) : m_decoder(std::move(decoder)) {}

    const CodingPath& codingPath() const { return m_decoder.codingPath(); }
    bool decodeNil() const { return m_decoder.decodeNil(); }
    template <typename T>
    T decode() const { return decodeValue<T>(m_decoder); }

private:
    Decoder m_decoder;
};

class KeyedDecodingContainer {
public:
    KeyedDecodingContainer(QJsonObject object, CodingPath codingPath);

    const CodingPath& codingPath() const { return m_codingPath; }
    QStringList allKeys() const;
    bool contains(const QString& key) const;
    /// True when the value under the key is null; keyNotFound when there is none.
    bool decodeNil(const QString& key) const;

    /// keyNotFound when the key is missing, then as the type decodes.
    template <typename T>
    T decode(const QString& key) const { return decodeValue<T>(decoder(key)); }

    /// No value when the key is missing or its value is null.
    template <typename T>
    std::optional<T> decodeIfPresent(const QString& key) const
    {
        if (!contains(key) || decodeNil(key))
            return std::nullopt;
        return decode<T>(key);
    }

    /// A decoder for the value under the key (keyNotFound when there is none).
    Decoder decoder(const QString& key) const;
    KeyedDecodingContainer nestedContainer(const QString& key) const;
    UnkeyedDecodingContainer nestedUnkeyedContainer(const QString& key) const;

private:
    QJsonObject m_object;
    CodingPath m_codingPath;
};

class UnkeyedDecodingContainer {
public:
    UnkeyedDecodingContainer(QJsonArray array, CodingPath codingPath);

    const CodingPath& codingPath() const { return m_codingPath; }
    int count() const;
    bool isAtEnd() const { return m_currentIndex >= count(); }
    int currentIndex() const { return m_currentIndex; }

    /// True, moving on, when the current value is null; valueNotFound at the end.
    bool decodeNil();

    /// The current value (valueNotFound at the end); moves on only when it decoded.
    template <typename T>
    T decode()
    {
        T value = decodeValue<T>(current(codingTypeName<T>()));
        ++m_currentIndex;
        return value;
    }

    /// No value at the end or for a null value (which is passed).
    template <typename T>
    std::optional<T> decodeIfPresent()
    {
        if (isAtEnd() || decodeNil())
            return std::nullopt;
        return decode<T>();
    }

    KeyedDecodingContainer nestedContainer();
    UnkeyedDecodingContainer nestedUnkeyedContainer();

private:
    Decoder current(const QString& type) const;

    QJsonArray m_array;
    CodingPath m_codingPath;
    int m_currentIndex = 0;
};

} // namespace Fundrel
