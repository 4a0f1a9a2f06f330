/*
 * Reads typed values out of a parsed JSON tree and reports failures with the path to the offending
 * value. A Decoder wraps one value; its containers wrap an object or array and hand out further
 * Decoders with the path extended by a key or index. Keyed lookups leave the container as it was,
 * while an unkeyed container keeps a current index that moves forward as elements are read. The
 * scalar reads check for null first, then the JSON kind, then the range.
 */
#include <Fundrel/Decoder.h>

#include <cmath>
#include <limits>

namespace Fundrel {

namespace {

// What a value is, as decoding errors describe what they found.
QString kindOf(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("bool");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("a dictionary");
    }
    return QStringLiteral("a value");
}

// Takes the path by value, so the container's own path stays as it is while the child gets the
// longer copy.
CodingPath appending(CodingPath path, const CodingKey& key)
{
    path.append(key);
    return path;
}

// 17 significant digits are enough to tell any two doubles apart, so the message shows the number
// that was really read.
QString numberText(const QJsonValue& value)
{
    return QString::number(value.toDouble(), 'g', 17);
}

} // namespace

Decoder::Decoder(QJsonValue value, CodingPath codingPath) : m_value(std::move(value)), m_codingPath(std::move(codingPath))
{
}

DecodingError Decoder::typeMismatch(const QString& type) const
{
    return DecodingError::typeMismatch(
        type, {m_codingPath, QStringLiteral("Expected to decode %1 but found %2 instead.").arg(type, kindOf(m_value)), {}});
}

DecodingError Decoder::dataCorrupted(const QString& description) const
{
    return DecodingError::dataCorrupted({m_codingPath, description, {}});
}

// Null is reported as a missing value rather than a type mismatch, so this check has to run before
// the kind is compared.
void Decoder::requireValue(const QString& type) const
{
    if (decodeNil())
        throw DecodingError::valueNotFound(
            type, {m_codingPath, QStringLiteral("Expected %1 value but found null instead.").arg(type), {}});
}

void Decoder::requireKind(const QString& type, QJsonValue::Type kind) const
{
    requireValue(type);
    if (m_value.type() != kind)
        throw typeMismatch(type);
}

DecodingError Decoder::doesNotFit(const QString& type) const
{
    return dataCorrupted(QStringLiteral("Parsed JSON number <%1> does not fit in %2.").arg(numberText(m_value), type));
}

// Like requireKind, it reports null apart from a wrong kind, but with container wording. Once it
// returns, toObject() or toArray() cannot silently yield an empty container for a value of another
// kind.
void Decoder::requireContainer(bool keyed) const
{
    if (decodeNil())
        throw DecodingError::valueNotFound(
            keyed ? QStringLiteral("KeyedDecodingContainer") : QStringLiteral("UnkeyedDecodingContainer"),
            {m_codingPath,
             QStringLiteral("Cannot get %1 decoding container -- found null value instead")
                 .arg(keyed ? QStringLiteral("keyed") : QStringLiteral("unkeyed")),
             {}});
    if (keyed ? !m_value.isObject() : !m_value.isArray())
        throw typeMismatch(keyed ? QStringLiteral("Dictionary<String, Any>") : QStringLiteral("Array<Any>"));
}

KeyedDecodingContainer Decoder::container() const
{
    requireContainer(true);
    return KeyedDecodingContainer(m_value.toObject(), m_codingPath);
}

UnkeyedDecodingContainer Decoder::unkeyedContainer() const
{
    requireContainer(false);
    return UnkeyedDecodingContainer(m_value.toArray(), m_codingPath);
}

SingleValueDecodingContainer Decoder::singleValueContainer() const
{
    return SingleValueDecodingContainer(*this);
}

bool Decoder::decodeBool() const
{
    requireKind(QStringLiteral("Bool"), QJsonValue::Bool);
    return m_value.toBool();
}

// `minimum` has to be negative, because its negation serves as the exclusive upper bound for
// doubles; with a minimum of 0 no double would pass.
qint64 Decoder::decodeInteger(const QString& typeName, qint64 minimum, qint64 maximum) const
{
    requireKind(typeName, QJsonValue::Double);
    // Integers read exactly when the text held one; a number with a fraction, or outside
    // the type's range, does not fit.
    const QVariant variant = m_value.toVariant();
    // Taking the 64-bit integer directly keeps digits a double would lose: 9007199254740993 would
    // otherwise become 9007199254740992.
    if (variant.typeId() == QMetaType::LongLong) {
        const qint64 value = variant.toLongLong();
        if (value >= minimum && value <= maximum)
            return value;
    } else {
        const double value = m_value.toDouble();
        // For the full 64-bit range double(maximum) rounds up to 2^63, so `<=` alone would let
        // 2^63 through to an undefined cast. The bound -double(minimum) is exactly 2^63 and shuts
        // it out. For -128...127 the bounds are 128, exclusive, and 127. A value such as 1.5 fails
        // the trunc test.
        if (std::trunc(value) == value && value >= double(minimum) && value < -double(minimum)
            && value <= double(maximum))
            return qint64(value);
    }
    throw doesNotFit(typeName);
}

quint64 Decoder::decodeUnsigned(const QString& typeName, quint64 maximum) const
{
    requireKind(typeName, QJsonValue::Double);
    const QVariant variant = m_value.toVariant();
    if (variant.typeId() == QMetaType::LongLong) {
        const qint64 value = variant.toLongLong();
        if (value >= 0 && quint64(value) <= maximum)
            return quint64(value);
    } else {
        // Whole numbers above the signed range, such as 2^63, come this way. The sign and 2^64
        // tests stand before the cast in the `&&` chain because casting a double outside the
        // unsigned range is undefined.
        const double value = m_value.toDouble();
        // 2^64 is the first value beyond every unsigned type.
        if (std::trunc(value) == value && value >= 0 && value < 18446744073709551616.0 && quint64(value) <= maximum)
            return quint64(value);
    }
    throw doesNotFit(typeName);
}

double Decoder::decodeDouble(const QString& typeName) const
{
    requireKind(typeName, QJsonValue::Double);
    return m_value.toDouble();
}

float Decoder::decodeFloat() const
{
    const double value = decodeDouble(QStringLiteral("Float"));
    // A number such as 1e39 is refused here instead of being narrowed out of range. Lost precision
    // is accepted: 0.1 simply becomes the nearest float.
    if (std::fabs(value) > double(std::numeric_limits<float>::max()))
        throw doesNotFit(QStringLiteral("Float"));
    return float(value);
}

// The caller supplies the type name so that an error can speak of the type being built, such as a
// date or URL, and not of the string that carries it.
QString Decoder::decodeString(const QString& typeName) const
{
    requireKind(typeName, QJsonValue::String);
    return m_value.toString();
}

KeyedDecodingContainer::KeyedDecodingContainer(QJsonObject object, CodingPath codingPath)
    : m_object(std::move(object)), m_codingPath(std::move(codingPath))
{
}

// QJsonObject keeps its keys sorted, so this is not the order they had in the JSON text.
QStringList KeyedDecodingContainer::allKeys() const
{
    return m_object.keys();
}

bool KeyedDecodingContainer::contains(const QString& key) const
{
    return m_object.contains(key);
}

bool KeyedDecodingContainer::decodeNil(const QString& key) const
{
    return decoder(key).decodeNil();
}

// The nested containers and decodeNil go through this lookup. A missing key throws, with the path
// of the container and not of the key, while a key that holds null yields a Decoder.
// decodeNil(key) is therefore true for null but throws for an absent key.
Decoder KeyedDecodingContainer::decoder(const QString& key) const
{
    const auto it = m_object.constFind(key);
    if (it == m_object.constEnd())
        throw DecodingError::keyNotFound(
            CodingKey::key(key),
            {m_codingPath, QStringLiteral("No value associated with key \"%1\".").arg(key), {}});
    return Decoder(it.value(), appending(m_codingPath, CodingKey::key(key)));
}

KeyedDecodingContainer KeyedDecodingContainer::nestedContainer(const QString& key) const
{
    return decoder(key).container();
}

UnkeyedDecodingContainer KeyedDecodingContainer::nestedUnkeyedContainer(const QString& key) const
{
    return decoder(key).unkeyedContainer();
}

UnkeyedDecodingContainer::UnkeyedDecodingContainer(QJsonArray array, CodingPath codingPath)
    : m_array(std::move(array)), m_codingPath(std::move(codingPath))
{
}

int UnkeyedDecodingContainer::count() const
{
    return int(std::min<qsizetype>(m_array.size(), std::numeric_limits<int>::max()));
}

// Returns the element at the index without moving past it; the callers advance. The path is built
// before the end check so that the error names the index that was asked for, which is 2 in an
// array of two.
Decoder UnkeyedDecodingContainer::current(const QString& type) const
{
    const CodingPath path = appending(m_codingPath, CodingKey::index(m_currentIndex));
    if (isAtEnd())
        throw DecodingError::valueNotFound(type, {path, QStringLiteral("Unkeyed container is at end."), {}});
    return Decoder(m_array.at(m_currentIndex), path);
}

// Moves on only when the element is null. After a false result the same element is still current
// and can be decoded as a value.
bool UnkeyedDecodingContainer::decodeNil()
{
    if (!current(QStringLiteral("Optional<Any>")).decodeNil())
        return false;
    ++m_currentIndex;
    return true;
}

KeyedDecodingContainer UnkeyedDecodingContainer::nestedContainer()
{
    // The index moves only after the container was opened, so a throw leaves the position on the
    // same element and it can be read another way.
    KeyedDecodingContainer container = current(QStringLiteral("KeyedDecodingContainer")).container();
    ++m_currentIndex;
    return container;
}

UnkeyedDecodingContainer UnkeyedDecodingContainer::nestedUnkeyedContainer()
{
    UnkeyedDecodingContainer container = current(QStringLiteral("UnkeyedDecodingContainer")).unkeyedContainer();
    ++m_currentIndex;
    return container;
}

} // namespace Fundrel
