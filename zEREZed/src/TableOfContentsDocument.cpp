#include "TableOfContentsDocument.h"

#include <cstdio>

namespace zEREZed::detail {

namespace {

bool isNCX(const ePUB::Book& book) {
    return book.tocResource && book.tocResource->mediaType &&
           *book.tocResource->mediaType == ePUB::MediaType::ncx();
}

QList<ePUB::TOCReferencePtr> readPoints(const QList<XMLElement>& points, const ePUB::Book& book,
                                        const TableOfContentsTargets& targets) {
    QList<ePUB::TOCReferencePtr> entries;
    for (const XMLElement& point : points) {
        if (ePUB::TOCReferencePtr entry = readNavPoint(point, book, targets)) {
            entries.append(entry);
        }
    }
    return entries;
}

QList<XMLElement> listItems(const XMLElement& nav) {
    return nav.child(QStringLiteral("ol")).children(QStringLiteral("li"));
}

// The alt texts of the images inside `element`, in document order.
QStringList imageAlts(const XMLElement& element) {
    QStringList alts;
    for (const XMLElement& child : element.children()) {
        if (child.name() == QStringLiteral("img")) {
            const QString alt = child.attribute(QStringLiteral("alt")).value_or(QString()).simplified();
            if (!alt.isEmpty()) {
                alts.append(alt);
            }
        }
        alts.append(imageAlts(child));
    }
    return alts;
}

// What a row shows for a label: its text as a page would show it, or its images' alt texts.
QString labelText(const XMLElement& label) {
    const QString text = label.wholeText().simplified();
    return text.isEmpty() ? imageAlts(label).join(u' ') : text;
}

} // namespace

void reportMissingTableOfContents() {
    std::printf("Cannot find Table of Contents.\n");
    std::fflush(stdout);
}

QList<ePUB::TOCReferencePtr> readTableOfContents(const QByteArray& bytes, const ePUB::Book& book) {
    std::optional<XMLDocument> document;
    try {
        // Text as written: a label split by markup keeps the spaces between its pieces.
        document.emplace(bytes, XMLDocument::Text::asWritten);
    } catch (const XMLDocumentError&) {
        reportMissingTableOfContents();
        return {};
    }
    const XMLElement root = document->root();
    const TableOfContentsTargets targets(book);
    if (isNCX(book)) {
        return readPoints(root.child(QStringLiteral("navMap")).children(QStringLiteral("navPoint")),
                          book, targets);
    }
    const XMLElement body = root.child(QStringLiteral("body"));
    QList<XMLElement> items = listItems(body.child(QStringLiteral("nav")));
    if (items.isEmpty()) {
        if (const auto nav = findNavTag(body)) {
            items = listItems(*nav);
        }
    }
    return readPoints(items, book, targets);
}

std::optional<XMLElement> findNavTag(const XMLElement& element) {
    for (const XMLElement& child : element.children()) {
        const XMLElement nav = child.child(QStringLiteral("nav"));
        if (!nav.isEmpty()) {
            return nav;
        }
        if (auto deeper = findNavTag(child)) {
            return deeper;
        }
    }
    return std::nullopt;
}

ePUB::TOCReferencePtr readNavPoint(const XMLElement& point, const ePUB::Book& book,
                                   const TableOfContentsTargets& targets) {
    const bool ncx = isNCX(book);
    QString title;
    std::optional<QString> target;
    if (ncx) {
        title = labelText(point.child(QStringLiteral("navLabel")).child(QStringLiteral("text")));
        target = point.child(QStringLiteral("content")).attribute(QStringLiteral("src"));
    } else {
        const XMLElement link = point.child(QStringLiteral("a"));
        title = labelText(link);
        target = link.attribute(QStringLiteral("href"));
    }
    if (!target) {
        return nullptr;
    }
    const QStringList pieces = target->split(u'#', Qt::SkipEmptyParts);
    // A target with no piece at all ("" or "#") points nowhere: the entry keeps its title.
    const QString path = pieces.value(0);
    const QString fragment = pieces.value(1);
    auto entry = std::make_shared<ePUB::TOCReference>(title, targets.resource(path), fragment);
    const QList<XMLElement> children =
        ncx ? point.children(QStringLiteral("navPoint"))
            : point.child(QStringLiteral("ol")).children(QStringLiteral("li"));
    entry->children = readPoints(children, book, targets);
    return entry;
}

} // namespace zEREZed::detail
