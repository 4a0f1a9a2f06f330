#pragma once

#include <zEREZed/DelegatedTask.h>
#include <zEREZed/EPUBReader.h>
#include <zEREZed/NavigationDecision.h>
#include <zEREZed/PageWebView.h>
#include <zEREZed/Resource.h>

#include <Platform/Concurrency/Published.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/Error.h>
#include <Platform/NotificationCenter.h>

#include <functional>
#include <memory>
#include <optional>

#include <QPointF>

namespace zEREZed {

class ReaderContentViewController;
class EPUBPageView;

/// Told about the page's loads; every member is optional (the defaults do nothing). Held
/// weakly; called on the main thread.
class EPUBReaderPageViewDelegate {
public:
    virtual ~EPUBReaderPageViewDelegate() = default;
    virtual void pageWillLoad(EPUBPageView&) {}
    virtual void pageDidLoad(EPUBPageView&) {}
    /// The page was tapped once.
    virtual void pageTap(EPUBPageView&) {}
    /// Who presents dictionary definitions; none presents nothing.
    virtual std::shared_ptr<ReaderDictionaryPresenter> viewControllerForPresentingUIReferenceLibrary() {
        return nullptr;
    }
    /// A replacement for the page document, or none to keep it.
    virtual std::optional<QString> htmlContentForPage(EPUBPageView&, const QString&) { return std::nullopt; }
};

/// The errors of the page view.
class PageViewError final : public Platform::Error {
public:
    enum class Case { cannotLoadHTML, pageNotReady, renderDifFail };
    static PageViewError cannotLoadHTML(QString path) { return {Case::cannotLoadHTML, std::move(path)}; }
    static PageViewError pageNotReady() { return {Case::pageNotReady, {}}; }
    static PageViewError renderDifFail() { return {Case::renderDifFail, {}}; }

    Case errorCase() const { return m_case; }
    const QString& path() const { return m_path; }
    QString typeName() const override { return QStringLiteral("PageView.Error"); }
    QString moduleName() const override { return QStringLiteral("zEREZed"); }
    qint64 errorCode() const override { return static_cast<qint64>(m_case); }

private:
    PageViewError(Case errorCase, QString path) : m_case(errorCase), m_path(std::move(path)) {}
    Case m_case;
    QString m_path;
};

/// Lays out one spine resource in a web view (`EPUBReader.PageView`): reads the resource's
/// HTML, builds the page document, loads it into a new web view per attempt, waits for the
/// finished load behind a delegated task with the configured time-out, retries the
/// configured number of times, fades the page in and tells its delegate; `status` publishes
/// the load state. An attempt that times out (a page whose script never yields answers
/// nothing) is given up with its web view, whose page ends (`PageWebView::endPage`); so is a
/// page, loaded or not, whose web view finds it has stopped answering: the page has failed,
/// and is loaded again only when asked (`setup`). A web view replaced by the next attempt or
/// setup ends its page too, whatever task still holds it. Made with `make` and shared;
/// everything runs on the main actor.
class EPUBPageView : public ReaderPageView,
                     public EPUBReaderWebViewDelegate,
                     public std::enable_shared_from_this<EPUBPageView> {
public:
    enum class Status { idle, loading, loaded, failed };
    /// Makes the web view of each load attempt.
    using WebViewFactory = std::function<std::shared_ptr<PageWebView>(const std::shared_ptr<EPUBReader>&)>;

    static std::shared_ptr<EPUBPageView> make(WebViewFactory factory);

    /// One load and what follows it; fails only with `PageViewError::cannotLoadHTML`. Owners
    /// read `status` afterwards: a setup that ends normally may have left the page failed.
    Platform::Async<void> setup(ePUB::ResourcePtr resource, int pageNumber, std::shared_ptr<EPUBReader> reader);
    /// Idle, no page number and no reader; the render wait dropped; the page emptied.
    Platform::Async<void> clear();
    /// Stops the web view's loading; idle; the render wait dropped (a waiting setup ends at
    /// its time-out).
    void stopLoading();
    /// The web view's snapshot; `PageViewError::pageNotReady` without a web view.
    Platform::Async<Platform::Image> takeSnapshot(QRectF rect, std::optional<double> width);
    /// The handling of a finished load of `webView` (reported by the web view).
    void webViewDidFinish(std::shared_ptr<PageWebView> webView);
    /// A load of `webView` that failed: when it is the current web view, the page has failed,
    /// and so has the render wait; the failure of any other web view (one an attempt gave up,
    /// another page's) changes nothing.
    void webViewDidFail(std::shared_ptr<PageWebView> webView, const PageViewError& error);
    /// The page of `webView` has answered none of the scripts waiting on it for the
    /// configuration's `asyncRenderingTimeoutInterval` (a script of the book's own that never
    /// yields holds it): when it is the current web view, the page is given up as a load that
    /// timed out is (failed, its web view's page ended and taken away), loaded or not; a web
    /// view the page no longer keeps (which some task still holds) has its page ended, and
    /// changes nothing else.
    void webViewStoppedAnswering(std::shared_ptr<PageWebView> webView);

    // The view's frame and layout. Every change of frame to another rectangle, and every
    // layout pass, loads the page again (and so handles another finished load).
    QRectF frame() const { return m_frame; }
    void setFrame(QRectF frame);
    void layoutSubviews();
    /// Shows a loaded page that comes back into a view tree.
    void didMoveToSuperview(bool hasSuperview);

    /// Sizes the night-mode backdrop from the page's height (night mode) or hides it, in a
    /// task (returned); nothing without a web view or a reader. The "needRefreshPageMode"
    /// notification runs it too.
    Platform::Task<void> refreshPageMode();

    // Taps and the edit menu.
    /// A single tap on the page: tells the delegate, then brings hidden bars back after 0.4
    /// seconds (unless text is selected, a menu shows, or a highlight message came before) or
    /// hides shown ones. A tap at `at` (the page's own coordinates) that follows a link or
    /// works a control of the page is that control's: the bars stay as they are. A page that
    /// has not said within a second what the tap is (a script of its own holds it) is taken
    /// as one without a link or a selection there: hidden bars come at once. In a task
    /// (returned).
    Platform::Task<void> handleTapGesture(std::optional<QPointF> at = std::nullopt);
    /// The page view's own answer to the menu check (its view performs none of the menu's
    /// actions: false); meanwhile a task brings the web view's flags up to date for the next
    /// time the menu shows: `isOneWord` from the selection.
    bool canPerformAction(const QString& selector);
    /// Whether the tap recognizer on the reader web view recognizes together with another
    /// one: yes except with a long press, which first hides a shown menu.
    bool shouldRecognizeSimultaneously(bool recognizerOnReaderWebView, bool otherIsLongPress);
    bool shouldShowBar() const { return m_shouldShowBar; }
    bool menuIsVisible() const { return m_menuIsVisible; }
    std::shared_ptr<ReaderDictionaryPresenter> viewControllerForPresentingUIReferenceLibrary() override;

    Platform::Published<Status> status{Status::idle};
    std::optional<int> pageNumber() const { return m_pageNumber; }
    std::shared_ptr<EPUBReader> reader() const { return m_reader; }
    /// The resolution the book was made for (its book's `originalResolution`); none without a
    /// reader or a book.
    std::optional<QSizeF> originalResolution() const;
    std::shared_ptr<PageWebView> pageWebView() const { return m_webView.lock(); }
    void setDelegate(const std::shared_ptr<EPUBReaderPageViewDelegate>& delegate) { m_delegate = delegate; }

    // The page-script calls. Each takes the web view as it is when it starts and gives its
    // default without one; script errors give the default too, except for
    // `performJavaScript` and `runJavascript`, which pass them on.
    Platform::Async<std::optional<QString>> performJavaScript(QString script);
    Platform::Async<void> runJavascript(QString script);
    /// The anchor's offset in the page; 0 without a reader, web view or readable reply.
    Platform::Async<double> getAnchorOffset(QString anchorId);
    /// Marks the media-overlay fragment with the book's playback-active class.
    Platform::Async<void> audioMarkID(QString fragmentId) override;
    Platform::Async<std::optional<QString>> getSentenceWith(QString playbackActiveClass) override;
    bool isReadyToReadAloud() const override { return m_readyToReadAloud; }
    Platform::Async<std::optional<qint64>> getReadingTime();
    Platform::Async<void> setMediaOverlayStyle(QString className) override;
    Platform::Async<std::optional<QString>> removeHighlightById(QString highlightId);
    Platform::Async<void> playAudio() override;
    Platform::Async<void> removeThisHighlight();
    Platform::Async<void> resetCurrentSentenceIndex();
    Platform::Async<std::optional<QString>> getBodyText();

    // Scrolling. Nothing happens without a reader or a web view.
    /// To (offset, 0) when the scroll direction is horizontal, else to (0, offset).
    void scrollPageToOffset(double offset, bool animated);
    /// To the end of the page (after the current main-thread work), unless the page is
    /// shorter than the view in the direction looked at.
    void scrollPageToBottom();
    /// To the anchor's offset, in a task; in vertical scrolling an anchor in the first half of
    /// the view is left alone when `avoidBeginningAnchors`.
    void handleAnchor(QString anchorId, bool avoidBeginningAnchors, bool animated);
    /// For a page just loaded: the page itself shows the anchor at the top of the view (its
    /// view when read sideways; read down, an anchor in the first half of the first screen
    /// leaves the page at its start when `avoidBeginningAnchors`), and shows it there again as
    /// the page goes on laying itself out, until the view is moved. Whether the page has it.
    Platform::Async<bool> showAnchor(QString anchorId, bool avoidBeginningAnchors);

    // Navigation: what a page asks, and the side effects of the answer (started, not awaited).
    /// The decision's input with this page view's state; `isPageDocumentLoad` is the caller's.
    NavigationInput navigationInput(const QUrl& url, bool userActivated, bool isPageDocumentLoad,
                                    const QString& bookScheme) const;
    /// Scrolls to anchors, moves the reader to other pages, starts media-overlay playback,
    /// calls click listeners and hands web and mail links to `openInSystem`.
    void performNavigation(const NavigationDecision& decision);
    /// What opens a link outside the reader (the system's browser or mail program); none
    /// opens nothing.
    void setSystemOpener(std::function<void(const QUrl&)> opener) { m_systemOpener = std::move(opener); }

    // ReaderPageView
    std::shared_ptr<ReaderWebView> webView() const override { return m_webView.lock(); }
    Platform::Async<void> setNightMode(bool enabled) override;
    Platform::Async<void> setFontName(QString name) override;
    Platform::Async<void> setFontSize(QString name) override;

private:
    /// The end of a tap that brings the bars back: shows them, unless a highlight's menu came
    /// up since the last one (that tap only readies the next).
    void showBarsAfterTap(ReaderContentViewController& center);
    /// The end of a tap on shown bars: hides them, where the reader (and the screen's own,
    /// when it has one) hides bars on a tap.
    void hideBarsAfterTap(ReaderContentViewController* center, const EPUBReader& reader);
    explicit EPUBPageView(WebViewFactory factory) : m_factory(std::move(factory)) {}
    Platform::Async<void> attempt(ePUB::ResourcePtr resource, int pageNumber, std::shared_ptr<EPUBReader> reader,
                                  int retries);
    Platform::Async<void> handleFinishedLoad(std::shared_ptr<PageWebView> webView);
    /// Puts the highlights kept for this page of the book back into the loaded page.
    Platform::Async<void> restoreHighlights(const EPUBReader& reader);
    /// Whether this page is the one the reader screen shows.
    bool isShownPage(const EPUBReader& reader) const;
    /// Ends the current render wait (if any) and forgets it.
    void dropRenderWait();
    Platform::Async<void> runIgnoringErrors(QString script);
    Platform::Async<std::optional<QString>> replyOrNone(QString script);
    void replaceWebView(std::shared_ptr<PageWebView> webView);
    /// Takes `webView` away from the page, its page ended.
    void giveUpWebView(const std::shared_ptr<PageWebView>& webView);
    QString pageDocument(const QString& text, const EPUBReader& reader, const PageWebView& webView);

    WebViewFactory m_factory;
    std::weak_ptr<EPUBReaderPageViewDelegate> m_delegate;
    std::optional<int> m_pageNumber;
    ePUB::ResourcePtr m_resource;
    std::shared_ptr<EPUBReader> m_reader;
    /// The view tree keeps the web view of the current attempt; the page view refers to it weakly.
    std::shared_ptr<PageWebView> m_subview;
    std::weak_ptr<PageWebView> m_webView;
    std::shared_ptr<DelegatedTask<void>> m_renderWait;
    std::function<void(const QUrl&)> m_systemOpener;
    /// The web view whose scroll view holds the night-mode backdrop (the first one made).
    std::weak_ptr<PageWebView> m_colorViewHost;
    bool m_hasColorView = false;
    /// The loaded document's sentences are marked (reading aloud by speech).
    bool m_readyToReadAloud = false;
    bool m_shouldShowBar = true;
    bool m_menuIsVisible = false;
    QRectF m_frame;
    Platform::NotificationCenter::Token m_refreshObservation;
};

} // namespace zEREZed
