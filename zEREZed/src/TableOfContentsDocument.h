#pragma once

#include "TableOfContentsDocumentTargets.h"

#include <zEREZed/Book.h>
#include <zEREZed/XMLDocument.h>

#include <QByteArray>

#include <optional>

// Reading the table of contents, from an NCX document or an EPUB 3 navigation document.
namespace zEREZed::detail {

/// Prints "Cannot find Table of Contents." (the book then opens without one).
void reportMissingTableOfContents();

/// The entries of `bytes`, the table-of-contents document `document` of `book`: NCX form
/// when the document's media type is the NCX type, navigation-document form otherwise.
/// Elements are known by their local names, whatever prefix a document writes them with.
/// Never throws: an unparseable document prints the line and gives no entries.
QList<ePUB::TOCReferencePtr> readTableOfContents(const QByteArray& bytes, const ePUB::Book& book,
                                                 const ePUB::Resource& document);

/// A "nav" child of a child (or deeper descendant) of `element`, depth first.
std::optional<XMLElement> findNavTag(const XMLElement& element);

/// One NCX navPoint (`ncx`) or navigation-document li, with its nested entries; absent, with
/// them, when it has no target. Its title is the whole text of its label (the NCX text, or the
/// link with everything inside it), white space collapsed as a page shows it; a link with no
/// text is named by the alt texts of its images. The link is split at every "#", empty pieces
/// dropped: its resource is the one `targets` finds for the first piece, its fragment the
/// second with percent escapes decoded.
ePUB::TOCReferencePtr readNavPoint(const XMLElement& point, bool ncx, const TableOfContentsTargets& targets);

} // namespace zEREZed::detail
