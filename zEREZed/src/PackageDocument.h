#pragma once

#include <zEREZed/Book.h>
#include <zEREZed/XMLDocument.h>

#include <QByteArray>
#include <QString>

// The synchronous reading of "META-INF/container.xml" and of the package document into a
// book. The parser fetches the bytes (through its decompressor) and calls these in order.
namespace zEREZed::detail {

/// The package document's resource from the container: its href is the first rootfile's
/// "full-path", normalised inside the book. Throws `XMLDocumentError` for a malformed
/// container and `ReaderError::fullPathEmpty` when the path is missing or leaves the book.
ePUB::ResourcePtr readContainer(const QByteArray& containerBytes);

/// The package document being read, with the folders its hrefs resolve against.
struct PackageContext {
    XMLElement root;
    /// Folder of the package document inside the book ("OEBPS", or empty).
    QString packageFolder;
    /// The book's folder on disk.
    QString bookBasePath;
    /// `bookBasePath` joined with `packageFolder`.
    QString resourcesBasePath;
};

/// The table-of-contents document of the other kind than `book.tocResource`: the navigation
/// document of a book whose NCX is chosen (the NCX of one whose navigation document is);
/// absent when the manifest lists none apart from the chosen one.
ePUB::ResourcePtr otherTableOfContentsDocument(const ePUB::Book& book);

/// Parses the package document and reads, into `book`, its version, manifest (reading the
/// media-overlay documents that are on disk), metadata, unique identifier, cover and
/// table-of-contents resource (the NCX, by media type, else by its extension; else the
/// navigation document, whose properties hold "nav"). Throws `XMLDocumentError` for a malformed document and
/// `ReaderError::opfIsMissingTOC` (after filling the rest) when no table of contents is
/// listed.
PackageContext readPackage(const QByteArray& packageBytes, ePUB::Book& book,
                           const QString& bookBasePath);

/// One manifest item. An item whose href is missing, absolute, has a scheme, or leaves the
/// book (also after percent decoding) is not added: it is a missing resource.
void readManifestItem(const XMLElement& item, const PackageContext& context, ePUB::Book& book);
ePUB::Metadata readMetadata(const QList<XMLElement>& children);
ePUB::Spine readSpine(const QList<XMLElement>& children, const ePUB::Resources& resources);

/// The spine of the package (and its page progression direction) into `book`.
void readSpineInto(const PackageContext& context, ePUB::Book& book);

/// Every top-level entry followed by its direct children.
QList<ePUB::TOCReferencePtr> flatten(const QList<ePUB::TOCReferencePtr>& tableOfContents);

} // namespace zEREZed::detail
