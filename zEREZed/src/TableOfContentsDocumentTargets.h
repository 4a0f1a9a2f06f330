#pragma once

#include <zEREZed/Book.h>

#include <QHash>
#include <QString>

// Where the entries of a table of contents lead: the manifest resources their links name.
namespace zEREZed::detail {

/// The resources the links of a table-of-contents document of `book` name. A link is
/// relative to that document (a navigation document in a folder of its own names its
/// chapters from there), percent-encoded as a URL, and outside input: one that is absolute,
/// carries a scheme or climbs out of the book leads nowhere.
class TableOfContentsTargets {
public:
    /// For the links of `document`, whose folder (its path decoded) they are relative to.
    TableOfContentsTargets(const ePUB::Book& book, const ePUB::Resource& document);

    /// The resource `path` (a link without its fragment) names; absent when it names no file
    /// of the manifest or is refused. A link that resolves inside the book but to no file is
    /// looked up once more as the manifest writes hrefs, with every "../" removed, as books
    /// whose links are written from the package's folder expect.
    ePUB::ResourcePtr resource(const QString& path) const;

private:
    const ePUB::Book& m_book;
    QString m_documentFolder;
    /// Every resource under its place in the book, decoded; the first item of a place wins.
    QHash<QString, ePUB::ResourcePtr> m_byPlace;
};

} // namespace zEREZed::detail
