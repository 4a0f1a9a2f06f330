/*
 * Collects encoded values in a tree of shared nodes and turns the tree into a QJsonValue or JSON
 * text at the end. Encoders and containers are light handles: each holds a shared pointer to a
 * node plus its coding path, so writes through a handle show up in the tree it belongs to. A node
 * starts empty and becomes a value, an object or an array on first use. value() builds Qt's JSON
 * types, while jsonText() walks the nodes itself and so keeps members in the order they were first
 * written.
 */
#include <Fundrel/Encoder.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <vector>

namespace Fundrel {

namespace detail {

// What an encoder has written so far: nothing, one value, or a container whose members
// have encoders (and nodes) of their own, put together into JSON at the end.
struct EncodingNode {
    // `kind` decides which of the fields below counts: `value`, `members` for an object or
    // `elements` for an array.
    enum class Kind { empty, value, object, array };

    Kind kind = Kind::empty;
    QJsonValue value;
    // A vector and not a map, so that the text output can follow the order of writing. Keys stay
    // unique because additions go through member().
    std::vector<std::pair<QString, std::shared_ptr<EncodingNode>>> members;
    std::vector<std::shared_ptr<EncodingNode>> elements;

    // Converts the subtree recursively. QJsonObject sorts its keys, so the order of `members` does
    // not survive here.
    QJsonValue toJSON() const
    {
        switch (kind) {
        case Kind::value:
            return value;
        case Kind::array: {
            QJsonArray array;
            for (const auto& element : elements)
                array.append(element->toJSON());
            return array;
        }
        case Kind::object:
        case Kind::empty: // a nested value that encoded nothing is an empty object
            break;
        }
        QJsonObject object;
        for (const auto& [key, member] : members)
            object.insert(key, member->toJSON());
        return object;
    }
};

} // namespace detail

namespace {

using Node = detail::EncodingNode;

CodingPath appending(CodingPath path, const CodingKey& key)
{
    path.append(key);
    return path;
}

// Turns the node into a container of `kind`, or keeps it when it is one already.
void becomeContainer(Node& node, Node::Kind kind, const CodingPath& path)
{
    if (node.kind == kind)
        return;
    // Asking again for the same kind is allowed and continues the existing container with its
    // contents. An array cannot turn into an object or the reverse, and neither can a written
    // value.
    if (node.kind != Node::Kind::empty)
        throw EncodingError(QStringLiteral("container"),
                            {path, QStringLiteral("Attempt to push a new container where a value was already encoded."), {}});
    node.kind = kind;
}

// Gives the key a fresh node. A repeated key keeps its first position but drops its earlier
// content, and an encoder still held from the earlier call then writes to a node that is no longer
// in the tree.
std::shared_ptr<Node> member(Node& node, const QString& key)
{
    auto child = std::make_shared<Node>();
    for (auto& [existing, value] : node.members) {
        if (existing == key) {
            value = child;
            return child;
        }
    }
    node.members.emplace_back(key, child);
    return child;
}

} // namespace

Encoder::Encoder() : m_node(std::make_shared<Node>()) {}

Encoder::Encoder(std::shared_ptr<detail::EncodingNode> node, CodingPath codingPath)
    : m_node(std::move(node)), m_codingPath(std::move(codingPath))
{
}

KeyedEncodingContainer Encoder::container()
{
    becomeContainer(*m_node, Node::Kind::object, m_codingPath);
    return KeyedEncodingContainer(m_node, m_codingPath);
}

UnkeyedEncodingContainer Encoder::unkeyedContainer()
{
    becomeContainer(*m_node, Node::Kind::array, m_codingPath);
    return UnkeyedEncodingContainer(m_node, m_codingPath);
}

SingleValueEncodingContainer Encoder::singleValueContainer()
{
    return SingleValueEncodingContainer(*this);
}

// An encoder that wrote nothing has no value at the top level, whereas an empty node further down
// comes out as an empty object.
std::optional<QJsonValue> Encoder::value() const
{
    if (m_node->kind == Node::Kind::empty)
        return std::nullopt;
    return m_node->toJSON();
}

namespace {

// One value as Qt writes it (strings escaped, numbers in their JSON form), with "/" escaped
// as the platform's encoder does; outside strings JSON text has no "/".
void appendValue(QByteArray& out, const QJsonValue& value)
{
    // The value is wrapped in an array because QJsonDocument holds only arrays and objects, and
    // the two brackets are then cut off. This relies on the compact form, which adds no white
    // space around them. The string a/b goes from ["a/b"] to "a/b" and ends as "a\/b".
    QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    text = text.mid(1, text.size() - 2);
    text.replace("/", "\\/");
    out += text;
}

void appendText(QByteArray& out, const Node& node, bool pretty, int depth)
{
    if (node.kind == Node::Kind::value) {
        appendValue(out, node.value);
        return;
    }
    // A node still empty is treated as an object without members and prints as {}, in line with
    // toJSON.
    const bool isArray = node.kind == Node::Kind::array;
    const std::size_t count = isArray ? node.elements.size() : node.members.size();
    out += isArray ? '[' : '{';
    for (std::size_t index = 0; index < count; ++index) {
        if (index > 0)
            out += ',';
        // Members sit one level deeper than their bracket: two spaces at depth 0, four at depth 1.
        // The closing bracket returns to the container's own depth.
        if (pretty)
            out += '\n' + QByteArray(2 * (depth + 1), ' ');
        if (isArray) {
            appendText(out, *node.elements[index], pretty, depth + 1);
        } else {
            // Keys go through the same routine as string values, so quotes, control characters and
            // slashes in them are escaped too.
            appendValue(out, QJsonValue(node.members[index].first));
            out += pretty ? " : " : ":";
            appendText(out, *node.members[index].second, pretty, depth + 1);
        }
    }
    // An empty container stays on one line as {} or [] in the pretty form as well.
    if (pretty && count > 0)
        out += '\n' + QByteArray(2 * depth, ' ');
    out += isArray ? ']' : '}';
}

} // namespace

std::optional<QByteArray> Encoder::jsonText(bool prettyPrinted) const
{
    if (m_node->kind == Node::Kind::empty)
        return std::nullopt;
    QByteArray out;
    appendText(out, *m_node, prettyPrinted, 0);
    return out;
}

// The scalar writes end here. It replaces whatever the node held, children included, so the last
// write wins; after it, asking for a container on this node throws.
void Encoder::encodeJSON(const QJsonValue& value)
{
    m_node->kind = Node::Kind::value;
    m_node->value = value;
    m_node->members.clear();
    m_node->elements.clear();
}

void Encoder::encodeNil()
{
    encodeJSON(QJsonValue(QJsonValue::Null));
}

void Encoder::encodeBool(bool value)
{
    encodeJSON(QJsonValue(value));
}

void Encoder::encodeInteger(qint64 value)
{
    encodeJSON(QJsonValue(value));
}

void Encoder::encodeUnsigned(quint64 value)
{
    // Beyond the signed range JSON numbers are kept as doubles.
    if (value <= quint64(std::numeric_limits<qint64>::max()))
        encodeJSON(QJsonValue(qint64(value)));
    else
        encodeJSON(QJsonValue(double(value)));
}

void Encoder::encodeDouble(double value, const QString& typeName)
{
    // JSON has no form for NaN or infinity. The throw comes before the node is touched, so what
    // was encoded earlier stays in place.
    if (!std::isfinite(value))
        throw EncodingError(QString::number(value),
                            {m_codingPath,
                             QStringLiteral("Unable to encode %1.%2 directly in JSON.")
                                 .arg(typeName, std::isnan(value) ? QStringLiteral("nan")
                                                                  : value < 0 ? QStringLiteral("-infinity")
                                                                              : QStringLiteral("infinity")),
                             {}});
    encodeJSON(QJsonValue(value));
}

void Encoder::encodeString(const QString& value)
{
    encodeJSON(QJsonValue(value));
}

KeyedEncodingContainer::KeyedEncodingContainer(std::shared_ptr<detail::EncodingNode> node, CodingPath codingPath)
    : m_node(std::move(node)), m_codingPath(std::move(codingPath))
{
}

// The member is added as soon as this is called, so a value that then encodes nothing still
// appears under its key as an empty object.
Encoder KeyedEncodingContainer::encoder(const QString& key)
{
    return Encoder(member(*m_node, key), appending(m_codingPath, CodingKey::key(key)));
}

void KeyedEncodingContainer::encodeNil(const QString& key)
{
    encoder(key).encodeNil();
}

KeyedEncodingContainer KeyedEncodingContainer::nestedContainer(const QString& key)
{
    return encoder(key).container();
}

UnkeyedEncodingContainer KeyedEncodingContainer::nestedUnkeyedContainer(const QString& key)
{
    return encoder(key).unkeyedContainer();
}

UnkeyedEncodingContainer::UnkeyedEncodingContainer(std::shared_ptr<detail::EncodingNode> node, CodingPath codingPath)
    : m_node(std::move(node)), m_codingPath(std::move(codingPath))
{
}

int UnkeyedEncodingContainer::count() const
{
    return int(m_node->elements.size());
}

Encoder UnkeyedEncodingContainer::encoder()
{
    // Taken before the element is added, so the index in the path equals the position the element
    // gets: 0 for the first.
    const int index = count();
    m_node->elements.push_back(std::make_shared<Node>());
    return Encoder(m_node->elements.back(), appending(m_codingPath, CodingKey::index(index)));
}

void UnkeyedEncodingContainer::encodeNil()
{
    // The encoder is a temporary, but the null it writes remains because the array's node owns the
    // new element.
    encoder().encodeNil();
}

KeyedEncodingContainer UnkeyedEncodingContainer::nestedContainer()
{
    return encoder().container();
}

UnkeyedEncodingContainer UnkeyedEncodingContainer::nestedUnkeyedContainer()
{
    return encoder().unkeyedContainer();
}

} // namespace Fundrel
