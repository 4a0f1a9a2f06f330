#include "TableOfContentsDocument.h"

#include <cstdio>

namespace zEREZed::detail {

namespace {

bool isNCX(const ePUB::Book& book) {
    return book.tocResource && book.tocResource->mediaType &&
           *book.tocResource->mediaType == ePUB::MediaType::ncx();
}

QList<ePUB::TOCReferencePtr> readPoints(const QList<XMLElement>& points, const ePUB::Book& book) {
    QList<ePUB::TOCReferencePtr> entries;
    for (const XMLElement& point : points) {
        if (ePUB::TOCReferencePtr entry = readNavPoint(point, book)) {
            entries.append(entry);
        }
    }
    return entries;
}

QList<XMLElement> listItems(const XMLElement& nav) {
    return nav.child(QStringLiteral("ol")).children(QStringLiteral("li"));
}

} // namespace

void reportMissingTableOfContents() {
    std::printf("Cannot find Table of Contents.\n");
    std::fflush(stdout);
}

QList<ePUB::TOCReferencePtr> readTableOfContents(const QByteArray& bytes, const ePUB::Book& book) {
    std::optional<XMLDocument> document;
    try {
        document.emplace(bytes);
    } catch (const XMLDocumentError&) {
        reportMissingTableOfContents();
        return {};
    }
    const XMLElement root = document->root();
    if (isNCX(book)) {
        return readPoints(root.child(QStringLiteral("navMap")).children(QStringLiteral("navPoint")),
                          book);
    }
    const XMLElement body = root.child(QStringLiteral("body"));
    QList<XMLElement> items = listItems(body.child(QStringLiteral("nav")));
    if (items.isEmpty()) {
        if (const auto nav = findNavTag(body)) {
            items = listItems(*nav);
        }
    }
    return readPoints(items, book);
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

ePUB::TOCReferencePtr readNavPoint(const XMLElement& point, const ePUB::Book& book) {
    const bool ncx = isNCX(book);
    QString title;
    std::optional<QString> target;
    if (ncx) {
        title = point.child(QStringLiteral("navLabel")).child(QStringLiteral("text")).text().value_or(QString());
        target = point.child(QStringLiteral("content")).attribute(QStringLiteral("src"));
    } else {
        const XMLElement link = point.child(QStringLiteral("a"));
        title = link.text().value_or(QString());
        target = link.attribute(QStringLiteral("href"));
    }
    if (!target) {
        return nullptr;
    }
    const QStringList pieces = target->split(u'#', Qt::SkipEmptyParts);
    // A target with no piece at all ("" or "#") points nowhere: the entry keeps its title.
    const QString path = pieces.value(0);
    const QString fragment = pieces.value(1);
    ePUB::ResourcePtr resource;
    if (!path.isEmpty() && !book.resources.isEmpty()) {
        resource = book.resources.findByHref(QString(path).remove(QStringLiteral("../")));
    }
    auto entry = std::make_shared<ePUB::TOCReference>(title, resource, fragment);
    const QList<XMLElement> children =
        ncx ? point.children(QStringLiteral("navPoint"))
            : point.child(QStringLiteral("ol")).children(QStringLiteral("li"));
    entry->children = readPoints(children, book);
    return entry;
}

} // namespace zEREZed::detail
