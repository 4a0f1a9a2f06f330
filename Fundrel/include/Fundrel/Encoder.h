#pragma once

#include <Fundrel/CodingError.h>

#include <QJsonValue>

#include <memory>
#include <optional>

// Encoding values to JSON, with the keyed, unkeyed and single-value containers of the
// platform's coding model. Containers write into the encoder they come from; a value
// encoded under a key or at a position gets an encoder of its own, one step further down
// the coding path. One thread at a time per encoder.
//
// A type is encodable when it has `void encode(Fundrel::Encoder&) const` or when
// `Fundrel::CodingTraits<T>` is specialised for it (see <Fundrel/Coding.h>).
namespace Fundrel {

class Encoder;
class KeyedEncodingContainer;
class UnkeyedEncodingContainer;
class SingleValueEncodingContainer;

namespace detail {
struct EncodingNode;
}

/// Encodes a value into the encoder (defined in <Fundrel/Coding.h>).
template <typename T>
void encodeValue(Encoder& encoder, const T& value);

class Encoder {
public:
    /// A top-level encoder with an empty path.
    Encoder();

    const CodingPath& codingPath() const { return m_codingPath; }

    /// The encoder's value as an object; asking again gives the same object. Throws
    /// `EncodingError` when the encoder already holds a value of another kind.
    KeyedEncodingContainer container();
    /// The encoder's value as an array; asking again gives the same array.
    UnkeyedEncodingContainer unkeyedContainer();
    SingleValueEncodingContainer singleValueContainer();

    /// The encoded value; no value when nothing was encoded.
    std::optional<QJsonValue> value() const;
    /// The encoded value as JSON text the way the platform's JSON encoder writes it: object
    /// keys in the order they were encoded (not sorted) and every "/" escaped as "\/";
    /// pretty-printed (two spaces a level, `"key" : value`) or compact. No value when nothing
    /// was encoded.
    std::optional<QByteArray> jsonText(bool prettyPrinted) const;

    // The scalar writes behind the built-in types; each replaces the encoder's value.
    void encodeNil();
    void encodeBool(bool value);
    void encodeInteger(qint64 value);
    void encodeUnsigned(quint64 value);
    /// Throws `EncodingError` for a value that is not finite (JSON has no form for it).
    void encodeDouble(double value, const QString& typeName = QStringLiteral("Double"));
    void encodeString(const QString& value);
    /// A JSON value as it is.
    void encodeJSON(const QJsonValue& value);

private:
    friend class KeyedEncodingContainer;
    friend class UnkeyedEncodingContainer;
    Encoder(std::shared_ptr<detail::EncodingNode> node, CodingPath codingPath);

    std::shared_ptr<detail::EncodingNode> m_node;
    CodingPath m_codingPath;
};

class SingleValueEncodingContainer {
public:
    explicit SingleValueEncodingContainer(Encoder encoder) : m_encoder(std::move(encoder)) {}

    const CodingPath& codingPath() const { return m_encoder.codingPath(); }
    void encodeNil() { m_encoder.encodeNil(); }
    template <typename T>
    void encode(const T& value) { encodeValue(m_encoder, value); }

private:
    Encoder m_encoder;
};

class KeyedEncodingContainer {
public:
    const CodingPath& codingPath() const { return m_codingPath; }

    /// The value under the key (replacing an earlier one).
    template <typename T>
    void encode(const T& value, const QString& key)
    {
        Encoder child = encoder(key);
        encodeValue(child, value);
    }

    /// The value under the key when there is one; nothing otherwise.
    template <typename T>
    void encodeIfPresent(const std::optional<T>& value, const QString& key)
    {
        if (value)
            encode(*value, key);
    }

    void encodeNil(const QString& key);
    /// An encoder for the value under the key.
    Encoder encoder(const QString& key);
    KeyedEncodingContainer nestedContainer(const QString& key);
    UnkeyedEncodingContainer nestedUnkeyedContainer(const QString& key);

private:
    friend class Encoder;
    KeyedEncodingContainer(std::shared_ptr<detail::EncodingNode> node, CodingPath codingPath);

    std::shared_ptr<detail::EncodingNode> m_node;
    CodingPath m_codingPath;
};

class UnkeyedEncodingContainer {
public:
    const CodingPath& codingPath() const { return m_codingPath; }
    int count() const;

    template <typename T>
    void encode(const T& value)
    {
        Encoder child = encoder();
        encodeValue(child, value);
    }

    void encodeNil();
    /// An encoder for a new last element.
    Encoder encoder();
    KeyedEncodingContainer nestedContainer();
    UnkeyedEncodingContainer nestedUnkeyedContainer();

private:
    friend class Encoder;
    UnkeyedEncodingContainer(std::shared_ptr<detail::EncodingNode> node, CodingPath codingPath);

    std::shared_ptr<detail::EncodingNode> m_node;
    CodingPath m_codingPath;
};

} // namespace Fundrel
