/*
 * Answers questions about a loaded book from its metadata, spine, contents and media overlays.
 * Enum values and their texts are tied together by the rawValue functions: the parsing functions
 * search through those, so each spelling is written once for both directions. The layout is read
 * from the metadata through one helper, and isReflowable falls back on comparing spine and
 * contents when that says nothing usable. What the book lacks or misspells comes back as an absent
 * value, a null resource or a default.
 */
#include <zEREZed/Book.h>

#include "CNumber.h"

#include <set>

namespace zEREZed::ePUB {

QString rawValue(WritingMode mode) {
    switch (mode) {
    case WritingMode::horizontalLR:
        return QStringLiteral("horizontal-lr");
    case WritingMode::horizontalRL:
        return QStringLiteral("horizontal-rl");
    case WritingMode::verticalLR:
        return QStringLiteral("vertical-lr");
    case WritingMode::verticalRL:
        return QStringLiteral("vertical-rl");
    }
    return {};
}

// The match is exact, case included. A new mode must be added to this list as well as to rawValue,
// or its text will not be recognised.
std::optional<WritingMode> writingMode(const QString& raw) {
    for (WritingMode mode : {WritingMode::horizontalLR, WritingMode::horizontalRL,
                             WritingMode::verticalLR, WritingMode::verticalRL}) {
        if (rawValue(mode) == raw) {
            return mode;
        }
    }
    return std::nullopt;
}

QString Book::rawValue(LayoutMode mode) {
    switch (mode) {
    case LayoutMode::prePaginated:
        return QStringLiteral("pre-paginated");
    case LayoutMode::reflowable:
        return QStringLiteral("reflowable");
    case LayoutMode::unknown:
        return QStringLiteral("unknown");
    }
    return {};
}

// The text "unknown" is itself a match, so it gives LayoutMode::unknown, while an unrecognised
// text gives nothing.
std::optional<Book::LayoutMode> Book::layoutMode(const QString& raw) {
    for (LayoutMode mode : {LayoutMode::prePaginated, LayoutMode::reflowable, LayoutMode::unknown}) {
        if (rawValue(mode) == raw) {
            return mode;
        }
    }
    return std::nullopt;
}

std::optional<QString> Book::title() const {
    if (metadata.titles.isEmpty()) {
        return std::nullopt;
    }
    return metadata.titles.first();
}

std::optional<QString> Book::authorName() const {
    if (metadata.creators.isEmpty()) {
        return std::nullopt;
    }
    return metadata.creators.first().name;
}

// A missing entry, one without content and an unrecognised mode all end in the horizontal
// left-to-right default.
WritingMode Book::primaryWritingMode() const {
    const auto meta = metadata.findMetaByName(QStringLiteral("primary-writing-mode"));
    if (meta && meta->content) {
        if (const auto mode = writingMode(*meta->content)) {
            return *mode;
        }
    }
    return WritingMode::horizontalLR;
}

namespace {

// The first entry with this property decides; later ones are not looked at.
std::optional<QString> layoutValue(const Metadata& metadata) {
    for (const Metadata::Meta& meta : metadata.metaAttributes) {
        if (meta.property && *meta.property == QStringLiteral("rendition:layout")) {
            return meta.value;
        }
    }
    return std::nullopt;
}

} // namespace

Book::LayoutMode Book::layoutMode() const {
    const auto value = layoutValue(metadata);
    if (!value) {
        return LayoutMode::unknown;
    }
    return layoutMode(*value).value_or(LayoutMode::unknown);
}

bool Book::isReflowable() const {
    const auto value = layoutValue(metadata);
    if (value == QStringLiteral("pre-paginated")) {
        return false;
    }
    if (value == QStringLiteral("reflowable")) {
        return true;
    }
    // With no usable layout declared, the book counts as reflowable when spine and contents name
    // the same resources, navigation aside. Sets of pointers make order and repeats irrelevant: a
    // spine of a, b, c against contents of a, b gives false, and two empty sets give true.
    std::set<const Resource*> spineSet;
    for (const Spine::Item& item : spine.spineReferences) {
        if (item.resource && !item.resource->isNavResource()) {
            spineSet.insert(item.resource.get());
        }
    }
    std::set<const Resource*> contentsSet;
    for (const TOCReferencePtr& entry : tableOfContents) {
        if (entry->resource && !entry->resource->isNavResource()) {
            contentsSet.insert(entry->resource.get());
        }
    }
    return spineSet == contentsSet;
}

// Goes from the resource to its overlay's id, from the id to the overlay resource, and from there
// to the parsed file with the same href.
std::optional<SmilFile> Book::smilFileForResource(const ResourcePtr& resource) const {
    if (!resource || !resource->mediaOverlay) {
        return std::nullopt;
    }
    const ResourcePtr overlay = resources.findById(resource->mediaOverlay);
    if (!overlay) {
        return std::nullopt;
    }
    for (const SmilFile& file : smils->smils) {
        if (file.resource && file.resource->href == overlay->href) {
            return file;
        }
    }
    return std::nullopt;
}

// Null stands for an index out of range, but an item in range may also hold no resource.
ResourcePtr Book::spineResource(int index) const {
    if (index < 0 || index >= spine.spineReferences.size()) {
        return nullptr;
    }
    return spine.spineReferences[index].resource;
}

std::optional<QSizeF> Book::originalResolution() const {
    const auto meta = metadata.findMetaByName(QStringLiteral("original-resolution"));
    if (!meta || !meta->content) {
        return std::nullopt;
    }
    // "1072x1448" gives 1072 by 1448. "1072x1448x2" has three parts and is refused, as is "1072 x
    // 1448", because parseCNumber accepts no spaces.
    const QStringList parts = meta->content->split(u'x');
    if (parts.size() != 2) {
        return std::nullopt;
    }
    const auto width = detail::parseCNumber(parts[0]);
    const auto height = detail::parseCNumber(parts[1]);
    if (!width || !height || *width <= 0 || *height <= 0) {
        return std::nullopt;
    }
    return QSizeF(*width, *height);
}

} // namespace zEREZed::ePUB
