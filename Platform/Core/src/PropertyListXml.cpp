/*
 * Reads an XML property list into a map of Qt values. pugixml builds the document tree, then two
 * mutually recursive functions turn dictionaries and other values into `QVariant`s, passing the
 * nesting depth along. One malformed dictionary makes the whole parse fail, whereas an element of
 * unknown kind does not.
 */
#include "PropertyListXml.h"

#include <pugixml.hpp>

#include <cstring>

namespace Platform::detail {

namespace {

// Bounds the recursion, so deeply nested input is refused instead of exhausting the stack. The
// root dictionary has depth 0; a value at depth 33 fails.
constexpr int kMaximumDepth = 32;

QString textOf(const pugi::xml_node& node) {
    return QString::fromUtf8(node.child_value());
}

std::optional<QVariant> valueOf(const pugi::xml_node& node, int depth);

std::optional<QVariantMap> dictionaryOf(const pugi::xml_node& node, int depth) {
    if (depth > kMaximumDepth) {
        return std::nullopt;
    }
    QVariantMap map;
    QString key;
    bool haveKey = false;
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        if (std::strcmp(child.name(), "key") == 0) {
            key = textOf(child);
            haveKey = true;
            continue;
        }
        // A value needs a key before it. Of two keys in a row the later counts, and a key at the
        // end without a value is dropped.
        if (!haveKey) {
            return std::nullopt;
        }
        auto value = valueOf(child, depth + 1);
        if (!value) {
            return std::nullopt;
        }
        // A skipped element still uses up its key, so the next value can't be stored under it. A
        // repeated key takes the value stored last.
        if (value->isValid()) {
            map.insert(key, *value);
        }
        haveKey = false;
    }
    return map;
}

// An invalid QVariant stands for an element kind that is skipped.
std::optional<QVariant> valueOf(const pugi::xml_node& node, int depth) {
    if (depth > kMaximumDepth) {
        return std::nullopt;
    }
    const char* name = node.name();
    if (std::strcmp(name, "dict") == 0) {
        auto map = dictionaryOf(node, depth);
        return map ? std::optional<QVariant>(*map) : std::nullopt;
    }
    if (std::strcmp(name, "array") == 0) {
        QVariantList list;
        for (const pugi::xml_node& child : node.children()) {
            if (child.type() != pugi::node_element) {
                continue;
            }
            auto value = valueOf(child, depth + 1);
            if (!value) {
                return std::nullopt;
            }
            // A skipped kind stays in the list as an invalid value, which keeps later positions.
            list.append(*value);
        }
        return QVariant(list);
    }
    if (std::strcmp(name, "string") == 0) {
        return QVariant(textOf(node));
    }
    if (std::strcmp(name, "integer") == 0) {
        // Text that isn't a number gives 0, not a failure.
        return QVariant(textOf(node).trimmed().toLongLong());
    }
    if (std::strcmp(name, "real") == 0) {
        return QVariant(textOf(node).trimmed().toDouble());
    }
    if (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0) {
        return QVariant(std::strcmp(name, "true") == 0);
    }
    return QVariant();
}

} // namespace

std::optional<QVariantMap> parsePropertyListXml(const QByteArray& data, QString* error) {
    pugi::xml_document document;
    // Default options: DOCTYPE is skipped, only the predefined and numeric entities exist.
    const pugi::xml_parse_result parsed =
        document.load_buffer(data.constData(), size_t(data.size()), pugi::parse_default, pugi::encoding_auto);
    if (!parsed) {
        if (error) {
            *error = QStringLiteral("%1 at byte %2").arg(QString::fromUtf8(parsed.description())).arg(parsed.offset);
        }
        return std::nullopt;
    }
    const pugi::xml_node root = document.child("plist").child("dict");
    if (!root) {
        if (error) {
            *error = QStringLiteral("the property list has no dictionary at its root");
        }
        return std::nullopt;
    }
    auto map = dictionaryOf(root, 0);
    if (!map && error) {
        *error = QStringLiteral("malformed or too deeply nested dictionary");
    }
    return map;
}

} // namespace Platform::detail
