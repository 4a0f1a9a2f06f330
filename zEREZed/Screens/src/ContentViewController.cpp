// The reading surface: creation, views, the collection view's data and layout, the page-size
// arithmetic and right-to-left books.
#include <zEREZed/Screens/ContentViewController.h>

#include <zEREZed/Screens/PageCell.h>
#include <zEREZed/Screens/PageIndicatorView.h>
#include <zEREZed/Screens/ReaderCollectionView.h>
#include <zEREZed/Screens/ReaderContainer.h>
#include <zEREZed/Screens/ReaderLayout.h>
#include <zEREZed/Screens/ScrollScrubber.h>

#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/UI/UINavigationController.h>
#include <Platform/UI/UIView.h>
#include <Platform/UI/UIWindowScene.h>
#include <Platform/UI/CALayer.h>

#include <QEvent>
#include <QProgressBar>
#include <QWidget>

#include <cmath>

namespace zEREZed {

namespace {

// Whether the collection view stands exactly on the item (a move there would change nothing).
bool showsWhole(Platform::UICollectionView& collection, Platform::UICollectionViewLayout& layout,
                const Platform::IndexPath& item) {
    // The layout may have been invalidated, so it is brought up to date before its frame is
    // compared. An item without a frame counts as shown, which keeps the caller from scrolling to
    // it.
    layout.prepareIfNeeded(collection);
    const std::optional<QRectF> frame = layout.frameForItem(item);
    return !frame || frame->topLeft() == collection.contentOffset();
}

} // namespace

// The platform's did-layout-subviews: the root view's size changed.
class ContentViewController::LayoutWatcher final : public QObject {
public:
    // Keeps a plain reference to the controller that owns it, so it must not outlive that
    // controller.
    explicit LayoutWatcher(ContentViewController& owner) : m_owner(owner) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            m_owner.viewDidLayoutSubviews();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    ContentViewController& m_owner;
};

// Needs a container that is not null, since its reader and page maker are taken at once. There is
// one page for each spine reference, and without a book there are none. With the bars hidden by
// configuration, the page indicator is given no height.
ContentViewController::ContentViewController(const std::shared_ptr<ReaderContainer>& container)
    : m_readerContainer(container), m_collectionViewLayout(std::make_shared<Platform::UICollectionViewFlowLayout>()),
      m_reader(container->reader()), m_pageViewMaker(container->pageViewMaker()) {
    // initialization()
    if (m_reader->configuration()->hideBars) {
        m_pageIndicatorHeight = 0;
    }
    const auto book = m_reader->book();
    m_totalPages = book ? book->numberOfSpineReferences() : 0;
}

// Takes the watcher off the root view before the watcher is destroyed with the other members. An
// unloaded view is not loaded for this.
ContentViewController::~ContentViewController() {
    if (QWidget* root = viewIfLoaded()) {
        root->removeEventFilter(m_layoutWatcher.get());
    }
}

// Works only while a shared pointer owns the controller, so it cannot be used in the constructor
// or the destructor.
std::shared_ptr<ContentViewController> ContentViewController::self() {
    return std::static_pointer_cast<ContentViewController>(shared_from_this());
}

ScrollDirection ContentViewController::direction() const { return m_reader->configuration()->scrollDirection; }

QColor ContentViewController::backgroundColor() const {
    return m_reader->nightMode() ? m_reader->configuration()->nightModeBackground : QColor(Qt::white);
}

double ContentViewController::bottomInset() const { return Platform::safeAreaInsets(viewIfLoaded()).bottom; }

// Falls back to portrait while the root view is not inside another window, and also when its
// window has no scene.
Platform::UIInterfaceOrientation ContentViewController::windowOrientation() const {
    QWidget* root = viewIfLoaded();
    QWidget* window = root ? root->window() : nullptr;
    if (!window || window == root) {
        return Platform::UIInterfaceOrientation::portrait;
    }
    const auto scene = Platform::UIApplication::shared().sceneOf(window);
    return scene ? scene->interfaceOrientation() : Platform::UIInterfaceOrientation::portrait;
}

std::shared_ptr<ReaderPageIndicatorView> ContentViewController::pageIndicatorView() const {
    // The view tree owns the indicator: callers get a handle for the moment, owning nothing.
    if (!m_pageIndicatorView) {
        return nullptr;
    }
    // The empty deleter leaves the widget alone when the last handle goes. The handle does not
    // keep the widget alive either, so it should not be stored.
    return std::shared_ptr<ReaderPageIndicatorView>(m_pageIndicatorView.data(), [](ReaderPageIndicatorView*) {});
}

// Distinguishes a page with no stored position from one stored at the origin, which a bare point
// could not do.
std::optional<QPointF> ContentViewController::storedScrollPosition(int pageIndex) const {
    const auto found = m_currentWebViewScrollPositions.constFind(pageIndex);
    return found == m_currentWebViewScrollPositions.cend() ? std::nullopt : std::optional<QPointF>(*found);
}

std::shared_ptr<ReaderScrollScrubber> ContentViewController::makeScrollScrubber(QRectF frame) {
    auto scrubber = std::make_shared<ScrollScrubber>(frame, m_reader->configuration(), m_reader);
    scrubber->setDelegate(self());
    return scrubber;
}

// Builds the view tree in an order that matters: the screen bounds give the page size, and both
// give the frames of the collection, the page indicator and the scrubber. Widgets created later
// lie above earlier ones, so the pages end up at the bottom and the controls over them.
void ContentViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    QWidget* root = view();
    // The spinner runs until the first reload (an indeterminate bar on the desktop).
    auto* spinner = new QProgressBar(root);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->resize(60, 12);
    m_loadingView = spinner;
    const auto configuration = m_reader->configuration();
    m_screenBounds = ReaderLayout::screenBounds(Platform::frame(root), bottomInset());
    // Must follow the line above, because setPageSize does nothing while the screen bounds are
    // unset.
    setPageSize(windowOrientation());

    m_collectionViewLayout->sectionInset = Platform::UIEdgeInsets{};
    m_collectionViewLayout->minimumLineSpacing = 0;
    m_collectionViewLayout->minimumInteritemSpacing = 0;
    m_collectionViewLayout->scrollDirection = ReaderLayout::pagesScrollHorizontally(direction())
                                                  ? Platform::UICollectionViewFlowLayout::ScrollDirection::horizontal
                                                  : Platform::UICollectionViewFlowLayout::ScrollDirection::vertical;

    const QColor background = backgroundColor();
    Platform::setBackgroundColor(root, background);

    auto* collection = new ReaderCollectionView(m_collectionViewLayout, root);
    collection->setGeometry(m_screenBounds->toRect());
    const auto me = self();
    // These pointers share ownership with the controller but point to its delegate and data source
    // parts.
    collection->setDelegate(std::shared_ptr<Platform::UICollectionViewDelegateFlowLayout>(me, this));
    collection->setDataSource(std::shared_ptr<Platform::UICollectionViewDataSource>(me, this));
    collection->setSnapsToPages(true);
    Platform::setBackgroundColor(collection, background);
    collection->setAllowsSelection(false);
    m_collectionView = collection;
    enableScrollBetweenChapters(true);
    collection->setContentInset(Platform::UIEdgeInsets{});
    // The scroll callbacks are kept by the collection, which belongs to the controller's own view.
    // A strong pointer in them would form a cycle. Capturing the raw collection is possible
    // because the callbacks are stored in the collection itself.
    const std::weak_ptr<ContentViewController> weak = me;
    collection->didScroll = [weak](Platform::UIScrollView& scrollView) {
        if (const auto controller = weak.lock()) {
            controller->scrollViewDidScroll(ScrollType::chapter, scrollView.contentOffset());
        }
    };
    collection->willBeginDragging = [weak, collection] {
        if (const auto controller = weak.lock()) {
            controller->scrollViewWillBeginDragging(ScrollType::chapter, collection->contentOffset());
        }
    };
    collection->didEndDragging = [weak](bool willDecelerate) {
        if (const auto controller = weak.lock()) {
            controller->scrollViewDidEndDragging(ScrollType::chapter, willDecelerate);
        }
    };
    collection->didEndDecelerating = [weak, collection] {
        if (const auto controller = weak.lock()) {
            controller->scrollViewDidEndDecelerating(ScrollType::chapter, collection->contentOffset(), std::nullopt);
        }
    };
    collection->show();

    // Never started, so never shown: kept as the layout asks.
    auto* activity = new QWidget(root);
    activity->setGeometry(int(m_screenBounds->width() / 2), int(m_screenBounds->height() / 2), 30, 30);
    Platform::setBackgroundColor(activity, QColor(Qt::gray));
    activity->hide();
    m_activityIndicator = activity;

    // The factory gets a copy of the maker, so creating a cell later does not depend on the
    // controller.
    const PageCell::PageViewMaker maker = m_pageViewMaker;
    collection->registerCell(reuseIdentifier, [maker] { return std::make_unique<PageCell::View>(maker); });
    configureNavBar();

    if (!configuration->hidePageIndicator) {
        const QRectF frame = ReaderLayout::pageIndicatorFrame(*m_screenBounds, m_pageIndicatorHeight, bottomInset());
        m_pageIndicatorView = new PageIndicatorView(frame, configuration, m_reader, root);
        Platform::setFrame(m_pageIndicatorView.data(), frame);
        m_pageIndicatorView->show();
    }
    const QRectF scrubberFrame = ReaderLayout::scrubberFrame(
        QSizeF(m_pageWidth, m_pageHeight), configuration->shouldHideNavigationOnTap || configuration->hideBars);
    m_scrollScrubber = makeScrollScrubber(scrubberFrame);
    if (m_scrollScrubber) {
        // The slider becomes a child of the root view, not of the collection, so it stays in place
        // while the pages scroll.
        if (QWidget* slider = m_scrollScrubber->slider()) {
            slider->setParent(root);
            slider->show();
        }
    }
    // The spinner was created first and would lie under all the widgets added since.
    if (m_loadingView) {
        m_loadingView->raise();
    }
    // Installed near the end, so that resizes during the setup do not start a layout pass over
    // views that do not exist yet.
    m_layoutWatcher = std::make_unique<LayoutWatcher>(*this);
    root->installEventFilter(m_layoutWatcher.get());
    watchKeys();
}

// Styles the bar again for the present mode and brings the page state and the indicator up to
// date, as these may have changed while another screen was in front.
void ContentViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    configureNavBar();
    pagesForCurrentPage(m_currentPage);
    if (m_pageIndicatorView) {
        m_pageIndicatorView->reloadView(true);
    }
}

// Runs for each resize of the root view and treats it either as a turn of the device or as a plain
// change of size. A turn goes through willRotate before the new sizes are set, and through
// willAnimateRotation and didRotate afterwards. A plain resize instead moves the collection so
// that the page on screen stays whole. On the first layout no orientation is known yet, so it
// never counts as a turn.
void ContentViewController::viewDidLayoutSubviews() {
    QWidget* root = viewIfLoaded();
    if (!root) {
        return;
    }
    m_screenBounds = ReaderLayout::screenBounds(Platform::frame(root), bottomInset());
    if (m_loadingView) {
        m_loadingView->move(root->rect().center() - m_loadingView->rect().center());
    }
    const Platform::UIInterfaceOrientation orientation = windowOrientation();
    const bool turned = m_currentOrientation && *m_currentOrientation != orientation;
    if (turned) {
        willRotate(orientation, 0);
    }
    // The page on screen before the new size: during a move (the bars hide as it scrolls,
    // and the view grows) it is already the target, not yet the current page.
    const bool across = ReaderLayout::pagesScrollHorizontally(direction());
    // Has to be the old page size, because the scroll offset still belongs to it; that is why
    // setPageSize comes later. With pages 400 wide, an offset of 830 is 2.075 pages and gives row
    // 2, and 620 is 1.55 pages and also gives row 2. Without a collection or a size, the current
    // page number is used.
    const double extent = across ? m_pageWidth : m_pageHeight;
    int shownRow = m_currentPageNumber - 1;
    if (m_collectionView && extent > 0) {
        const QPointF offset = m_collectionView->contentOffset();
        shownRow = int(std::lround((across ? offset.x() : offset.y()) / extent));
    }
    setPageSize(orientation);
    if (m_collectionView) {
        m_collectionView->setGeometry(m_screenBounds->toRect());
        // The layout is discarded and redone at once, so the check further down compares the
        // offset with the new frames.
        m_collectionViewLayout->invalidateLayout();
        m_collectionView->layoutSubviews();
    }
    updateSubviewFrames();
    // A window resized without turning keeps its page whole on screen.
    const Platform::IndexPath current{0, shownRow};
    // Pages that change from 400 to 500 wide move row 2 from 800 to 1000, so the old offset would
    // show parts of two pages. The move is not animated, and it is skipped when the offset already
    // fits.
    if (!turned && m_reader->isReaderReady() && m_collectionView && indexPathIsValid(current) &&
        !showsWhole(*m_collectionView, *m_collectionViewLayout, current)) {
        m_collectionView->scrollToItem(current,
                                       ReaderLayout::pagesScrollHorizontally(direction())
                                           ? Platform::UICollectionViewScrollPosition::left
                                           : Platform::UICollectionViewScrollPosition::top,
                                       false);
    }
    if (turned) {
        // didRotate is given the orientation the view came from, so it is read before the member
        // is overwritten at the end.
        const Platform::UIInterfaceOrientation from = *m_currentOrientation;
        willAnimateRotation(orientation, 0);
        didRotate(from);
    }
    // Known from the first layout on, so that the first turn after opening is a turn too.
    m_currentOrientation = orientation;
}

// Derives the page size from the screen bounds, so the bounds must be refreshed first. Before they
// exist the old size stays.
void ContentViewController::setPageSize(Platform::UIInterfaceOrientation orientation) {
    if (!m_screenBounds) {
        return;
    }
    const QSizeF size = ReaderLayout::pageSize(*m_screenBounds, orientation);
    m_pageWidth = size.width();
    m_pageHeight = size.height();
}

// Places the page indicator and the scrubber for the present bounds. The scrubber's frame is
// worked out from the page size, so setPageSize has to run before this.
void ContentViewController::updateSubviewFrames() {
    if (!m_screenBounds) {
        return;
    }
    if (m_pageIndicatorView) {
        Platform::setFrame(m_pageIndicatorView.data(),
                           ReaderLayout::pageIndicatorFrame(*m_screenBounds, m_pageIndicatorHeight, bottomInset()));
    }
    if (m_scrollScrubber) {
        const auto configuration = m_reader->configuration();
        const QRectF frame = ReaderLayout::scrubberFrame(
            QSizeF(m_pageWidth, m_pageHeight), configuration->shouldHideNavigationOnTap || configuration->hideBars);
        // The scrubber object and its slider widget are placed separately, and both need the same
        // frame.
        m_scrollScrubber->setFrame(frame);
        if (QWidget* slider = m_scrollScrubber->slider()) {
            Platform::setFrame(slider, frame);
        }
    }
}

void ContentViewController::enableScrollBetweenChapters(bool scrollEnabled) {
    if (m_collectionView) {
        m_collectionView->setScrollEnabled(scrollEnabled);
    }
}

// A horizontal mirror for right-to-left books, otherwise no change. It is applied to the
// collection and again to each page cell: the first mirror makes the pages run from right to left,
// and the second cancels it within the page (-1 * -1 = 1), so the text reads normally.
QTransform ContentViewController::cellTransform() const {
    return m_reader->needsRTLChange() ? QTransform::fromScale(-1, 1) : QTransform();
}

// Mirrors the collection as a whole. The cells get the matching mirror in cellForItem when they
// are dequeued.
void ContentViewController::setCollectionViewProgressiveDirection() {
    if (!m_collectionView) {
        return;
    }
    Platform::layer(m_collectionView).setTransform(cellTransform());
    m_collectionView->relayoutContent();
}

// Without a colour the collection turns transparent and the pages keep the background they have.
void ContentViewController::setCollectionViewBackgroundColor(std::optional<QColor> color) {
    if (!m_collectionView) {
        return;
    }
    Platform::setBackgroundColor(m_collectionView, color.value_or(QColor(Qt::transparent)));
    // A page held back shows the reader's background: the new one, as the page itself turns
    // to the new mode.
    if (color) {
        for (QWidget* child : m_collectionView->findChildren<QWidget*>()) {
            // The search returns all widgets below the collection, so the cast picks out the page
            // views among them.
            if (const auto* view = dynamic_cast<PageCell::View*>(child); view && view->cell()) {
                view->cell()->setBackgroundColor(*color);
            }
        }
    }
}

int ContentViewController::numberOfItems(Platform::UICollectionView&, int) { return m_totalPages; }

// Prepares the cell for one spine item and starts loading its page without waiting for it. Row 4
// shows spine resource 4 as page number 5. Without a book, or with another kind of cell, the
// dequeued cell is returned as it is; without a resource the cell is set up but nothing is loaded.
Platform::UICollectionViewCell* ContentViewController::cellForItem(Platform::UICollectionView& collectionView,
                                                                   const Platform::IndexPath& path) {
    auto* dequeued = collectionView.dequeueReusableCell(reuseIdentifier, path);
    auto* view = dynamic_cast<PageCell::View*>(dequeued);
    const auto book = m_reader->book();
    if (!view || !book) {
        return dequeued;
    }
    const std::shared_ptr<PageCell> cell = view->cell();
    const ePUB::ResourcePtr resource = book->spineResource(path.row());
    const int pageNumber = path.row() + 1;
    // Set before the load starts, so the delegate is in place for whatever the load reports.
    cell->setDelegate(std::shared_ptr<EPUBReaderPageCellDelegate>(self(), this));
    if (resource) {
        QPointer<Platform::UICollectionView> collection = &collectionView;
        QPointer<PageCell::View> shown = view;
        const Platform::IndexPath item = path;
        // The load runs after this method has returned, so it captures by value. The cell and the
        // reader are shared, while the two widgets are guarded pointers that turn null if the
        // widget is deleted.
        auto load = [cell, resource, pageNumber, reader = m_reader, collection, shown, item]() -> Platform::Async<void> {
            // A cell let go or given another item before its load began loads nothing here.
            if (!collection || !shown || collection->indexPathForCell(shown) != item) {
                co_return;
            }
            try {
                co_await cell->loadPage(resource, pageNumber, reader);
            } catch (...) {
                // The cell stays as it was; the next dequeue loads it again.
            }
        };
        Platform::Task<void>::on(Platform::MainActor::shared(), load);
    }
    // Applied on each dequeue, since a reused cell may still carry the transform of another
    // reading direction.
    Platform::layer(view).setTransform(cellTransform());
    return view;
}

// A page fills the collection view, except that pages scrolling sideways in portrait leave out the
// bottom safe area: a collection of 400 by 800 with an inset of 34 gives 400 by 766.
std::optional<QSizeF> ContentViewController::sizeForItem(Platform::UICollectionView& collectionView,
                                                         Platform::UICollectionViewLayout&, const Platform::IndexPath&) {
    QSizeF size(collectionView.width(), collectionView.height());
    const Platform::UIInterfaceOrientation orientation = windowOrientation();
    const bool portrait = orientation == Platform::UIInterfaceOrientation::portrait ||
                          orientation == Platform::UIInterfaceOrientation::portraitUpsideDown;
    if (portrait && direction() == ScrollDirection::horizontal) {
        size.setHeight(size.height() - bottomInset());
    }
    return size;
}

} // namespace zEREZed
