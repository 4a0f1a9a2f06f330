/*
 * Resolves the links of a contents document to manifest resources. The constructor indexes
 * resources by their decoded place in the book; a lookup then decodes a link, joins it to the
 * contents document's folder and reads that index, with the manifest's own hrefs as a second try.
 */
#include "TableOfContentsDocumentTargets.h"

#include "BookPath.h"

#include <QLoggingCategory>

namespace zEREZed::detail {

namespace {

Q_LOGGING_CATEGORY(contentsTargetsLog, "zEREZed.Parser")

} // namespace

TableOfContentsTargets::TableOfContentsTargets(const ePUB::Book& book, const ePUB::Resource& document) : m_book(book) {
    // Links resolve against the document's folder as a file name ("目次" rather than its
    // escaped form in the manifest), as the places below are.
    if (document.relativeHref) {
        m_documentFolder = folderOf(archiveNames(*document.relativeHref).constFirst());
    }
    for (const ePUB::ResourcePtr& resource : book.resources.all()) {
        const auto decoded = resource->relativeHref ? removingPercentEncoding(*resource->relativeHref) : std::nullopt;
        const auto place = decoded ? bookRelativePath(*decoded) : std::nullopt;
        // QHash::insert replaces an existing value, so without the contains check the last
        // resource of a place would win.
        if (place && !m_byPlace.contains(*place)) {
            m_byPlace.insert(*place, resource);
        }
    }
}

ePUB::ResourcePtr TableOfContentsTargets::resource(const QString& path) const {
    if (path.isEmpty() || m_book.resources.isEmpty()) {
        return nullptr;
    }
    const auto decoded = removingPercentEncoding(path);
    const auto place = decoded ? resolveInBook(m_documentFolder, *decoded) : std::nullopt;
    if (!place) {
        qCWarning(contentsTargetsLog, "Refused contents link outside the book: %s", qPrintable(path));
        return nullptr;
    }
    if (const ePUB::ResourcePtr found = m_byPlace.value(*place)) {
        return found;
    }
    // The link "../Text/a.xhtml" is asked for as "Text/a.xhtml". It keeps its percent escapes
    // here, because this lookup compares with hrefs as written.
    return m_book.resources.findByHref(QString(path).remove(QStringLiteral("../")));
}

} // namespace zEREZed::detail
