#include "TableOfContentsDocument.h"

#include "BookPath.h"

#include <cstdio>

namespace zEREZed::detail {

namespace {

bool isNCX(const ePUB::Resource& document) {
    return document.mediaType && *document.mediaType == ePUB::MediaType::ncx();
}

QList<XMLElement> listItems(const XMLElement& nav) {
    return nav.child(QStringLiteral("ol")).children(QStringLiteral("li"));
}

QList<ePUB::TOCReferencePtr> readPoints(const QList<XMLElement>& points, bool ncx,
                                        const TableOfContentsTargets& targets) {
    QList<ePUB::TOCReferencePtr> entries;
    for (const XMLElement& point : points) {
        if (ePUB::TOCReferencePtr entry = readNavPoint(point, ncx, targets)) {
            entries.append(entry);
        }
    }
    return entries;
}

// The alt texts of the images inside `element`, in document order.
QStringList imageAlts(const XMLElement& element) {
    QStringList alts;
    for (const XMLElement& child : element.children()) {
        if (child.localName() == QStringLiteral("img")) {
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

QList<ePUB::TOCReferencePtr> readTableOfContents(const QByteArray& bytes, const ePUB::Book& book,
                                                 const ePUB::Resource& document) {
    std::optional<XMLDocument> parsed;
    try {
        // Text as written: a label split by markup keeps the spaces between its pieces.
        parsed.emplace(bytes, XMLDocument::Text::asWritten);
    } catch (const XMLDocumentError&) {
        reportMissingTableOfContents();
        return {};
    }
    const XMLElement root = parsed->root();
    const TableOfContentsTargets targets(book, document);
    if (isNCX(document)) {
        return readPoints(root.child(QStringLiteral("navMap")).children(QStringLiteral("navPoint")), true,
                          targets);
    }
    const XMLElement body = root.child(QStringLiteral("body"));
    QList<XMLElement> items = listItems(body.child(QStringLiteral("nav")));
    if (items.isEmpty()) {
        if (const auto nav = findNavTag(body)) {
            items = listItems(*nav);
        }
    }
    return readPoints(items, false, targets);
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

ePUB::TOCReferencePtr readNavPoint(const XMLElement& point, bool ncx, const TableOfContentsTargets& targets) {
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
    // A target with no piece at all ("" or "#") points nowhere: the entry keeps its title. The
    // fragment, like the path, is written as in a URL: it names the element whose id it is
    // once its escapes are decoded ("%E7%AB%A0" is the element "章").
    const QString path = pieces.value(0);
    const QString written = pieces.value(1);
    const QString fragment = removingPercentEncoding(written).value_or(written);
    auto entry = std::make_shared<ePUB::TOCReference>(title, targets.resource(path), fragment);
    const QList<XMLElement> children = ncx ? point.children(QStringLiteral("navPoint")) : listItems(point);
    entry->children = readPoints(children, ncx, targets);
    return entry;
}

} // namespace zEREZed::detail
