#pragma once

#include <Platform/Error.h>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

namespace pugi {
class xml_document;
class xml_node_struct;
} // namespace pugi

namespace zEREZed {

/// A book document that could not be read as XML: malformed, or nested deeper than
/// `XMLDocument::maximumDepth`.
class XMLDocumentError final : public Platform::Error {
public:
    explicit XMLDocumentError(QString reason) : m_reason(std::move(reason)) {}
    const QString& reason() const { return m_reason; }
    QString typeName() const override { return QStringLiteral("XMLDocumentError"); }
    QString moduleName() const override { return QStringLiteral("zEREZed"); }
    qint64 errorCode() const override { return 1; }
    QVariantMap errorUserInfo() const override;

private:
    QString m_reason;
};

/// One element of an `XMLDocument`, or the empty element that a missing child lookup gives
/// (no name, parent, children, text or attributes), so that chains of lookups over missing
/// elements end in empty answers. Keeps its document alive.
class XMLElement {
public:
    XMLElement() = default;

    bool isEmpty() const { return m_node == nullptr; }
    /// The qualified name as written ("dc:title").
    QString name() const;
    /// The name without its prefix ("title" for "dc:title").
    QString localName() const;
    /// The first child of that name, else the empty element. A name without a prefix also
    /// finds a child written with one ("item" finds "opf:item"); one with a prefix finds only
    /// children written so.
    XMLElement child(const QString& name) const;
    /// Every child of this element's parent with this element's name, in document order;
    /// absent when this element has no parent (a missing element).
    std::optional<QList<XMLElement>> all() const;
    /// Every child named `name` as `child` finds it, in document order.
    QList<XMLElement> children(const QString& name) const;
    QList<XMLElement> children() const;
    /// The element's own text, trimmed; absent when it has none.
    std::optional<QString> text() const;
    /// The text of the element and of everything inside it, in document order, as the
    /// document was read (see `XMLDocument::Text`); empty when there is none.
    QString wholeText() const;
    QMap<QString, QString> attributes() const;
    std::optional<QString> attribute(const QString& name) const;

private:
    friend class XMLDocument;
    XMLElement(std::shared_ptr<const pugi::xml_document> document, pugi::xml_node_struct* node)
        : m_document(std::move(document)), m_node(node) {}

    std::shared_ptr<const pugi::xml_document> m_document;
    pugi::xml_node_struct* m_node = nullptr;
};

/// A parsed XML document. Parsing reads no DTD and resolves no entity beyond the five
/// predefined ones and character references, so nothing expands; names are taken as
/// written (no namespace processing); text is trimmed unless asked to be kept as written.
class XMLDocument {
public:
    /// How the text between elements is kept: each run trimmed (runs of white space alone
    /// dropped), or as written, so that text split by markup ("Part <em>One</em>") reads
    /// back with its spaces.
    enum class Text { trimmed, asWritten };

    /// Elements nested deeper than this make the document fail: the book's trees are walked
    /// recursively.
    static constexpr int maximumDepth = 256;

    /// Throws `XMLDocumentError` for malformed or too deeply nested input.
    explicit XMLDocument(const QByteArray& bytes, Text text = Text::trimmed);

    /// The first top-level element; the empty element when there is none.
    XMLElement root() const;

private:
    std::shared_ptr<pugi::xml_document> m_document;
};

} // namespace zEREZed
