#pragma once

#include <Fundrel/Coding.h>

#include <QChar>
#include <QHashFunctions>
#include <QString>

#include <concepts>
#include <functional>
#include <optional>
#include <utility>

namespace Utilities {

/// A raw value given a type of its own by a tag type that is never stored, so that two
/// kinds of identifier that are both strings cannot be mixed up: values of instantiations
/// with different tags do not compare. Equal and hashed by the raw value. An immutable value.
///
/// With a `QString` raw value it can be written as a string or character literal; with an
/// integer raw value as an integer literal. It codes as a single value, the raw value
/// itself; a decoding error of the raw value reaches the caller unchanged.
template <class Tag, class Raw>
class TypedRawValue {
public:
    using RawValue = Raw;

    explicit TypedRawValue(Raw rawValue) : m_rawValue(std::move(rawValue)) {}

    TypedRawValue(const char* literal)
        requires std::same_as<Raw, QString>
        : m_rawValue(QString::fromUtf8(literal)) {}
    TypedRawValue(QChar literal)
        requires std::same_as<Raw, QString>
        : m_rawValue(literal) {}
    template <std::integral Literal>
        requires std::integral<Raw>
    TypedRawValue(Literal literal) : m_rawValue(Raw(literal)) {}

    /// Creation from a raw value never fails.
    static std::optional<TypedRawValue> fromRawValue(Raw rawValue) { return TypedRawValue(std::move(rawValue)); }

    const Raw& rawValue() const { return m_rawValue; }

    bool operator==(const TypedRawValue& other) const { return m_rawValue == other.m_rawValue; }

    void encode(Fundrel::Encoder& encoder) const {
        Fundrel::SingleValueEncodingContainer container = encoder.singleValueContainer();
        container.encode(m_rawValue);
    }
    static TypedRawValue decode(const Fundrel::Decoder& decoder) {
        return TypedRawValue(decoder.singleValueContainer().template decode<Raw>());
    }

private:
    Raw m_rawValue;
};

template <class Tag, class Raw>
size_t qHash(const TypedRawValue<Tag, Raw>& value, size_t seed = 0) {
    using ::qHash;
    return qHash(value.rawValue(), seed);
}

} // namespace Utilities

template <class Tag, class Raw>
struct std::hash<Utilities::TypedRawValue<Tag, Raw>> {
    size_t operator()(const Utilities::TypedRawValue<Tag, Raw>& value) const noexcept {
        return qHash(value.rawValue());
    }
};
