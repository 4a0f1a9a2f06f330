#include <zEREZed/Smil.h>

#include "BookPath.h"

namespace zEREZed::ePUB {

std::optional<QString> SmilElement::getAttribute(const QString& attribute,
                                                 const std::optional<QString>& defaultValue) const {
    if (attributes) {
        const auto it = attributes->constFind(attribute);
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

} // namespace

SmilElementPtr SmilFile::findParallelElement(const QList<SmilElementPtr>& elements,
                                             const std::optional<QString>& fragment) {
    for (const SmilElementPtr& element : elements) {
        if (element->name == par) {
            if (parMatches(*element, fragment)) {
                return element;
            }
        } else if (element->name == seq && !element->children.isEmpty()) {
            if (SmilElementPtr found = findParallelElement(element->children, fragment)) {
                return found;
            }
        }
    }
    return nullptr;
}

SmilElementPtr SmilFile::findNextParallelElement(const QList<SmilElementPtr>& elements,
                                                 const std::optional<QString>& fragment) {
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
    if (!resource || !resource->relativeHref) {
        return std::nullopt;
    }
    const QString path = src.section(u'#', 0, 0);
    const auto decoded = detail::removingPercentEncoding(path);
    if (!decoded) {
        return std::nullopt;
    }
    const auto inBook = detail::resolveInBook(detail::folderOf(*resource->relativeHref), *decoded);
    if (!inBook) {
        return std::nullopt;
    }
    return detail::joinPath(bookBasePath, *inBook);
}

} // namespace zEREZed::ePUB
