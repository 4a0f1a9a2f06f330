#pragma once

#include <Lumetta/WidgetOptions.h>

#include <WidgetShared/ComicWidgetInfo.h>

#include <QDateTime>

#include <vector>

namespace Lumetta {

using WidgetShared::ComicWidgetInfo;

/// The two sample comics of placeholders; made once per process. Their covers are file URLs
/// of the relative paths "samples/orla1" and "samples/orla2" in the current folder.
const ComicWidgetInfo& sample1Comic();
const ComicWidgetInfo& sample2Comic();

/// The most characters of a title the widget can show: 15 lines (the longest title) of the
/// widest family at the smallest title size (caption 2 shrunk to 0.8), none narrower than a
/// hair space (a tenth of the size). About 12,000.
qsizetype maxShownTitleLength();
/// `title` cut to `maxShownTitleLength()` characters, ending with an ellipsis where it was
/// cut, so that a hostile title costs the layout what an ordinary one does.
QString shownTitle(const QString& title);

/// A timeline entry of the reading-now widget.
struct ReadingNowEntry {
    /// What an entry shows: one comic, several (two to four, in file order), or nothing.
    struct Configuration {
        enum class Kind { comic, multiple, empty };
        Kind kind = Kind::empty;
        std::vector<ComicWidgetInfo> comics;

        /// The comics keep their titles no longer than the widget can show (`shownTitle`).
        static Configuration comic(ComicWidgetInfo comic);
        static Configuration multiple(std::vector<ComicWidgetInfo> comics);
        static Configuration empty() { return {}; }
        /// The comic of `comic`, the first of `multiple`; none for `empty` or an empty list.
        const ComicWidgetInfo* firstComic() const;
        /// "comic", "multiple(n)" or "empty".
        QString description() const;
    };

    QDateTime date;
    Configuration configuration;

    /// Entries of the sample comics, dated when first made (once per process).
    static const ReadingNowEntry& sample1();
    static const ReadingNowEntry& sample2();
};

/// An entry of the configurable widget: with the intent it was asked for.
struct ConfigurableEntry {
    QDateTime date;
    ReadingNowEntry::Configuration configuration;
    ReadingNowWidgetConfigurationIntent intent;
};

} // namespace Lumetta
