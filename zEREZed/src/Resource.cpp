/*
 * Loads the text or image behind a book resource's full path, and keeps a book's resources in a
 * collection keyed by href. In the collection m_byHref holds the entries, m_order the sequence in
 * which their hrefs first arrived, and m_replacedIds the ids lost when an href was added again.
 * Lookups other than by href scan in m_order sequence, so the earliest match wins.
 */
#include <zEREZed/Resource.h>

#include "BookFile.h"
#include "ImageDecoding.h"

#include <QStringDecoder>

namespace zEREZed::ePUB {

bool Resource::isNavResource() const {
    return properties && *properties == QStringLiteral("nav");
}

std::optional<QString> Resource::basePath() const {
    if (!href || href->isEmpty() || !fullHref) {
        return std::nullopt;
    }
    // "book/text/ch1.xhtml" gives "book/text"; a path without a slash gives an empty string, not
    // none.
    QStringList parts = fullHref->split(u'/');
    parts.removeLast();
    return parts.join(u'/');
}

std::optional<QString> Resource::htmlContentOnResourceActor() {
    // Only a successful decode is cached, so a failed read is tried again on the next call.
    if (m_htmlCache) {
        return m_htmlCache;
    }
    if (!fullHref) {
        return std::nullopt;
    }
    const auto bytes = detail::readBookFile(*fullHref, bookFolder);
    if (!bytes) {
        return std::nullopt;
    }
    // Stateless makes a multi-byte sequence cut off at the end of the data an error instead of a
    // state held for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(*bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    m_htmlCache = std::move(text);
    return m_htmlCache;
}

std::optional<Platform::Image> Resource::imageContentOnResourceActor() const {
    if (!fullHref) {
        return std::nullopt;
    }
    const auto bytes = detail::readBookFile(*fullHref, bookFolder);
    return bytes ? detail::decodeImage(*bytes) : std::nullopt;
}

void Resources::add(const ResourcePtr& resource) {
    if (!resource || !resource->href) {
        return;
    }
    // A replaced resource keeps its href's place in m_order. If "a.xhtml" had id "x" and is added
    // again with id "y", "x" is recorded, and findReplacingId("x") returns the new resource.
    const ResourcePtr replaced = m_byHref.value(*resource->href);
    if (!replaced) {
        m_order.append(*resource->href);
    } else if (replaced->id && replaced->id != resource->id) {
        m_replacedIds.insert(*replaced->id, *resource->href);
    }
    m_byHref.insert(*resource->href, resource);
}

ResourcePtr Resources::findReplacingId(const QString& id) const {
    const auto href = m_replacedIds.constFind(id);
    return href == m_replacedIds.cend() ? nullptr : m_byHref.value(*href);
}

ResourcePtr Resources::findByHref(const QString& href) const {
    return m_byHref.value(href);
}

template <typename Predicate>
ResourcePtr Resources::first(Predicate predicate) const {
    for (const QString& href : m_order) {
        // add puts an href into m_order only along with a non-null entry in m_byHref, which is why
        // the pointer is dereferenced without a check.
        const ResourcePtr& resource = m_byHref[href];
        if (predicate(*resource)) {
            return resource;
        }
    }
    return nullptr;
}

ResourcePtr Resources::findById(const std::optional<QString>& id) const {
    if (!id) {
        return nullptr;
    }
    return first([&](const Resource& r) { return r.id && *r.id == *id; });
}

ResourcePtr Resources::findByProperty(const QString& properties) const {
    return first([&](const Resource& r) { return r.properties && *r.properties == properties; });
}

ResourcePtr Resources::findByMediaType(const MediaType& mediaType) const {
    return first([&](const Resource& r) { return r.mediaType && *r.mediaType == mediaType; });
}

ResourcePtr Resources::findByDefaultExtension(const QString& extension) const {
    return first([&](const Resource& r) {
        return r.mediaType && r.mediaType->defaultExtension() == extension;
    });
}

QList<ResourcePtr> Resources::all() const {
    QList<ResourcePtr> list;
    list.reserve(m_order.size());
    for (const QString& href : m_order) {
        list.append(m_byHref[href]);
    }
    return list;
}

} // namespace zEREZed::ePUB
