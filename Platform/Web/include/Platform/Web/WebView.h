#pragma once

#include <Platform/Web/NavigationRequest.h>
#include <Platform/Web/ScrollGestures.h>
#include <Platform/Web/WebProfile.h>

#include <Platform/Concurrency/Async.h>

#include <QImage>
#include <QPointer>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QVariant>
#include <QWebEngineView>

#include <functional>
#include <memory>
#include <optional>

namespace Platform::Web {

namespace detail {
class WebPage;
struct WebViewWaiters;
} // namespace detail

/// A web view over QtWebEngine with the pages of one `WebProfile`.
///
/// Every member runs on the GUI thread; the asynchronous ones enter the main actor first and
/// resume there. They never turn a nested event loop: each awaits the engine's own callback
/// or signal. A view destroyed while something awaits it ends that wait with
/// `Platform::CancellationError`; so does a call made on the view that runs only after the
/// view went (an `Async` starts when awaited), and it touches nothing of the gone view.
///
/// Navigation: every navigation of the page goes through the policy, decided synchronously;
/// the policy may start tasks for its side effects but must not wait for them. Whatever the
/// policy says, only the book scheme and "about:blank" are ever loaded. A page opens no
/// window: a link a person clicks whose target would open one is followed as a link of the
/// page itself (a main-frame link navigation), and a script's `window.open` gets null.
class WebView : public QWebEngineView {
    Q_OBJECT
public:
    using Policy = std::function<NavigationPolicy(const NavigationRequest&)>;
    enum class World { main, application };
    enum class InjectionPoint { documentCreation, documentReady, deferred };

    explicit WebView(WebProfile& profile, QWidget* parent = nullptr);
    ~WebView() override;

    /// Replaces the policy. Without one, the book scheme is allowed and everything else is
    /// cancelled.
    void setNavigationPolicy(Policy policy);
    /// Whether the view shows on a screen (false by default), for the policy's owner to ask.
    void setOnScreen(bool onScreen);
    bool isOnScreen() const { return m_onScreen; }
    /// Whether the view honours the viewport a page declares, as the platform's web view
    /// does (false by default): a page loaded with `loadHtml` whose declaration gives a
    /// width (see `Viewport.h`) is laid out at that width, and its declared height, and
    /// scaled to fit the view whole, again whenever the view's size changes. The engine
    /// scales from a quarter to five times; a page that needs less is cropped.
    void setFitsViewport(bool fits);
    bool fitsViewport() const { return m_fitsViewport; }
    /// Shows the view at `size` without putting it on a screen, so that it lays out and draws
    /// frames (needed for `frameDrawn` and `snapshot`).
    void showOffScreen(QSize size);

    /// Loads `url`; ends when that load has finished: true when it succeeded.
    Async<bool> load(QUrl url);
    /// Loads `html` as the document at `documentUrl` (a book-scheme URL), so that its
    /// relative references resolve against that URL's folder; ends as `load`. The document
    /// is served while the view shows it.
    Async<bool> loadHtml(QString html, QUrl documentUrl);
    /// Ends at the next finished load of the main frame (one the page started itself, a
    /// reload): true when it succeeded.
    Async<bool> nextLoadFinished();

    /// Evaluates `script` in the page and gives its value (undefined and null give an
    /// invalid QVariant); an error the script raises, or a script that does not compile,
    /// throws `ScriptError` with the script's own message.
    Async<QVariant> evaluate(QString script, World world = World::main);

    /// Adds a script run in every document the page loads from now on.
    void addUserScript(const QString& name, const QString& source, InjectionPoint point, World world);

    /// The page's scroll position and content size, as the engine last reported them. For a
    /// page that scrolls from the right (below), x counts from the page's right end leftwards.
    QPointF scrollPosition() const;
    QSizeF contentSize() const;
    /// Whether the page's horizontal scroll origin is at its right end, as it is for a page
    /// whose root element's direction is right to left (the owner knows its page; false by
    /// default). Positions along x then count leftwards from the right end (0 shows the
    /// rightmost view: the page's script sees the same numbers negated), paging goes onwards
    /// to the left, and a turn of the wheel's horizontal axis moves the page the way it turns.
    void setScrollsFromRight(bool fromRight) { m_fromRight = fromRight; }
    bool scrollsFromRight() const { return m_fromRight; }
    /// Scrolls the page to `position` (CSS pixels). An animated scroll tells its end through
    /// `scrollGestures().didEndScrollingAnimation` once the page rests where it went (the
    /// engine itself moves at once, and tells the view of the move a little later).
    Async<void> scrollTo(QPointF position, bool animated = false);

    /// The person's drags, wheel turns and touches over the page, and the page's rests, told
    /// as a touch scroll view tells them. Set its handlers to hear them.
    ScrollGestures& scrollGestures() { return m_scrollGestures; }
    /// Where the page was when the drag under way (or the last one) began: before its first
    /// movement, which is what makes a drag of a page.
    QPointF dragStartPosition() const { return m_dragStartPosition; }
    /// Whether the page pages sideways: each wheel notch (either axis) moves it one view
    /// width along x, turned down (or to the right) onwards, and a drag comes to rest on a
    /// whole view width from the scroll origin (a position within half a point of a whole
    /// page is told as on it). A turn past the first or last page is not taken, so that the
    /// view's owner may act on it.
    void setPaging(bool paging) { m_paging = paging; }
    bool isPaging() const { return m_paging; }

    /// Ends once the page has drawn a frame after this call (the view must be shown).
    Async<void> frameDrawn();
    /// The view's pixels in `rect` (view coordinates) as a frame drawn after this call shows
    /// them, once the page has laid out (its fonts ready, its pictures in view decoded),
    /// scaled to `width` pixels wide when given (aspect kept). The page paints a mark in the
    /// view's top left corner meanwhile, which the picture never shows; snapshots of one view
    /// take turns. The view must be shown.
    Async<QImage> snapshot(QRectF rect, std::optional<double> width);
    /// Gives the page up: its render process ends (a page whose script never yields answers
    /// nothing, and its process would spin for as long as the view lives), and every call
    /// waiting on the view ends with `Platform::CancellationError`, as do the calls made
    /// until the next load, which starts a process of its own. A process that ends otherwise
    /// (it crashed, the system ended it) ends the waits in the same way.
    void endRenderProcess();
    /// Whether the page's render process has ended (given up, or otherwise) since the last
    /// load began.
    bool renderProcessEnded() const { return m_renderProcessEnded; }

    /// Ends once the view shows a frame the page drew after this call, laid out as a snapshot's
    /// is (its fonts ready, its pictures in view decoded): what the view shows from then on is
    /// the page as it was at the call, or newer. Proved as a snapshot's picture is; the view
    /// must be shown.
    Async<void> frameShown();

signals:
    /// A single click (or tap) on the page: a left-button release close to where it was
    /// pressed; a drag (a selection) is none. In view coordinates.
    void tapped(QPointF position);

private:
    // The calls behind the asynchronous members: they hold the view weakly, as it may go
    // before a call runs or while it waits.
    static Async<bool> loadIn(QPointer<WebView> view, QUrl url);
    static Async<bool> loadHtmlIn(QPointer<WebView> view, QString html, QUrl documentUrl);
    static Async<bool> nextLoadFinishedIn(QPointer<WebView> view);
    static Async<QVariant> evaluateIn(QPointer<WebView> view, QString script, World world);
    static Async<void> frameDrawnIn(QPointer<WebView> view);
    static Async<void> animatedScrollIn(QPointer<WebView> view, QString script);
    static Async<QImage> snapshotIn(QPointer<WebView> view, QRectF rect, std::optional<double> width);

    friend class detail::WebPage;
    NavigationPolicy decide(NavigationRequest request);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void childEvent(QChildEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void applyViewportScale();
    /// The engine's position (always from the left end) as this view tells positions (from
    /// the scroll origin; while paging, within half a point of a whole page on it).
    QPointF fromEngine(QPointF position) const;
    /// A wheel turn while paging: true when it was taken (a page step, or part of a notch).
    bool pageByWheel(const QWheelEvent& event);
    /// After a drag while paging: goes to the nearest whole page; true when it moved.
    bool settleOnPage();

    QPointer<WebProfile> m_profile;
    detail::WebPage* m_page;
    std::shared_ptr<detail::WebViewWaiters> m_waiters;
    Policy m_policy;
    bool m_onScreen = false;
    bool m_fitsViewport = false;
    std::optional<QSizeF> m_declaredViewport; // of the document loaded last
    bool m_userInputPending = false;
    QString m_linkNonce; // under which the application world tells of a person's link click
    std::optional<QString> m_activatedLink; // that link's URL, fully encoded, until followed
    quint64 m_documentToken = 0;
    std::optional<QPoint> m_pressPosition;
    std::optional<QPointF> m_touchStart; // of the finger down now (global)
    bool m_touchTravelled = false; // that finger went past the drag distance
    ScrollGestures m_scrollGestures;
    QPointF m_lastScrollPosition;
    QPointF m_dragStartPosition;
    bool m_paging = false;
    bool m_fromRight = false;
    int m_wheelAngle = 0; // of a notch not yet complete
    std::optional<double> m_pageTarget; // of a page step the engine has not shown yet
    bool m_animatedScrollLanding = false; // the page moved, the engine has not told the view yet
    bool m_renderProcessEnded = false;
    bool m_endingRenderProcess = false; // its end is still to be told
};

} // namespace Platform::Web
