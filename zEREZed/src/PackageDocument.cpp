/*
 * Reads a book's container and package document into the book model, in steps that depend on each
 * other's order. The container yields the package document's resource, which must be in
 * `book.opfResource` before the package is read, since its folder is the base for the manifest
 * hrefs. Reading the package fills resources, images, metadata, cover and table of contents, and
 * returns a context with the parsed root. The spine step needs that context and the filled
 * resources, so it comes last. Manifest items pointing outside the book are logged and left out,
 * while a bad package path or a missing table of contents throws.
 */
#include "PackageDocument.h"

#include "BookPath.h"
#include "CNumber.h"
#include "MediaOverlayDocument.h"

#include <zEREZed/ReaderError.h>

#include <QLoggingCategory>

namespace zEREZed::detail {

namespace {

Q_LOGGING_CATEGORY(parserLog, "zEREZed.Parser")

using ePUB::Metadata;
using ePUB::Resource;
using ePUB::ResourcePtr;

QString textOrEmpty(const XMLElement& element) {
    return element.text().value_or(QString());
}

// Serves both "dc:identifier" and "dc:source". Absent attributes and text stay absent here instead
// of turning into empty strings as `textOrEmpty` does.
Metadata::Identifier identifierFrom(const XMLElement& element) {
    return {element.attribute(QStringLiteral("id")), element.attribute(QStringLiteral("opf:scheme")),
            element.text()};
}

Metadata::Author authorFrom(const XMLElement& element) {
    return {textOrEmpty(element), element.attribute(QStringLiteral("opf:role")).value_or(QString()),
            element.attribute(QStringLiteral("opf:file-as")).value_or(QString())};
}

// The "cover" meta holds a manifest id, not a path: content "img1" selects the item whose id is
// "img1". When the meta is missing or its id matches nothing, the item with the "cover-image"
// property is used; null when there is none either.
ResourcePtr chooseCover(const ePUB::Book& book) {
    const auto meta = book.metadata.findMetaByName(QStringLiteral("cover"));
    if (meta && meta->content) {
        if (ResourcePtr cover = book.resources.findById(meta->content)) {
            return cover;
        }
    }
    return book.resources.findByProperty(QStringLiteral("cover-image"));
}

ResourcePtr findNCX(const ePUB::Book& book) {
    if (ResourcePtr ncx = book.resources.findByMediaType(ePUB::MediaType::ncx())) {
        return ncx;
    }
    return book.resources.findByDefaultExtension(ePUB::MediaType::ncx().defaultExtension());
}

ResourcePtr findNavigationDocument(const ePUB::Book& book) {
    if (ResourcePtr nav = book.resources.findByProperty(QStringLiteral("nav"))) {
        return nav;
    }
    // A navigation document may carry further properties ("nav scripted"); without this a
    // valid book would fail to open.
    for (const ResourcePtr& resource : book.resources.all()) {
        // The property list is compared word by word, so "scripted nav" matches while "navigation"
        // does not.
        if (resource->properties &&
            resource->properties->split(u' ', Qt::SkipEmptyParts).contains(QStringLiteral("nav"))) {
            return resource;
        }
    }
    return nullptr;
}

// One with an NCX chooses the NCX, even when a navigation document is listed first.
ResourcePtr chooseTableOfContents(const ePUB::Book& book) {
    if (ResourcePtr ncx = findNCX(book)) {
        return ncx;
    }
    return findNavigationDocument(book);
}

// Works on its own copy, and text made of slashes alone ends up empty.
QString trimmedSlashes(QString text) {
    while (text.startsWith(u'/')) {
        text.remove(0, 1);
    }
    while (text.endsWith(u'/')) {
        text.chop(1);
    }
    return text;
}

} // namespace

// When the chosen document is the NCX, this looks for the navigation document, otherwise for the
// NCX. The last comparison returns null when the search comes back to the chosen document itself,
// so a caller never reads the same one twice as an alternative.
ResourcePtr otherTableOfContentsDocument(const ePUB::Book& book) {
    const ResourcePtr ncx = findNCX(book);
    const ResourcePtr other = book.tocResource == ncx ? findNavigationDocument(book) : ncx;
    return other == book.tocResource ? nullptr : other;
}

ResourcePtr readContainer(const QByteArray& containerBytes) {
    const XMLDocument document(containerBytes);
    const auto fullPath = document.root()
                              .child(QStringLiteral("rootfiles"))
                              .child(QStringLiteral("rootfile"))
                              .attribute(QStringLiteral("full-path"));
    if (!fullPath) {
        throw ReaderError::fullPathEmpty();
    }
    const auto inBook = bookRelativePath(*fullPath);
    if (!inBook) {
        // A missing path and a refused one throw the same error; only this log entry tells them
        // apart.
        qCWarning(parserLog, "Refused package path outside the book: %s", qPrintable(*fullPath));
        throw ReaderError::fullPathEmpty();
    }
    auto resource = std::make_shared<Resource>();
    resource->href = *inBook;
    // The type is derived from the path alone, since the rootfile's own media type is not read.
    resource->mediaType = ePUB::MediaType::by(*inBook);
    return resource;
}

PackageContext readPackage(const QByteArray& packageBytes, ePUB::Book& book,
                           const QString& bookBasePath) {
    const XMLDocument document(packageBytes);
    PackageContext context;
    context.root = document.root();
    // This attribute holds the id of an identifier element, not the identifier itself, so it can
    // only be resolved once the metadata has been read below.
    const auto uniqueIdentifierId = context.root.attribute(QStringLiteral("unique-identifier"));
    if (const auto version = context.root.attribute(QStringLiteral("version"))) {
        book.version = parseCNumber(*version);
    }
    // `book.opfResource` must already be set, as it is dereferenced here. An href of
    // "OEBPS/content.opf" gives the folder "OEBPS".
    context.packageFolder = folderOf(book.opfResource->href.value_or(QString()));
    context.bookBasePath = bookBasePath;
    context.resourcesBasePath = joinPath(bookBasePath, context.packageFolder);

    // The manifest comes before the cover and table-of-contents choices because both search
    // `book.resources`, which this loop fills.
    for (const XMLElement& item :
         context.root.child(QStringLiteral("manifest")).children(QStringLiteral("item"))) {
        readManifestItem(item, context, book);
    }
    book.smils->basePath = context.resourcesBasePath;
    book.metadata = readMetadata(context.root.child(QStringLiteral("metadata")).children());
    if (uniqueIdentifierId) {
        // An id that matches no identifier leaves `book.uniqueIdentifier` as it was.
        if (const auto identifier = book.metadata.findIdentifierById(*uniqueIdentifierId)) {
            book.uniqueIdentifier = identifier->value;
        }
    }
    // Needs the metadata as well as the manifest, because the cover may be named by a meta entry.
    book.coverImage = chooseCover(book);
    book.tocResource = chooseTableOfContents(book);
    // Checked last, so the book already holds its version, resources, metadata and cover when this
    // throws; the caller gets no context then and cannot go on to the spine.
    if (!book.tocResource) {
        throw ReaderError::opfIsMissingTOC();
    }
    return context;
}

void readManifestItem(const XMLElement& item, const PackageContext& context, ePUB::Book& book) {
    const QMap<QString, QString> attributes = item.attributes();
    const auto href = item.attribute(QStringLiteral("href"));
    if (!href) {
        return;
    }
    // The href as written names the entry in the archive; its decoded form names the file
    // on disk. Both must stay inside the book.
    const auto relative = resolveInBook(context.packageFolder, *href);
    const auto decoded = removingPercentEncoding(*href);
    // An href whose decoding fails has no path on disk and is refused below. Checking the decoded
    // form matters because "%2e%2e/%2e%2e/x" looks like plain folder names as written, yet decodes
    // to "../../x", which climbs out of a book whose package folder is "OEBPS".
    const auto onDisk = decoded ? resolveInBook(context.packageFolder, *decoded) : std::nullopt;
    if (!relative || !onDisk) {
        qCWarning(parserLog, "Refused manifest href outside the book: %s", qPrintable(*href));
        return;
    }
    auto resource = std::make_shared<Resource>();
    resource->id = item.attribute(QStringLiteral("id"));
    resource->properties = item.attribute(QStringLiteral("properties"));
    resource->href = *href;
    resource->relativeHref = *relative;
    resource->fullHref = joinPath(context.bookBasePath, *onDisk);
    resource->bookFolder = context.bookBasePath;
    resource->mediaType = ePUB::MediaType::by(
        attributes.value(QStringLiteral("media-type")), std::optional<QString>(*href));
    resource->mediaOverlay = item.attribute(QStringLiteral("media-overlay"));
    book.resources.add(resource);
    if (ePUB::MediaType::imageTypes().contains(*resource->mediaType)) {
        // Keyed by the path inside the book without outer slashes, for example
        // "OEBPS/images/a.png", which is the form `pageImageKey` builds from a page's image
        // source.
        book.images.insert(trimmedSlashes(*resource->relativeHref), resource);
    }
}

// Elements are matched by their prefixed name and others are ignored. Repeated elements are
// collected in document order, except for the language, which is a single value.
Metadata readMetadata(const QList<XMLElement>& children) {
    Metadata metadata;
    for (const XMLElement& element : children) {
        const QString name = element.name();
        if (name == QStringLiteral("dc:title")) {
            metadata.titles.append(textOrEmpty(element));
        } else if (name == QStringLiteral("dc:identifier")) {
            metadata.identifiers.append(identifierFrom(element));
        } else if (name == QStringLiteral("dc:source")) {
            metadata.sources.append(identifierFrom(element));
        } else if (name == QStringLiteral("dc:language")) {
            const auto language = element.text();
            // An "en" entry never overwrites a language, so "fr" followed by "en" ends as "fr".
            // Among several other languages the last one wins.
            if (language && *language != QStringLiteral("en")) {
                metadata.language = *language;
            }
        } else if (name == QStringLiteral("dc:creator")) {
            metadata.creators.append(authorFrom(element));
        } else if (name == QStringLiteral("dc:contributor")) {
            metadata.contributors.append(authorFrom(element));
        } else if (name == QStringLiteral("dc:publisher")) {
            metadata.publishers.append(textOrEmpty(element));
        } else if (name == QStringLiteral("dc:description")) {
            metadata.descriptions.append(textOrEmpty(element));
        } else if (name == QStringLiteral("dc:subject")) {
            metadata.subjects.append(textOrEmpty(element));
        } else if (name == QStringLiteral("dc:rights")) {
            metadata.rights.append(textOrEmpty(element));
        } else if (name == QStringLiteral("dc:date")) {
            metadata.dates.append(
                {textOrEmpty(element),
                 element.attribute(QStringLiteral("opf:event")).value_or(QString())});
        } else if (name == QStringLiteral("meta")) {
            // The three tests below are independent, so one element can add several entries. A
            // meta with both a property and an id adds two: one carrying the id, then one carrying
            // what it refines. Code that counts or searches `metaAttributes` has to expect both.
            const auto metaName = element.attribute(QStringLiteral("name"));
            const auto property = element.attribute(QStringLiteral("property"));
            const auto id = element.attribute(QStringLiteral("id"));
            if (metaName) {
                Metadata::Meta meta;
                meta.name = metaName;
                meta.content = element.attribute(QStringLiteral("content"));
                metadata.metaAttributes.append(meta);
            }
            if (property && id) {
                Metadata::Meta meta;
                meta.id = id;
                meta.property = property;
                meta.value = element.text();
                metadata.metaAttributes.append(meta);
            }
            if (property) {
                Metadata::Meta meta;
                meta.property = property;
                meta.value = element.text();
                meta.refines = element.attribute(QStringLiteral("refines"));
                metadata.metaAttributes.append(meta);
            }
        }
    }
    return metadata;
}

ePUB::Spine readSpine(const QList<XMLElement>& children, const ePUB::Resources& resources) {
    // The first resource of each id in manifest order, as `findById` answers, found in one
    // pass: a scan of the manifest per itemref made a large book's spine quadratic.
    QHash<QString, ResourcePtr> byId;
    for (const ResourcePtr& resource : resources.all()) {
        // Inserting into a QHash replaces an existing value, so this test is what keeps the first
        // resource of a repeated id.
        if (resource->id && !byId.contains(*resource->id)) {
            byId.insert(*resource->id, resource);
        }
    }
    ePUB::Spine spine;
    for (const XMLElement& element : children) {
        const auto idref = element.attribute(QStringLiteral("idref"));
        if (!idref) {
            continue;
        }
        const auto linear = element.attribute(QStringLiteral("linear"));
        // Gives a null pointer for an unknown id, which leads to the fallback lookup.
        ResourcePtr resource = byId.value(*idref);
        if (!resource) {
            // A book that lists one file twice (as a page and as its navigation document)
            // keeps only the later item; the page is still that file.
            resource = resources.findReplacingId(*idref);
        }
        // An itemref without a resource is dropped, so positions in the result can differ from
        // those in the package: of three itemrefs with an unknown second one, the third gets index
        // 1.
        if (!resource) {
            continue;
        }
        // A missing "linear" counts as "yes"; other values, such as "no", mark the entry as
        // outside the linear reading order.
        spine.spineReferences.append({!linear || *linear == QStringLiteral("yes"), resource});
    }
    return spine;
}

// Call after `readPackage`, with the context it returned, because itemrefs resolve against the
// resources it added.
void readSpineInto(const PackageContext& context, ePUB::Book& book) {
    const XMLElement spineElement = context.root.child(QStringLiteral("spine"));
    book.spine = readSpine(spineElement.children(), book.resources);
    // Set after the assignment above, which replaces the whole spine and would discard a direction
    // stored earlier.
    if (const auto direction = spineElement.attribute(QStringLiteral("page-progression-direction"))) {
        book.spine.pageProgressionDirection = direction;
    }
}

// Goes one level deep: A with children B and D, where B has a child C, gives A, B, D. C is not
// listed itself but is still reachable through B.
QList<ePUB::TOCReferencePtr> flatten(const QList<ePUB::TOCReferencePtr>& tableOfContents) {
    QList<ePUB::TOCReferencePtr> flat;
    for (const ePUB::TOCReferencePtr& entry : tableOfContents) {
        flat.append(entry);
        flat.append(entry->children);
    }
    return flat;
}

} // namespace zEREZed::detail
