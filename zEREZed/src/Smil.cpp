/*
 * Walks a tree of SMIL elements, where "seq" elements nest and "par" elements are the clips, and
 * ties clips to book pages and text fragments. clips flattens the tree, and pageOf and fragmentsOn
 * test single clips against pages through names, while the two parallel-element searches descend
 * the tree themselves. Source paths are resolved from the folder of resource, the entry of this
 * document; without it names is false and resolvedSourcePath gives none.
 */
#include <zEREZed/Smil.h>

#include "BookPath.h"

namespace zEREZed::ePUB {

std::optional<QString> SmilElement::getAttribute(const QString& attribute,
                                                 const std::optional<QString>& defaultValue) const {
    if (attributes) {
        const auto it = attributes->constFind(attribute);
        // An attribute that is present but empty returns its empty value; the default is for
        // absent ones.
        if (it != attributes->cend()) {
            return it.value();
        }
    }
    return defaultValue;
}

namespace {

const QString par = QStringLiteral("par");
const QString seq = QStringLiteral("seq");

// A "par" matches when its first "text" child has no source to compare, or a source that
// contains the fragment. A "par" without any "text" child never matches a fragment.
bool parMatches(const SmilElement& element, const std::optional<QString>& fragment) {
    // Without a fragment even a "par" that has no "text" child matches.
    if (!fragment) {
        return true;
    }
    for (const SmilElementPtr& child : element.children) {
        if (child->name == QStringLiteral("text")) {
            if (!child->attributes || child->attributes->isEmpty()) {
                return true;
            }
            const auto src = child->attributes->constFind(QStringLiteral("src"));
            return src == child->attributes->cend() || src.value().contains(*fragment);
        }
    }
    return false;
}

// The source of the first "text" child of a "par"; none for anything else.
std::optional<QString> textSourceOf(const SmilElement& element) {
    if (element.name != par) {
        return std::nullopt;
    }
    for (const SmilElementPtr& child : element.children) {
        if (child && child->name == QStringLiteral("text")) {
            return child->getAttribute(QStringLiteral("src"));
        }
    }
    return std::nullopt;
}

// Going depth first keeps document order: a "seq" of clip a, a nested "seq" with clip b, and clip
// c gives a, b, c. A "par" whose first "text" child has no src is left out, and elements with
// other names are not entered.
void collectClips(const QList<SmilElementPtr>& elements, QList<SmilElementPtr>& clips) {
    for (const SmilElementPtr& element : elements) {
        if (!element) {
            continue;
        }
        if (element->name == seq) {
            collectClips(element->children, clips);
        } else if (textSourceOf(*element)) {
            clips.append(element);
        }
    }
}

} // namespace

QList<SmilElementPtr> SmilFile::clips(const QList<SmilElementPtr>& elements) {
    QList<SmilElementPtr> found;
    collectClips(elements, found);
    return found;
}

QString SmilFile::fragmentOf(const SmilElement& clip) {
    const QString source = textSourceOf(clip).value_or(QString());
    // "ch1.xhtml#p3" gives "p3"; a source without "#" gives an empty string, which fragmentsOn
    // skips.
    const qsizetype hash = source.indexOf(u'#');
    return hash < 0 ? QString() : source.mid(hash + 1);
}

bool SmilFile::names(const SmilElement& clip, const Resource& page) const {
    const std::optional<QString> source = textSourceOf(clip);
    if (!source || !resource) {
        return false;
    }
    // The fragment is cut off before decoding, so an escaped "#" stays in the path:
    // "a%23b.xhtml#p1" becomes "a#b.xhtml".
    const QString path = source->section(u'#', 0, 0);
    const std::optional<QString> decoded = detail::removingPercentEncoding(path);
    // A source that is only a fragment, such as "#p3", has an empty path and names no page.
    if (path.isEmpty() || !decoded) {
        return false;
    }
    // When both relative paths are known this comparison is final, and the href comparisons below
    // are not tried even if it fails.
    if (resource->relativeHref && page.relativeHref) {
        // Both are known from the book's root: the source is relative to this document.
        const std::optional<QString> named = detail::resolveInBook(detail::folderOf(*resource->relativeHref), *decoded);
        // The page's path is decoded as well, so "a%20b.xhtml" and "a b.xhtml" compare equal.
        const std::optional<QString> pagePath = detail::removingPercentEncoding(*page.relativeHref);
        return named && pagePath && *named == *pagePath;
    }
    if (!page.href) {
        return false;
    }
    if (resource->href) {
        const std::optional<QString> named = detail::resolveInBook(detail::folderOf(*resource->href), *decoded);
        if (named && *named == *page.href) {
            return true;
        }
    }
    // The last attempt ignores this document's folder and accepts a source spelled just like the
    // page's href, either as written or once decoded.
    return path == *page.href || *decoded == *page.href;
}

ResourcePtr SmilFile::pageOf(const SmilElement& clip, const QList<Spine::Item>& spine) const {
    for (const Spine::Item& item : spine) {
        // If several spine items would fit, the first in spine order is returned; items without a
        // resource are passed over.
        if (item.resource && names(clip, *item.resource)) {
            return item.resource;
        }
    }
    return nullptr;
}

QStringList SmilFile::fragmentsOn(const Resource& page) const {
    QStringList fragments;
    for (const SmilElementPtr& clip : clips(data)) {
        const QString fragment = fragmentOf(*clip);
        // Each fragment is listed once, at its first appearance: clips on p1, p2 and p1 again give
        // p1, p2.
        if (!fragment.isEmpty() && names(*clip, page) && !fragments.contains(fragment)) {
            fragments.append(fragment);
        }
    }
    return fragments;
}

SmilElementPtr SmilFile::findParallelElement(const QList<SmilElementPtr>& elements,
                                             const std::optional<QString>& fragment) {
    for (const SmilElementPtr& element : elements) {
        if (element->name == par) {
            if (parMatches(*element, fragment)) {
                return element;
            }
        } else if (element->name == seq && !element->children.isEmpty()) {
            // A nested "seq" is searched completely before its later siblings, so the result is
            // the first match in document order.
            if (SmilElementPtr found = findParallelElement(element->children, fragment)) {
                return found;
            }
        }
    }
    return nullptr;
}

SmilElementPtr SmilFile::findNextParallelElement(const QList<SmilElementPtr>& elements,
                                                 const std::optional<QString>& fragment) {
    // The flag covers this list alone, as each recursive call has its own. With clips p1 and p2
    // and the fragment "p1", the first pass sets it and the second returns p2.
    bool previousMatched = false;
    for (const SmilElementPtr& element : elements) {
        if (previousMatched) {
            return element;
        }
        if (element->name == par) {
            previousMatched = parMatches(*element, fragment);
        } else if (element->name == seq && !element->children.isEmpty()) {
            if (SmilElementPtr found = findNextParallelElement(element->children, fragment)) {
                return found;
            }
            previousMatched = false;
        } else {
            previousMatched = false;
        }
    }
    return nullptr;
}

std::optional<QString> SmilFile::resolvedSourcePath(const QString& src,
                                                    const QString& bookBasePath) const {
    // The book-relative path is required here; unlike names, this method does not fall back to
    // href.
    if (!resource || !resource->relativeHref) {
        return std::nullopt;
    }
    const QString path = src.section(u'#', 0, 0);
    const auto decoded = detail::removingPercentEncoding(path);
    if (!decoded) {
        return std::nullopt;
    }
    const auto inBook = detail::resolveInBook(detail::folderOf(*resource->relativeHref), *decoded);
    // The base path is joined only after the source has resolved within the book, so an unresolved
    // source yields none, not a partial path.
    if (!inBook) {
        return std::nullopt;
    }
    return detail::joinPath(bookBasePath, *inBook);
}

} // namespace zEREZed::ePUB
