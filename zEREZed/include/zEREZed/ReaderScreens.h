#pragma once

#include <zEREZed/DisplayEnums.h>

#include <Platform/Concurrency/Async.h>

#include <QColor>
#include <QPointF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// What the reader object asks of the objects that show a book: the page view, the reader
// screen and its paging view, and the audio player. Those screens implement these
// interfaces; the reader reaches them through weak links and calls them on the main thread.
namespace zEREZed {

class EPUBReader;

/// The web view of a page: the reader reads its scroll view's content offset.
class ReaderWebView {
public:
    virtual ~ReaderWebView() = default;
    virtual QPointF contentOffset() const = 0;
};

/// Renders one spine resource in a web view.
class ReaderPageView {
public:
    virtual ~ReaderPageView() = default;
    /// The web view, held weakly by the page view; null when there is none.
    virtual std::shared_ptr<ReaderWebView> webView() const = 0;
    /// Main actor: runs the page script nightMode(true|false).
    virtual Platform::Async<void> setNightMode(bool enabled) = 0;
    /// Runs the page script setFontName with a family class ("andada", "lato", …).
    virtual Platform::Async<void> setFontName(QString name) = 0;
    /// Runs the page script setFontSize with a size class ("textSizeOne", …).
    virtual Platform::Async<void> setFontSize(QString name) = 0;
    /// Runs the page script playAudio(), which answers through the page's play-audio link.
    virtual Platform::Async<void> playAudio() { co_return; }
    /// The next sentence of the page, marked with `playbackActiveClass`; none at the end.
    virtual Platform::Async<std::optional<QString>> getSentenceWith(QString playbackActiveClass) {
        (void)playbackActiveClass;
        co_return std::nullopt;
    }
    /// Gives the page's media-overlay marks the style class ("mediaOverlayStyle0", …).
    virtual Platform::Async<void> setMediaOverlayStyle(QString className) {
        (void)className;
        co_return;
    }
};

class ReaderPageCell {
public:
    virtual ~ReaderPageCell() = default;
    /// The cell's page view, made on first use and kept.
    virtual std::shared_ptr<ReaderPageView> pageView() = 0;
    /// Starts the page's sentences from the first again.
    virtual Platform::Async<void> resetCurrentSentenceIndex() { co_return; }
    /// Takes the highlight just made off the page (the page script removeThisHighlight()).
    virtual Platform::Async<void> removeThisHighlight() { co_return; }
};

class ReaderPageIndicatorView {
public:
    virtual ~ReaderPageIndicatorView() = default;
    virtual void reloadColors() = 0;
};

class ReaderScrollScrubber {
public:
    virtual ~ReaderScrollScrubber() = default;
    virtual void reloadColors() = 0;
};

/// The direction of the current scroll of the reader's pages (the scroll scrubber's).
enum class ScrollScrubberDirection { none = 0, right = 1, left = 2, up = 3, down = 4 };

/// The paging view of the reader screen.
class ReaderContentViewController {
public:
    virtual ~ReaderContentViewController() = default;
    virtual std::shared_ptr<ReaderPageCell> currentPage() const = 0;
    /// 1-based number of the page on screen.
    virtual int currentPageNumber() const = 0;
    virtual std::shared_ptr<ReaderPageIndicatorView> pageIndicatorView() const = 0;
    virtual std::shared_ptr<ReaderScrollScrubber> scrollScrubber() const = 0;
    virtual bool hasCollectionView() const = 0;
    /// The page collection's background; absent clears it.
    virtual void setCollectionViewBackgroundColor(std::optional<QColor> color) = 0;
    /// Re-styles the navigation bar from the stored night mode and the configuration.
    virtual void configureNavBar() = 0;
    /// Makes `changes` as one view animation of `duration` seconds and resumes when it has
    /// completed, finished or not. A screen on the UI layer answers with
    /// `zEREZed::animateChanges` (zEREZedUI); without views the changes are made at once.
    virtual Platform::Async<void> animate(double duration, std::function<void()> changes) {
        (void)duration;
        changes();
        co_return;
    }
    /// Shows or hides the bars, with or without the page indicator.
    virtual void updateBarsStatus(bool hidden, bool shouldShowIndicator) {
        (void)hidden;
        (void)shouldShowIndicator;
    }
    /// Stores the direction in the configuration, re-lays out the pages, keeps the page.
    virtual void setScrollDirection(ScrollDirection direction) = 0;
    /// Moves to the first spine item whose href is `href` (page views follow book links).
    virtual Platform::Async<void> changePageWith(QString href, bool animated) {
        (void)href;
        (void)animated;
        co_return;
    }
    /// Moves to the chapter `href` and marks the media-overlay fragment `audioMarkID` there.
    virtual Platform::Async<void> changePageWithAudioMarkID(QString href, QString audioMarkID) {
        (void)href;
        (void)audioMarkID;
        co_return;
    }
    /// Whether the page shown is the book's last.
    virtual bool isLastPage() const { return false; }
    /// Moves to the previous or next page (chapter).
    virtual Platform::Async<void> changePageToPrevious() { co_return; }
    virtual Platform::Async<void> changePageToNext() { co_return; }
    /// The href of the table-of-contents resource of the page shown; none when none matches.
    virtual std::optional<QString> currentChapterHref() const { return std::nullopt; }
    /// The direction of the pages' current scroll, and whether the user is dragging them.
    virtual ScrollScrubberDirection pageScrollDirection() const { return ScrollScrubberDirection::none; }
    virtual bool isScrolling() const { return false; }
};

/// The root of the reader screen. Holds its reader strongly.
class ReaderContainerViewController {
public:
    virtual ~ReaderContainerViewController() = default;
    virtual std::shared_ptr<EPUBReader> reader() const = 0;
    /// Null until the screen has made it.
    virtual std::shared_ptr<ReaderContentViewController> centerViewController() const = 0;
};

class ReaderAudioPlayer {
public:
    virtual ~ReaderAudioPlayer() = default;
    /// Stops reading aloud, at once when `immediate`, else at the end of the word.
    virtual void stop(bool immediate) = 0;
    /// Plays the media overlay of chapter `href` from the fragment `fragmentId` (page views ask
    /// for it when a page sends a play-audio message).
    virtual void playAudio(const QString& href, const QString& fragmentId) {
        (void)href;
        (void)fragmentId;
    }
    /// Whether it plays (a media overlay or reading aloud).
    virtual bool playing() const { return false; }
    /// One reading-aloud step: the next sentence of the current page. Main actor.
    virtual Platform::Async<void> readCurrentSentence() { co_return; }
    // What the player menu and the remote commands drive; each returns at once.
    /// The rate of index 0 to 3 (½, 1, 1½, 2 times).
    virtual void setRate(qint64 index) { (void)index; }
    virtual void pause() {}
    /// Starts reading where the page is.
    virtual void play() {}
    virtual void playPrevChapter() {}
    virtual void playNextChapter() {}
};

/// The page class names of the font families and sizes.
QString pageClassName(ReaderFont font);
QString pageClassName(ReaderFontSize size);
/// The family or size of exactly that page class name; none for any other text.
std::optional<ReaderFont> readerFontFromName(const QString& fontName);
std::optional<ReaderFontSize> readerFontSizeFromName(const QString& className);

} // namespace zEREZed
