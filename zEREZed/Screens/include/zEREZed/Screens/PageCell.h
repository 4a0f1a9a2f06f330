#pragma once

#include <zEREZed/EPUBPageView.h>
#include <zEREZed/ReaderScreens.h>

#include <Platform/Concurrency/Async.h>
#include <Platform/Concurrency/Cancellable.h>
#include <Platform/Concurrency/Timer.h>
#include <Platform/UI/UICollectionView.h>

#include <QColor>
#include <QPointer>

class QWheelEvent;

#include <functional>
#include <memory>
#include <optional>

namespace Platform {
class UIViewController;
class UIGestureRecognizer;
} // namespace Platform

namespace zEREZed {

class PageCell;

/// What a page cell tells the reading surface: its page view's events, with the cell in
/// the place of the page view. Held weakly; main thread.
class EPUBReaderPageCellDelegate {
public:
    virtual ~EPUBReaderPageCellDelegate() = default;
    virtual void pageWillLoad(PageCell& cell) = 0;
    virtual void pageDidLoad(PageCell& cell) = 0;
    virtual void pageTap(PageCell& cell) = 0;
    /// Who presents dictionary definitions; none offers no look-up.
    virtual std::shared_ptr<ReaderDictionaryPresenter> viewControllerForPresentingUIReferenceLibrary() = 0;
    virtual std::optional<QString> htmlContentForPage(PageCell& cell, const QString& htmlContent) = 0;
    /// The scroll view of the cell's web view moved (the cell passes its web view's scrolling on);
    /// `followsLink` when the page moved itself to an element of its own, a link followed.
    virtual void pageDidScroll(PageCell& cell, bool followsLink) {
        (void)cell;
        (void)followsLink;
    }
    /// The cell's page changed its length without moving (it laid out again, a picture or a
    /// font came in): nobody scrolled.
    virtual void pageDidChangeLength(PageCell& cell) { (void)cell; }
    /// The person's scrolling of the cell's web view, as a touch scroll view tells it: a drag
    /// (a pointer held down, a wheel turn or a touch) begins, it ends (and whether the page
    /// moves on), the page comes to rest after it; and an animated scroll of the program ends.
    /// `contentOffset`: where the page was when the drag began.
    virtual void pageWillBeginDragging(PageCell& cell, QPointF contentOffset) {
        (void)cell;
        (void)contentOffset;
    }
    virtual void pageDidEndDragging(PageCell& cell, bool willDecelerate) {
        (void)cell;
        (void)willDecelerate;
    }
    virtual void pageDidEndDecelerating(PageCell& cell) { (void)cell; }
    virtual void pageDidEndScrollingAnimation(PageCell& cell) { (void)cell; }
    /// The mouse wheel went on past the page's end (+1) or back before its start (-1).
    virtual void pageWheeledPastEnd(PageCell& cell, int step) {
        (void)cell;
        (void)step;
    }
};

/// One page (spine item) of the reading surface (`EPUBReader.PageCell`): its page view
/// renders the item in a web view laid over the whole cell; the cell is the page view's
/// delegate and passes its events on to its own delegate, and runs three fixed page
/// scripts. The collection view owns the cell's view (`PageCell::View`), the view owns the
/// cell; the reader's other objects hold the cell by `shared_ptr` while they use it.
class PageCell final : public ReaderPageCell,
                       public EPUBReaderPageViewDelegate,
                       public std::enable_shared_from_this<PageCell> {
public:
    /// Makes the page view of a cell; its web views are shown in the cell's `pageViewHost()`,
    /// and their scrolling is told to the cell (`webViewDidScroll`).
    using PageViewMaker = std::function<std::shared_ptr<EPUBPageView>(PageCell& cell)>;

    /// The collection-view cell: a content view with the page view's host pinned to its
    /// four edges.
    class View final : public Platform::UICollectionViewCell {
    public:
        explicit View(PageViewMaker maker, QWidget* parent = nullptr);
        ~View() override;
        const std::shared_ptr<PageCell>& cell() const { return m_cell; }

    private:
        std::shared_ptr<PageCell> m_cell;
    };

    ~PageCell() override;

    std::shared_ptr<EPUBReaderPageCellDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<EPUBReaderPageCellDelegate>& delegate) { m_delegate = delegate; }
    /// The cell's view; null once the collection view has let it go.
    View* view() const { return m_view; }
    /// The view that fills the content view and shows the page's web view.
    QWidget* pageViewHost() const { return m_host; }
    /// The page view: made on first use, kept for the cell's life (also across reuse).
    std::shared_ptr<EPUBPageView> page();

    /// Loads a spine item into the page view; the page view's error is passed on unchanged.
    /// The cell holds the page back meanwhile (it shows the reader's background) until
    /// `showPageOnceDrawn()`, and once the page has loaded no longer than the configuration's
    /// `asyncRenderingTimeoutInterval` for the surface to place it, and again for the engine
    /// to show it so (on the runtime's clock).
    Platform::Async<void> loadPage(ePUB::ResourcePtr resource, int pageNumber, std::shared_ptr<EPUBReader> reader);
    /// Shows the page held back by its load once the web view shows it as it is now: in its
    /// night colours and its layout, where the reader has placed it. The delegate calls it once
    /// it has placed the loaded page; a cell without a delegate shows its page once loaded.
    void showPageOnceDrawn();
    /// Whether the cell holds its page back (while it loads).
    bool holdsPageBack() const;
    /// Whether the cell says that its page could not be shown: its page view has failed (a
    /// page given up, or one that could not be read). The cell then shows the reader's
    /// background with the configuration's `localizedReaderPageNotShown`, and a click on it
    /// is a tap on the page (`EPUBPageView::handleTapGesture`), until the next load.
    bool showsPageNotShown() const;
    /// The reader's background, which the cell shows while it holds its page back: the
    /// surface sets it anew when the night mode changes.
    void setBackgroundColor(const QColor& color);
    /// Runs the page view's night-mode refresh (in a task, not waited for), when there is a
    /// web view and a reader.
    void refreshPageMode();
    /// The page's text; none without a web view or when the script fails.
    Platform::Async<std::optional<QString>> getBodyText();
    /// Tells the delegate that the web view scrolled (the web view's owner calls it; it knows
    /// when the page moved to an element of its own for a link), and of the person's drags over
    /// it and the rests that follow.
    void webViewDidScroll(bool followsLink = false);
    void webViewDidChangeLength();
    void webViewWillBeginDragging(QPointF contentOffset);
    void webViewDidEndDragging(bool willDecelerate);
    void webViewDidEndDecelerating();
    void webViewDidEndScrollingAnimation();

    // ReaderPageCell
    std::shared_ptr<ReaderPageView> pageView() override { return page(); }
    Platform::Async<void> resetCurrentSentenceIndex() override;
    Platform::Async<void> removeThisHighlight() override;

    // EPUBReaderPageViewDelegate
    void pageWillLoad(EPUBPageView&) override;
    void pageDidLoad(EPUBPageView&) override;
    std::optional<QString> htmlContentForPage(EPUBPageView&, const QString& htmlContent) override;
    /// What the page view's taps and look-ups reach (the cell forwards them as they come).
    void pageTap(EPUBPageView&) override;
    std::shared_ptr<ReaderDictionaryPresenter> viewControllerForPresentingUIReferenceLibrary() override;

private:
    friend class View;
    PageCell(View* view, QWidget* host, QWidget* cover, PageViewMaker maker);
    Platform::Async<std::optional<QString>> runScript(QString script);
    bool wheelPastEnd(const QWheelEvent& event);
    /// (Re)starts the bound of the hold of the last load.
    void boundHold();
    /// Shows the page held back by load `load`, unless a newer load holds the cell.
    void showHeldPage(quint64 load);
    /// Says (or no longer says) that the page could not be shown.
    void showPageNotShown(bool shown);

    QPointer<View> m_view;
    QPointer<QWidget> m_host;
    QPointer<QWidget> m_cover; // over the page while it is held back
    quint64 m_loads = 0;       // the page shown is that of the last load only
    Platform::Timer m_holdBound; // ends the hold of a page the engine never shows
    PageViewMaker m_maker;
    std::weak_ptr<EPUBReaderPageCellDelegate> m_delegate;
    std::shared_ptr<EPUBPageView> m_pageView;
    Platform::Cancellable m_statusWatch; // of the page view's status
};

} // namespace zEREZed
