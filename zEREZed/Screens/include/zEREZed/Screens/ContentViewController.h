#pragma once

#include <zEREZed/EPUBReader.h>
#include <zEREZed/ReaderScreens.h>
#include <zEREZed/Screens/ChapterListViewController.h>
#include <zEREZed/Screens/PageCell.h>
#include <zEREZed/Screens/PageIndicatorView.h>
#include <zEREZed/Screens/ReaderCollectionView.h>
#include <zEREZed/Screens/ReaderKeys.h>

#include <Platform/Concurrency/Async.h>
#include <Platform/Concurrency/Timer.h>
#include <Platform/UI/UICollectionView.h>
#include <Platform/UI/UICollectionViewLayout.h>
#include <Platform/UI/UIDevice.h>
#include <Platform/UI/UIViewController.h>

#include <QMap>
#include <QPointer>

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;

namespace zEREZed {

class ReaderContainer;

/// The host's listener for page events of the reading surface; every member is optional.
class ContentViewControllerDelegate {
public:
    virtual ~ContentViewControllerDelegate() = default;
    virtual void pageDidAppear(EPUBPageView& pageView) { (void)pageView; }
    /// A replacement for a page's document, or none to keep it.
    virtual std::optional<QString> htmlContentForPage(EPUBPageView& pageView, const QString& htmlContent) {
        (void)pageView;
        (void)htmlContent;
        return std::nullopt;
    }
    virtual void pageItemChanged(int pageItem) { (void)pageItem; }
};

/// Which scroll view an event comes from: a page's web view, or the collection of pages.
enum class ScrollType { page = 0, chapter = 1 };

/// The reading surface (`EPUBReader.ContentViewController`): a paging collection view with
/// one page cell per spine item, the page indicator at the bottom, the scrubber's slider
/// and a spinner until the first reload. It knows the current page and its neighbours,
/// moves between pages, page items, links and fragments, keeps the saved position, follows
/// scrolling and the pages' loads. Made by the reader container; main thread.
class ContentViewController final : public Platform::UIViewController,
                                    public ReaderContentViewController,
                                    public Platform::UICollectionViewDataSource,
                                    public Platform::UICollectionViewDelegateFlowLayout,
                                    public EPUBReaderPageCellDelegate,
                                    public EPUBReaderChapterListDelegate {
public:
    static inline const QString reuseIdentifier = QStringLiteral("com.zEREZed.Cell.ReuseIdentifier");

    /// `init(withContainer:)`: the container's reader and page views.
    explicit ContentViewController(const std::shared_ptr<ReaderContainer>& container);
    ~ContentViewController() override;

    std::shared_ptr<ContentViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<ContentViewControllerDelegate>& delegate) { m_delegate = delegate; }
    std::shared_ptr<EPUBReaderPageViewDelegate> pageDelegate() const { return m_pageDelegate.lock(); }
    void setPageDelegate(const std::shared_ptr<EPUBReaderPageViewDelegate>& delegate) { m_pageDelegate = delegate; }
    std::shared_ptr<ReaderContainer> readerContainer() const { return m_readerContainer.lock(); }
    std::shared_ptr<EPUBReader> reader() const override { return m_reader; }

    // State (read-only outside).
    std::shared_ptr<PageCell> currentPageCell() const { return m_currentPage; }
    ReaderCollectionView* collectionView() const { return m_collectionView.data(); }
    Platform::UICollectionViewFlowLayout& collectionViewLayout() const { return *m_collectionViewLayout; }
    PageIndicatorView* pageIndicator() const { return m_pageIndicatorView.data(); }
    QWidget* loadingView() const { return m_loadingView; }
    int totalPages() const { return m_totalPages; }
    int previousPageNumber() const { return m_previousPageNumber; }
    int nextPageNumber() const { return m_nextPageNumber; }
    double pageWidth() const { return m_pageWidth; }
    double pageHeight() const override { return m_pageHeight; }
    double pageIndicatorHeight() const { return m_pageIndicatorHeight; }
    void setPageIndicatorHeight(double height) { m_pageIndicatorHeight = height; }
    /// The fragment a move waits to show on the page it went to, until that page has loaded.
    std::optional<QString> tempFragment() const {
        return m_pendingAnchor ? std::optional<QString>(m_pendingAnchor->fragment) : std::nullopt;
    }
    bool recentlyScrolled() const { return m_recentlyScrolled; }
    double recentlyScrolledDelay() const { return m_recentlyScrolledDelay; }
    std::optional<QRectF> screenBounds() const { return m_screenBounds; }
    const QMap<int, QPointF>& currentWebViewScrollPositions() const { return m_currentWebViewScrollPositions; }
    std::optional<QPointF> storedScrollPosition(int pageIndex) const;

    // Layout and direction.
    void enableScrollBetweenChapters(bool scrollEnabled);
    void setPageSize(Platform::UIInterfaceOrientation orientation);
    void setCollectionViewProgressiveDirection();
    /// Lays the view out for its current size (the platform's did-layout-subviews).
    void viewDidLayoutSubviews();
    // The three moments of a rotation; nothing happens before the reader is ready.
    void willRotate(Platform::UIInterfaceOrientation orientation, double duration);
    void willAnimateRotation(Platform::UIInterfaceOrientation orientation, double duration);
    void didRotate(Platform::UIInterfaceOrientation fromOrientation);

    // Collection view.
    int numberOfItems(Platform::UICollectionView&, int section) override;
    std::optional<int> numberOfSections(Platform::UICollectionView&) override { return 1; }
    Platform::UICollectionViewCell* cellForItem(Platform::UICollectionView& collectionView,
                                                const Platform::IndexPath& path) override;
    std::optional<QSizeF> sizeForItem(Platform::UICollectionView&, Platform::UICollectionViewLayout&,
                                      const Platform::IndexPath&) override;

    // Pages and position.
    Platform::Async<void> reloadData();
    Platform::Async<void> updateCurrentPage(std::shared_ptr<PageCell> cell);
    void pagesForCurrentPage(const std::shared_ptr<PageCell>& cell);
    Platform::IndexPath getCurrentIndexPath() const;
    bool indexPathIsValid(const Platform::IndexPath& path) const;
    Platform::Async<void> changePageWith(Platform::IndexPath path, bool animated);
    Platform::Async<void> changePageWith(int page, bool animated);
    Platform::Async<void> changePageWith(int page, QString fragment, bool animated);
    Platform::Async<void> changePageWith(QString href, int pageItem, bool animated);
    Platform::Async<void> changePageItemToNext();
    Platform::Async<void> changePageItemToPrevious();
    void changePageItemToLast(bool animated, std::function<void()> completion = {});
    Platform::Async<void> changePageItem(int pageItem, bool animated);
    int getCurrentPageItemNumber() const;
    float getCurrentPageProgress() const;
    int findPageByResource(const ePUB::TOCReferencePtr& reference) const;

    // Scroll tracking (the collection view's and the pages' scroll views).
    void scrollViewWillBeginDragging(ScrollType type, QPointF contentOffset);
    /// Hides shown bars, unless the scrolling is a link's (`hidesBars` false).
    void scrollViewDidScroll(ScrollType type, QPointF contentOffset, bool hidesBars = true);
    void scrollViewDidEndDragging(ScrollType type, bool willDecelerate);
    void scrollViewDidEndDecelerating(ScrollType type, QPointF contentOffset, std::optional<int> pageNumber);
    void scrollViewDidEndScrollingAnimation(ScrollType type);
    void clearRecentlyScrolled();

    // Chapter list and lookups.
    void chapterListDidSelect(const ePUB::TOCReferencePtr& reference);
    void chapterListDidDismiss();
    // EPUBReaderChapterListDelegate: the list of the contents switcher.
    void chapterList(ChapterListViewController& chapterList, const Platform::IndexPath& indexPath,
                     const ePUB::TOCReferencePtr& tocReference) override;
    void chapterListWithDidDismissedChapterList(ChapterListViewController& chapterList) override;
    int findPageByHref(const QString& href) const;
    ePUB::ResourcePtr getCurrentChapter() const;
    std::optional<QString> getCurrentChapterName() const;
    double getCurrentChapterProgress() const;

    // Bars, their buttons and what the buttons open.
    void toggleBars() override;
    bool isNavigationBarHidden() const;
    /// The bar's buttons once the book is loaded: close on the left; share (when allowed),
    /// read aloud (when the book can be) and fonts on the right.
    void configureNavBarButtons();
    /// Closes the reader (saving the position) and lets the screen go.
    void closeReader();
    void presentPlayerMenu();
    void presentFontsMenu();
    /// Saves the position and presents the contents switcher (the chapter list, then the
    /// highlight list) in a navigation controller of its own; the bars stay as they are.
    void presentChapterList();
    /// Shares the current chapter's text (in a task: the text comes from the page).
    void shareChapter();
    /// Shares a passage of the current chapter.
    void shareHighlight(const QString& text);

    /// The desktop's keys (`ReaderKeys`), pressed in the reader's window: the moves while
    /// nothing is presented over the reader, closing what is presented, closing the reader.
    /// False for a key left to whoever has it (the page, a menu's own control). `autoRepeat`:
    /// the key is held down and the system repeats it.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false);
    /// Whether a move a key started is still under way, or a key pressed during it waits.
    bool isMovingByKey() const { return m_keyMoving; }
    /// How many keys may wait for the moves before them for a key held down to repeat into
    /// the queue (its repeats beyond are dropped, so that it stops soon after it is let go);
    /// every key pressed waits its turn.
    static constexpr std::size_t maximumQueuedRepeats = 3;

    // What the pages' menus and the reader ask this screen to present.
    std::optional<bool> barsHidden() const override;
    void presentQuoteShare(const QString& text) override;
    /// The desktop share dialog opens over this screen: it has no anchor, so `rect` is unused.
    void shareHighlight(const QString& text, QRectF rect) override;
    void presentHighlightNote(std::shared_ptr<Highlight> highlight, bool isEditHighlight) override;
    void presentActionSheet(ReaderActionSheet sheet) override;
    Platform::Async<void> animate(double duration, std::function<void()> changes) override;

    // EPUBReaderPageCellDelegate
    void pageWillLoad(PageCell& cell) override;
    void pageDidLoad(PageCell& cell) override;
    void pageTap(PageCell& cell) override;
    std::shared_ptr<ReaderDictionaryPresenter> viewControllerForPresentingUIReferenceLibrary() override {
        return m_dictionaryPresenter;
    }
    /// Who shows definitions for the pages' "Look Up"; none (the default) offers no look-up.
    void setDictionaryPresenter(std::shared_ptr<ReaderDictionaryPresenter> presenter) {
        m_dictionaryPresenter = std::move(presenter);
    }
    std::optional<QString> htmlContentForPage(PageCell& cell, const QString& htmlContent) override;
    void pageDidScroll(PageCell& cell, bool followsLink) override;
    void pageDidChangeLength(PageCell& cell) override;
    void pageWheeledPastEnd(PageCell& cell, int step) override;
    void pageWillBeginDragging(PageCell& cell, QPointF contentOffset) override;
    void pageDidEndDragging(PageCell& cell, bool willDecelerate) override;
    void pageDidEndDecelerating(PageCell& cell) override;
    void pageDidEndScrollingAnimation(PageCell& cell) override;

    // ReaderContentViewController
    std::shared_ptr<ReaderPageCell> currentPage() const override { return m_currentPage; }
    int currentPageNumber() const override { return m_currentPageNumber; }
    std::shared_ptr<ReaderPageIndicatorView> pageIndicatorView() const override;
    std::shared_ptr<ReaderScrollScrubber> scrollScrubber() const override { return m_scrollScrubber; }
    bool hasCollectionView() const override { return !m_collectionView.isNull(); }
    void setCollectionViewBackgroundColor(std::optional<QColor> color) override;
    void configureNavBar() override;
    void updateBarsStatus(bool hidden, bool shouldShowIndicator) override;
    void setScrollDirection(ScrollDirection direction) override;
    Platform::Async<void> changePageWith(QString href, bool animated) override;
    Platform::Async<void> changePageWithAudioMarkID(QString href, QString audioMarkID) override;
    Platform::Async<void> changePageWithFragment(int page, QString fragment, bool animated) override {
        return changePageWith(page, std::move(fragment), animated);
    }
    bool isLastPage() const override { return m_currentPageNumber == m_nextPageNumber; }
    Platform::Async<void> changePageToPrevious() override;
    Platform::Async<void> changePageToNext() override;
    std::optional<QString> currentChapterHref() const override;
    ScrollScrubberDirection pageScrollDirection() const override { return m_pageScrollDirection; }
    bool isScrolling() const override { return m_isScrolling; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    /// Moves one view's width along the page shown (`step` +1 or -1), to the next or previous
    /// page past its end.
    Platform::Async<void> changePageItemBy(int step);

    class LayoutWatcher;
    class KeyWatcher;
    /// Starts answering the keys pressed in the view's window (from the view's load on).
    void watchKeys();
    /// The screen presented over the reader, the topmost of a chain; none while it reads.
    std::shared_ptr<Platform::UIViewController> presentedOverReader() const;
    void closePresented(const std::shared_ptr<Platform::UIViewController>& presented);
    Platform::Async<void> performKeyMove(ReaderKeys::Command command);
    /// Scrolls the current page to its end once it has loaded (vertical pages).
    Platform::Async<void> showCurrentPageEnd();
    /// Ends once the current page has loaded, failed or been let go.
    Platform::Async<void> currentPageLoaded();
    /// The turn of a key on to the next page, which it enters at its start.
    Platform::Async<void> turnToNextByKey();
    /// Whether `cell`'s page, the current one, is where its load leaves it: loaded, or loading
    /// with no fragment or kept place to go to (it stays at its start).
    bool staysAtStart(PageCell& cell) const;
    /// Scrolls `cell`'s page to `target` along its axis for a key, remembering where to.
    void keyScroll(const std::shared_ptr<PageCell>& cell, double target, bool animated);
    /// Where the keys' last move on `webView` went, while the engine has not told of it yet.
    std::optional<double> keyScrollAim(const std::shared_ptr<PageWebView>& webView) const;
    std::shared_ptr<ContentViewController> self();
    ScrollDirection direction() const;
    QColor backgroundColor() const;
    std::shared_ptr<PageCell> cellAt(const Platform::IndexPath& path) const;
    std::shared_ptr<PageCell> cellOnScreen() const;
    /// The scrubber of the reading surface, its slider at the right edge.
    std::shared_ptr<ReaderScrollScrubber> makeScrollScrubber(QRectF frame);
    void updateSubviewFrames();
    void updatePageOffsetRate();
    void restorePageOffset(const std::shared_ptr<PageWebView>& webView, double rate);
    void updatePageScrollDirection(ScrollType type, QPointF contentOffset);
    QTransform cellTransform() const;
    void updateScrubberSlider();
    Platform::Async<void> handlePageDidLoad(std::shared_ptr<PageCell> cell);
    /// Has `cell`'s page, just loaded, show the element the pending anchor names when it is
    /// the page the anchor waits for (and forgets the anchor); whether it did.
    Platform::Async<bool> showPendingAnchor(std::shared_ptr<PageCell> cell);
    /// Once the current page has loaded (at once when it has), shows the pending anchor there:
    /// for a page loaded before the move to it. In a task.
    void showPendingAnchorOnceLoaded();
    double bottomInset() const;
    Platform::UIInterfaceOrientation windowOrientation() const;

    std::weak_ptr<ContentViewControllerDelegate> m_delegate;
    std::weak_ptr<EPUBReaderPageViewDelegate> m_pageDelegate;
    std::weak_ptr<ReaderContainer> m_readerContainer;
    std::shared_ptr<PageCell> m_currentPage;
    QPointer<ReaderCollectionView> m_collectionView;
    std::shared_ptr<Platform::UICollectionViewFlowLayout> m_collectionViewLayout;
    QPointer<QWidget> m_loadingView;
    int m_totalPages = 0;
    // The element a link, a contents entry or a highlight names on the page it moved to: shown
    // once that page has loaded (its document there, laid out), not before; dropped by a move
    // to another page.
    struct PendingAnchor {
        int page = 0;
        QString fragment;
        bool avoidBeginning = true;
    };
    std::optional<PendingAnchor> m_pendingAnchor;
    QPointer<PageIndicatorView> m_pageIndicatorView;
    double m_pageIndicatorHeight = 20.0;
    bool m_recentlyScrolled = false;
    int m_linkMoves = 0; // moves to a chapter a link names under way: the bars stay as they are
    double m_recentlyScrolledDelay = 2.0;
    std::unique_ptr<Platform::Timer> m_recentlyScrolledTimer;
    std::shared_ptr<ReaderScrollScrubber> m_scrollScrubber;
    QPointer<QWidget> m_activityIndicator;
    bool m_isScrolling = false;
    ScrollScrubberDirection m_pageScrollDirection = ScrollScrubberDirection::none;
    int m_nextPageNumber = 0;
    int m_previousPageNumber = 0;
    int m_currentPageNumber = 0;
    double m_pageWidth = 0;
    double m_pageHeight = 0;
    std::optional<QRectF> m_screenBounds;
    QPointF m_pointNow;
    double m_pageOffsetRate = 0;
    // After a turn of the window the page lays itself out again (the web engine reloads it at
    // its new width and tells its new length only later): until its length changes from the
    // one at the turn, the same share of it is given back (page number, share, old length,
    // checks left).
    struct TurnedPlace {
        int page = 0;
        double rate = 0;
        double length = 0;
        int checksLeft = 0;
    };
    std::optional<TurnedPlace> m_turnedPlace;
    std::unique_ptr<Platform::Timer> m_turnedPlaceTimer;
    double m_pageOffsetLength = 0;
    bool m_wheelMoving = false; // a move the wheel asked for is under way
    void followTurnedPage();
    /// Gives the place back (the share `rate` of page `page`) once the page's length differs
    /// from `length`, checking every 0.1 s for 3 s.
    void followPlace(int page, double rate, double length);
    bool m_isFirstLoad = true;
    QMap<int, QPointF> m_currentWebViewScrollPositions;
    std::optional<Platform::UIInterfaceOrientation> m_currentOrientation;
    const std::shared_ptr<EPUBReader> m_reader;
    PageCell::PageViewMaker m_pageViewMaker;
    std::unique_ptr<QObject> m_layoutWatcher;
    std::unique_ptr<QObject> m_keyWatcher;
    bool m_keyMoving = false; // a move a key asked for is under way
    std::deque<ReaderKeys::Command> m_queuedKeys; // pressed during it, played after it in order
    /// Where the keys' moves within a page went that the engine had not told of when the next
    /// came, in order along the page's axis; on which web view, and the offset that web view
    /// told before the first of them.
    struct KeyScroll {
        std::weak_ptr<PageWebView> webView;
        QPointF toldBefore;
        std::vector<double> targets;
    };
    std::optional<KeyScroll> m_keyScroll;
    /// The page the last key turned onto at its start (on from the page before), until the next
    /// key: a key back from it needs nothing of the page.
    std::weak_ptr<PageCell> m_keyTurnedOnto;
    std::shared_ptr<ReaderDictionaryPresenter> m_dictionaryPresenter;
};

} // namespace zEREZed
