#pragma once

#include <zEREZed/MediaType.h>

#include <Platform/Image.h>

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace zEREZed::ePUB {

/// One manifest item of a book. A reference object (shared, compared by identity); filled
/// by the parser, then only read, apart from the text cache of `getHTMLContent`.
class Resource {
public:
    std::optional<QString> id;
    /// The item's properties attribute as written.
    std::optional<QString> properties;
    std::optional<MediaType> mediaType;
    /// Id of the manifest item of this resource's media-overlay document.
    std::optional<QString> mediaOverlay;
    /// The href as written in the manifest.
    std::optional<QString> href;
    /// The path of the file from the book's root (package folder joined with the href).
    std::optional<QString> relativeHref;
    /// The path of the extracted file on disk, percent escapes removed.
    std::optional<QString> fullHref;
    /// The book's folder on disk: `fullHref` is read only when it lies inside it, symbolic
    /// links resolved. Set by the parser.
    std::optional<QString> bookFolder;

    /// True when `properties` is exactly "nav".
    bool isNavResource() const;
    /// The folder of `fullHref`; absent when `href` is absent or empty.
    std::optional<QString> basePath() const;

    /// The file's UTF-8 text, read once and then cached; absent when it cannot be read.
    /// Must run on the resource actor (see EPUBResource.h), which serialises the cache.
    std::optional<QString> htmlContentOnResourceActor();
    /// The file decoded as an image; absent when it cannot be read or is no image. Not
    /// cached. Runs on the resource actor.
    std::optional<Platform::Image> imageContentOnResourceActor() const;

private:
    std::optional<QString> m_htmlCache;
};

using ResourcePtr = std::shared_ptr<Resource>;

/// The manifest: resources keyed by their href. Scans visit resources in manifest order,
/// so that "the first match" is well defined.
class Resources {
public:
    bool isEmpty() const { return m_byHref.isEmpty(); }
    int count() const { return static_cast<int>(m_byHref.size()); }
    /// Stores under the href, replacing an earlier resource of that href; a resource without
    /// an href is not stored.
    void add(const ResourcePtr& resource);
    /// Exact key lookup; the key is not normalised.
    ResourcePtr findByHref(const QString& href) const;
    ResourcePtr findById(const std::optional<QString>& id) const;
    bool containsById(const std::optional<QString>& id) const { return findById(id) != nullptr; }
    /// The first resource whose properties equal `properties` as a whole.
    ResourcePtr findByProperty(const QString& properties) const;
    ResourcePtr findByMediaType(const MediaType& mediaType) const;
    /// The first resource whose media type's default extension is `extension`.
    ResourcePtr findByDefaultExtension(const QString& extension) const;
    /// Every resource, in manifest order (a replaced href keeps its first place).
    QList<ResourcePtr> all() const;
    /// For the id of an item that a later item of the same href replaced: the resource now
    /// stored under that href. Absent for any other id.
    ResourcePtr findReplacingId(const QString& id) const;
    const QHash<QString, ResourcePtr>& resources() const { return m_byHref; }

private:
    template <typename Predicate>
    ResourcePtr first(Predicate predicate) const;

    QHash<QString, ResourcePtr> m_byHref;
    QStringList m_order;
    /// Id of a replaced item → its href.
    QHash<QString, QString> m_replacedIds;
};

} // namespace zEREZed::ePUB
