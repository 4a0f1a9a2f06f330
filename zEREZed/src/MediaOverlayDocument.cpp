/*
 * Turns the body of a SMIL document into a tree of elements and files it in the book under the
 * resource's href, reporting on standard output when the document is missing or cannot be parsed.
 */
#include "MediaOverlayDocument.h"

#include "BookFile.h"

#include <zEREZed/XMLDocument.h>


#include <cstdio>

namespace zEREZed::detail {

namespace {

ePUB::SmilElementPtr convert(const XMLElement& element) {
    auto converted = std::make_shared<ePUB::SmilElement>(element.name(), element.attributes());
    for (const XMLElement& child : element.children()) {
        converted->children.append(convert(child));
    }
    return converted;
}

void reportUnreadable(const ePUB::Resource& resource) {
    std::printf("Cannot read .smil file: %s\n", qPrintable(resource.href.value_or(QString())));
    std::fflush(stdout);
}

} // namespace

void readMediaOverlay(const ePUB::ResourcePtr& resource, const std::optional<QByteArray>& bytes, ePUB::Book& book) {
    if (!bytes) {
        reportUnreadable(*resource);
        return;
    }
    // Built in full before the book is touched, so a parse error leaves no partial entry. The body
    // element itself is not kept, only its children.
    QList<ePUB::SmilElementPtr> data;
    try {
        const XMLDocument document(*bytes);
        for (const XMLElement& child : document.root().child(QStringLiteral("body")).children()) {
            data.append(convert(child));
        }
    } catch (const XMLDocumentError&) {
        reportUnreadable(*resource);
        return;
    }
    // The resource must have an href here, as it is the key.
    book.smils->smils.insert(*resource->href, ePUB::SmilFile{resource, data});
}

} // namespace zEREZed::detail
