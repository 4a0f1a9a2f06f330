#pragma once

#include <zEREZed/DisplayEnums.h>

#include <Platform/Concurrency/Async.h>

#include <QColor>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

// What the reader object asks of the objects that show a book: the page view, the reader
// screen and its paging view, and the audio player. Those screens implement these
// interfaces; the reader reaches them through weak links and calls them on the main thread.
namespace zEREZed {

class EPUBReader;
class Highlight;

/// One action of an action sheet: its title, its style and what choosing it runs (nothing
/// for a cancel action).
struct ReaderSheetAction {
    enum class Style { normal, cancel };
    QString title;
    Style style = Style::normal;
    std::function<void()> handler;
};

/// An action sheet with no title and no message, its actions in order; where it shows as a
/// pop-over it points at `sourceRect` of the reader's current page cell.
struct ReaderActionSheet {
    QList<ReaderSheetAction> actions;
    QRectF sourceRect;
};

/// Shows a dictionary's definition of a term, tinted with the reader's tint colour.
class ReaderDictionaryPresenter {
public:
    virtual ~ReaderDictionaryPresenter() = default;
    virtual void showDefinition(const QString& term, const QColor& tintColor) = 0;
};

/// The web view of a page: the reader reads its scroll view's content offset.
class ReaderWebView {
public:
    virtual ~ReaderWebView() = default;
    virtual QPointF contentOffset() const = 0;
    /// The size of the scroll view's content; empty when unknown.
    virtual QSizeF contentSize() const { return {}; }
    /// Moves the scroll view's content offset.
    virtual void setContentOffset(QPointF offset, bool animated) {
        (void)offset;
        (void)animated;
    }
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
    /// Marks the media-overlay fragment `fragmentId` as the one being read.
    virtual Platform::Async<void> audioMarkID(QString fragmentId) {
        (void)fragmentId;
        co_return;
    }
    /// Whether the page has loaded its document and marked its sentences: before that it has
    /// no sentence to give, which says nothing about its end.
    virtual bool isReadyToReadAloud() const { return true; }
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
    /// Runs the page script removeHighlightById; its reply, none without a page or when the
    /// script fails.
    virtual Platform::Async<std::optional<QString>> removeHighlightById(QString highlightId) {
        (void)highlightId;
        co_return std::nullopt;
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
    // What the reading surface passes on to the scrubber and asks of it; by default nothing
    // happens and the answers are 0.
    /// A drag or scroll of the collection view or of a page's scroll view, with that scroll
    /// view's content offset.
    virtual void scrollViewWillBeginDragging(QPointF contentOffset) { (void)contentOffset; }
    virtual void scrollViewDidScroll(QPointF contentOffset) { (void)contentOffset; }
    virtual void scrollViewDidEndScrollingAnimation() {}
    virtual void resetScrollDelta() {}
    /// The current page's position and how far it can scroll, along the content axis.
    virtual double scrollPosition() const { return 0; }
    virtual double scrollableHeight() const { return 0; }
    /// The slider (a view of the reading surface) and its value, 0…1.
    virtual QWidget* slider() const { return nullptr; }
    virtual void setSliderValue(double value) { (void)value; }
    /// The frame of the slider in the reading surface.
    virtual void setFrame(QRectF frame) { (void)frame; }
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
    /// The height of one screen page (0 before the screen is laid out).
    virtual double pageHeight() const { return 0; }
    /// Moves to page `page` (1-based) and then to the anchor `fragment` inside it.
    virtual Platform::Async<void> changePageWithFragment(int page, QString fragment, bool animated) {
        (void)page;
        (void)fragment;
        (void)animated;
        co_return;
    }
    /// The reader this screen shows (its configuration also decides whether a tap hides the
    /// bars); null when unknown, and a page view then goes by its own reader.
    virtual std::shared_ptr<EPUBReader> reader() const { return nullptr; }
    /// Whether the reader's bars (its navigation bar) are hidden; none without a navigation
    /// controller.
    virtual std::optional<bool> barsHidden() const { return std::nullopt; }
    /// With `shouldHideNavigationOnTap`: shows hidden bars, hides shown ones; else nothing.
    virtual void toggleBars() {}
    /// Presents the quote-card composer for `text`.
    virtual void presentQuoteShare(const QString& text) { (void)text; }
    /// Shares `text` as an HTML and a plain-text quote through the share sheet, anchored at
    /// `rect`.
    virtual void shareHighlight(const QString& text, QRectF rect) {
        (void)text;
        (void)rect;
    }
    /// Presents the note editor for a highlight, as a form sheet in a navigation controller,
    /// with this screen's reader: for a highlight just made, or (`isEditHighlight`) one the
    /// page already shows, whose note is edited.
    virtual void presentHighlightNote(std::shared_ptr<Highlight> highlight, bool isEditHighlight) {
        (void)highlight;
        (void)isEditHighlight;
    }
    /// Presents an action sheet, animated.
    virtual void presentActionSheet(ReaderActionSheet sheet) { (void)sheet; }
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
    /// The fragment id of the media-overlay clip being read on the page `href`; none when the
    /// reading is elsewhere, or is not of a media overlay.
    virtual std::optional<QString> fragmentReadOn(const QString& href) const {
        (void)href;
        return std::nullopt;
    }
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
