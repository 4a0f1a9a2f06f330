/*
 * Parses XML bytes with pugixml and hands out elements as light views of the tree's nodes. Each
 * element is built from the shared document and a node pointer, and passes the same document on to
 * the elements it finds. An element without a node answers queries with empty or absent results,
 * so lookups can be chained without a check at each step. Both tree walks here are loops, and the
 * constructor refuses a tree that is too deep before a caller can reach it.
 */
#include <zEREZed/XMLDocument.h>

#include <pugixml.hpp>

#include <cstring>

namespace zEREZed {

QVariantMap XMLDocumentError::errorUserInfo() const {
    return {{Platform::NSLocalizedDescriptionKey, m_reason}};
}

namespace {

// A null pointer becomes pugixml's null node, whose name is an empty string; name() therefore
// needs no check of its own.
pugi::xml_node nodeOf(pugi::xml_node_struct* node) {
    return pugi::xml_node(node);
}

QString fromUtf8(const pugi::char_t* text) {
    return QString::fromUtf8(text);
}

// Whether `node` is an element that answers to `name`: by its name as written, or, for a name
// without a prefix, by its local name (a document may write its elements with a prefix of its
// own, "opf:item" or "ncx:navPoint", which names the same element).
bool answersTo(const pugi::xml_node& node, const QByteArray& name) {
    if (node.type() != pugi::node_element) {
        return false;
    }
    const char* written = node.name();
    if (std::strcmp(written, name.constData()) == 0) {
        return true;
    }
    // Written "ncx:navPoint" answers to "navPoint" through the part after the colon. Asked for as
    // "opf:navPoint" it does not match, since a name with a prefix has to match as a whole.
    const char* colon = std::strchr(written, ':');
    return colon && !name.contains(':') && std::strcmp(colon + 1, name.constData()) == 0;
}

// pugixml builds its tree without recursion; the deepest element is found here the same
// way, before any recursive walk of ours sees the tree.
int depthOf(const pugi::xml_node& top) {
    int deepest = 0;
    int depth = 0;
    pugi::xml_node node = top.first_child();
    while (node) {
        // Text nodes are walked but not counted: "<a><b>x</b></a>" gives 2, although the text lies
        // one level below b.
        if (node.type() == pugi::node_element) {
            deepest = std::max(deepest, depth + 1);
        }
        if (node.first_child()) {
            node = node.first_child();
            ++depth;
            continue;
        }
        // Climbs to the nearest ancestor that still has a sibling to visit, lowering the depth by
        // one for each level. Arriving at `top` means that the whole tree has been seen.
        while (node && !node.next_sibling() && node != top) {
            node = node.parent();
            --depth;
        }
        if (!node || node == top) {
            break;
        }
        node = node.next_sibling();
    }
    return deepest;
}

} // namespace

XMLDocument::XMLDocument(const QByteArray& bytes, Text text) : m_document(std::make_shared<pugi::xml_document>()) {
    // No parse_doctype: a DOCTYPE and its internal subset are skipped, never interpreted.
    const unsigned options = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_wconv_attribute | pugi::parse_eol |
                             (text == Text::trimmed ? pugi::parse_trim_pcdata : pugi::parse_ws_pcdata);
    // load_buffer parses a copy, so `bytes` need not outlive this call. In the trimmed form text
    // that is only white space leaves no node; the other form keeps it, so the space in "<b>a</b>
    // <i>b</i>" survives for wholeText().
    const pugi::xml_parse_result result =
        m_document->load_buffer(bytes.constData(), size_t(bytes.size()), options, pugi::encoding_auto);
    if (!result) {
        throw XMLDocumentError(QStringLiteral("%1 at offset %2")
                                   .arg(QString::fromUtf8(result.description()))
                                   .arg(result.offset));
    }
    if (depthOf(*m_document) > maximumDepth) {
        throw XMLDocumentError(QStringLiteral("Elements nested deeper than %1").arg(maximumDepth));
    }
}

XMLElement XMLDocument::root() const {
    return XMLElement(m_document, m_document->document_element().internal_object());
}

QString XMLElement::name() const {
    return fromUtf8(nodeOf(m_node).name());
}

QString XMLElement::localName() const {
    const QString qualified = name();
    // Without a colon indexOf gives -1, and mid(0) returns the whole name.
    return qualified.mid(qualified.indexOf(u':') + 1);
}

XMLElement XMLElement::child(const QString& name) const {
    if (!m_node) {
        return {};
    }
    const QByteArray utf8 = name.toUtf8();
    for (pugi::xml_node node : nodeOf(m_node).children()) {
        if (answersTo(node, utf8)) {
            return XMLElement(m_document, node.internal_object());
        }
    }
    return {};
}

std::optional<QList<XMLElement>> XMLElement::all() const {
    if (!m_node || !nodeOf(m_node).parent()) {
        return std::nullopt;
    }
    // The list includes this element itself. name() keeps a prefix, so "opf:item" gathers only
    // siblings written that way, while a plain "item" also gathers prefixed ones.
    return XMLElement(m_document, nodeOf(m_node).parent().internal_object()).children(name());
}

QList<XMLElement> XMLElement::children(const QString& name) const {
    QList<XMLElement> list;
    if (!m_node) {
        return list;
    }
    const QByteArray utf8 = name.toUtf8();
    for (pugi::xml_node node : nodeOf(m_node).children()) {
        if (answersTo(node, utf8)) {
            list.append(XMLElement(m_document, node.internal_object()));
        }
    }
    return list;
}

QList<XMLElement> XMLElement::children() const {
    QList<XMLElement> list;
    if (!m_node) {
        return list;
    }
    for (pugi::xml_node node : nodeOf(m_node).children()) {
        if (node.type() == pugi::node_element) {
            list.append(XMLElement(m_document, node.internal_object()));
        }
    }
    return list;
}

std::optional<QString> XMLElement::text() const {
    if (!m_node) {
        return std::nullopt;
    }
    // Reads the first text or CDATA directly under the element: "<p>a<b>c</b>d</p>" gives "a",
    // where wholeText() gives "acd". Empty text counts as absent.
    const pugi::xml_text text = nodeOf(m_node).text();
    if (!text || *text.get() == 0) {
        return std::nullopt;
    }
    return fromUtf8(text.get());
}

QString XMLElement::wholeText() const {
    QString whole;
    if (!m_node) {
        return whole;
    }
    // Depth first, in document order.
    const pugi::xml_node top = nodeOf(m_node);
    pugi::xml_node node = top.first_child();
    while (node) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
            whole += fromUtf8(node.value());
        }
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        // The test against `top` keeps the walk inside this element; without it the text of
        // following siblings would be added.
        while (node != top && !node.next_sibling()) {
            node = node.parent();
        }
        if (node == top) {
            break;
        }
        node = node.next_sibling();
    }
    return whole;
}

QMap<QString, QString> XMLElement::attributes() const {
    QMap<QString, QString> map;
    if (!m_node) {
        return map;
    }
    for (pugi::xml_attribute attribute : nodeOf(m_node).attributes()) {
        // For a repeated name the last value stays in the map, while attribute() returns the
        // first.
        map.insert(fromUtf8(attribute.name()), fromUtf8(attribute.value()));
    }
    return map;
}

std::optional<QString> XMLElement::attribute(const QString& name) const {
    if (!m_node) {
        return std::nullopt;
    }
    const QByteArray utf8 = name.toUtf8();
    pugi::xml_attribute found = nodeOf(m_node).attribute(utf8.constData());
    // An attribute written with an empty value is still found and gives an empty string, not an
    // absent one.
    if (!found) {
        return std::nullopt;
    }
    return fromUtf8(found.value());
}

} // namespace zEREZed
