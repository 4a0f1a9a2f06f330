#pragma once

#include <zEREZed/Metadata.h>
#include <zEREZed/Resource.h>
#include <zEREZed/Smil.h>
#include <zEREZed/Spine.h>

#include <QHash>
#include <QList>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

namespace zEREZed::ePUB {

enum class WritingMode { horizontalLR, horizontalRL, verticalLR, verticalRL };

/// "horizontal-lr", "horizontal-rl", "vertical-lr", "vertical-rl".
QString rawValue(WritingMode mode);
/// The mode of exactly that raw value.
std::optional<WritingMode> writingMode(const QString& rawValue);

/// One opened book. Created empty and filled once by the parser; its users only read it.
/// Shared by reference (`BookPtr`); no locks of its own.
class Book {
public:
    enum class LayoutMode { prePaginated, reflowable, unknown };

    /// "pre-paginated", "reflowable", "unknown".
    static QString rawValue(LayoutMode mode);
    /// The mode of exactly that raw value.
    static std::optional<LayoutMode> layoutMode(const QString& rawValue);

    Metadata metadata;
    Spine spine;
    std::shared_ptr<Smils> smils = std::make_shared<Smils>();
    std::optional<double> version;
    /// Image resources keyed by their relative href without leading or trailing "/".
    QHash<QString, ResourcePtr> images;
    ResourcePtr opfResource;
    ResourcePtr tocResource;
    std::optional<QString> uniqueIdentifier;
    ResourcePtr coverImage;
    std::optional<QString> name;
    Resources resources;
    QList<TOCReferencePtr> tableOfContents;
    /// Each top-level entry followed by its direct children.
    QList<TOCReferencePtr> flatTableOfContents;

    int numberOfSpineReferences() const { return static_cast<int>(spine.spineReferences.size()); }
    int numberOfImageReferences() const { return static_cast<int>(images.size()); }
    bool hasAudio() const { return !smils->smils.isEmpty(); }
    std::optional<QString> title() const;
    std::optional<QString> authorName() const;
    const QList<Metadata::Author>& authors() const { return metadata.creators; }
    const QList<Metadata::Identifier>& identifiers() const { return metadata.identifiers; }
    const QList<Metadata::Identifier>& sources() const { return metadata.sources; }
    /// From the meta named "primary-writing-mode"; `horizontalLR` otherwise.
    WritingMode primaryWritingMode() const;
    /// From the first meta of property "rendition:layout"; `unknown` otherwise.
    LayoutMode layoutMode() const;
    /// From the layout meta; without one, whether the spine (nav documents aside) holds the
    /// same resources as the top-level table of contents.
    bool isReflowable() const;
    /// The media-overlay file of a content resource.
    std::optional<SmilFile> smilFileForResource(const ResourcePtr& resource) const;
    /// The resource of the spine item at `index`; null outside the spine.
    ResourcePtr spineResource(int index) const;
    /// From the meta named "original-resolution" ("<width>x<height>"): two finite, positive
    /// numbers, else absent.
    std::optional<QSizeF> originalResolution() const;
};

using BookPtr = std::shared_ptr<Book>;

} // namespace zEREZed::ePUB
