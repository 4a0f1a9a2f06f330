#pragma once

#include <Lumetta/ReadingNowEntry.h>

#include <Platform/Views/View.h>

namespace Lumetta {

using Platform::Views::View;

/// The small widget: one comic (the first of several) in the classic or modern look from
/// version 18, the deprecated look below; the redacted classic sample when there is nothing.
struct ReadingNowWidgetSmall {
    ReadingNowEntry::Configuration configuration;
    WidgetStyle style = WidgetStyle::comicBook;
    bool showTitle = true;
    bool showProgress = true;
    WidgetBackground background = WidgetBackground::blurredCover;

    View body() const;
};

/// The medium widget: the modern view (one comic, or up to three cards that link to their
/// comics) or the classic one from version 18; below it a notice.
struct ReadingNowWidgetMedium {
    ReadingNowEntry::Configuration configuration;
    WidgetStyle style = WidgetStyle::comicBook;
    bool showTitle = true;
    bool showProgress = true;
    bool showMultiple = true;
    WidgetBackground background = WidgetBackground::blurredCover;

    View body() const;
};

/// The large widget: the modern view (one comic, or two to four linked cards) or the classic
/// one from version 18; the deprecated look below it.
struct ReadingNowWidgetLarge {
    ReadingNowEntry::Configuration configuration;
    WidgetStyle style = WidgetStyle::comicBook;
    bool showTitle = true;
    bool showProgress = true;
    bool showMultiple = true;
    WidgetBackground background = WidgetBackground::blurredCover;

    View body() const;
};

/// The lock-screen accessories: a progress ring around the logo (circular), or the brand
/// line, the comic's name and a thin bar (rectangular). From version 17 only.
struct ReadingNowWidgetLockScreen {
    ReadingNowEntry::Configuration configuration;
    /// Kept as given; titles are drawn in full (the line wraps instead).
    int maxChars = 20;

    View body() const;
};

} // namespace Lumetta
