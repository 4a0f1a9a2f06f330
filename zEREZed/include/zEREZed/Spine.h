#pragma once

#include <zEREZed/Resource.h>

#include <QList>
#include <QString>

#include <optional>

namespace zEREZed::ePUB {

/// The reading order of a book.
class Spine {
public:
    /// One spine item (an itemref naming a manifest resource).
    struct Item {
        bool linear = true;
        ResourcePtr resource;
    };

    /// The page-progression-direction attribute as written.
    std::optional<QString> pageProgressionDirection;
    QList<Item> spineReferences;
};

/// One entry of the table of contents, with its nested entries.
class TOCReference {
public:
    TOCReference(std::optional<QString> title, ResourcePtr resource,
                 std::optional<QString> fragmentID,
                 QList<std::shared_ptr<TOCReference>> children = {})
        : children(std::move(children)),
          title(std::move(title)),
          resource(std::move(resource)),
          fragmentID(std::move(fragmentID)) {}

    QList<std::shared_ptr<TOCReference>> children;
    std::optional<QString> title;
    ResourcePtr resource;
    std::optional<QString> fragmentID;
};

using TOCReferencePtr = std::shared_ptr<TOCReference>;

} // namespace zEREZed::ePUB
