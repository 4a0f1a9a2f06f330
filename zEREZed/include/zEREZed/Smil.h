#pragma once

#include <zEREZed/Resource.h>
#include <zEREZed/Spine.h>

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace zEREZed::ePUB {

/// One element of a media-overlay (SMIL) document, copied as written.
class SmilElement {
public:
    SmilElement(QString name, std::optional<QMap<QString, QString>> attributes)
        : name(std::move(name)), attributes(std::move(attributes)) {}

    QString name;
    std::optional<QMap<QString, QString>> attributes;
    QList<std::shared_ptr<SmilElement>> children;

    /// The attribute's value (exact name), else `defaultValue`.
    std::optional<QString> getAttribute(const QString& attribute,
                                        const std::optional<QString>& defaultValue = {}) const;
};

using SmilElementPtr = std::shared_ptr<SmilElement>;

/// One media-overlay document of a book: its manifest resource and its body's elements.
struct SmilFile {
    ResourcePtr resource;
    QList<SmilElementPtr> data;

    /// The first "par" (depth first through non-empty "seq") whose text source contains
    /// `fragment`, or the first "par" when the fragment is absent.
    static SmilElementPtr findParallelElement(const QList<SmilElementPtr>& elements,
                                              const std::optional<QString>& fragment);
    /// The sibling that follows the matching "par" in its own list; absent when the match
    /// ends its list.
    static SmilElementPtr findNextParallelElement(const QList<SmilElementPtr>& elements,
                                                  const std::optional<QString>& fragment);

    /// The clips of `elements` in reading order: every "par" whose first "text" child has a
    /// source, depth first through "seq". Clips without one cannot be located and are left out.
    static QList<SmilElementPtr> clips(const QList<SmilElementPtr>& elements);

    /// The page of `spine` whose file the text source of `clip` names, resolved against this
    /// document's folder; null when it names none. A model built without book paths (no
    /// `relativeHref`) compares the source with the pages' hrefs.
    ResourcePtr pageOf(const SmilElement& clip, const QList<Spine::Item>& spine) const;
    /// Whether the text source of `clip` names the file of `page`.
    bool names(const SmilElement& clip, const Resource& page) const;
    /// The fragment id of a clip's text source; empty without one.
    static QString fragmentOf(const SmilElement& clip);
    /// The fragment ids of `page` that this document's clips read, in their reading order.
    QStringList fragmentsOn(const Resource& page) const;

    /// The path on disk of a `src` attribute of this document (relative to the document's
    /// folder, fragment removed); absent when it is absolute, has a scheme or leaves the
    /// book's folder `bookBasePath`.
    std::optional<QString> resolvedSourcePath(const QString& src,
                                              const QString& bookBasePath) const;
};

/// The media-overlay documents of a book, keyed by their manifest href.
class Smils {
public:
    std::optional<QString> basePath;
    QHash<QString, SmilFile> smils;
};

} // namespace zEREZed::ePUB
