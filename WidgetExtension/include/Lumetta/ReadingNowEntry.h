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

/// A timeline entry of the reading-now widget.
struct ReadingNowEntry {
    /// What an entry shows: one comic, several (two to four, in file order), or nothing.
    struct Configuration {
        enum class Kind { comic, multiple, empty };
        Kind kind = Kind::empty;
        std::vector<ComicWidgetInfo> comics;

        static Configuration comic(ComicWidgetInfo comic) { return {Kind::comic, {std::move(comic)}}; }
        static Configuration multiple(std::vector<ComicWidgetInfo> comics) { return {Kind::multiple, std::move(comics)}; }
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
