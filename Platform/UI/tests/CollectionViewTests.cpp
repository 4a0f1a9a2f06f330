/*
 * Drives a flow-layout collection view and a stack view through their public calls and synthetic
 * mouse events, comparing frames, offsets and selections with hand-computed values. Grid answers
 * the view's questions about counts and cells and logs what gets selected, so one object can serve
 * as both data source and delegate. The collection tests configure the layout, size the view and
 * register "cell" before attaching the grid. Timed behaviour runs on a TestClock, so it moves only
 * when a test advances it.
 */
#include <Platform/Concurrency/TestClock.h>
#include <Platform/UI/CALayer.h>
#include <Platform/UI/UICollectionView.h>
#include <Platform/UI/UIStackView.h>

#include "UITestSupport.h"

#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace Platform;
using namespace std::chrono_literals;

namespace {

// Holds one entry in counts per section. The lookup in numberOfItems is unchecked, so counts must
// be filled before the view asks, and numberOfSections keeps the section numbers within its size.
struct Grid : UICollectionViewDataSource, UICollectionViewDelegate {
    std::vector<int> counts;
    std::vector<IndexPath> selected;
    int numberOfItems(UICollectionView&, int section) override { return counts[section]; }
    std::optional<int> numberOfSections(UICollectionView&) override { return int(counts.size()); }
    UICollectionViewCell* cellForItem(UICollectionView& view, const IndexPath& path) override {
        // The identifier has to match the one each test passes to registerCell.
        return view.dequeueReusableCell("cell", path);
    }
    void didSelectItem(UICollectionView&, const IndexPath& path) override { selected.push_back(path); }
};

// Sends one left-button event at a point in the widget's own coordinates. A release lists no held
// buttons, because Qt's button state already excludes the one just let go. sendEvent is
// synchronous, so handlers have run when this returns.
void mouse(QWidget* widget, QEvent::Type type, QPointF at) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

TEST(CollectionView, FlowLayoutWrapsLinesInsideTheSectionInsets) {
    struct Case {
        const char* name;
        UICollectionViewFlowLayout::ScrollDirection direction;
        std::vector<int> counts;
        std::vector<std::pair<IndexPath, QRectF>> frames;
        QSizeF content;
    };
    using D = UICollectionViewFlowLayout::ScrollDirection;
    // Vertical: the insets leave 90 points, which two items fill exactly (40 + 10 + 40), so the
    // third wraps to y = 10 + 30 + 10 = 50. Section 0 ends at 50 + 30 + 10 = 90, section 1 starts
    // at 90 + 10 = 100, and the content is 100 + 30 + 10 = 140 high. Horizontal: 80 points of
    // height hold two items (30 + 10 + 30), so the third starts a column at x = 5 + 40 + 10 = 55.
    const std::vector<Case> cases = {
        {"vertical", D::vertical, {3, 1},
         {{{0, 0}, QRectF(5, 10, 40, 30)}, {{0, 1}, QRectF(55, 10, 40, 30)}, {{0, 2}, QRectF(5, 50, 40, 30)},
          {{1, 0}, QRectF(5, 100, 40, 30)}},
         QSizeF(100, 140)},
        {"horizontal", D::horizontal, {3},
         {{{0, 0}, QRectF(5, 10, 40, 30)}, {{0, 1}, QRectF(5, 50, 40, 30)}, {{0, 2}, QRectF(55, 10, 40, 30)}},
         QSizeF(100, 100)},
    };
    for (const Case& c : cases) {
        auto layout = std::make_shared<UICollectionViewFlowLayout>();
        layout->itemSize = QSizeF(40, 30);
        layout->minimumInteritemSpacing = 10;
        layout->minimumLineSpacing = 10;
        layout->sectionInset = UIEdgeInsets{10, 5, 10, 5};
        layout->scrollDirection = c.direction;
        auto grid = std::make_shared<Grid>();
        grid->counts = c.counts;
        UICollectionView view(layout);
        view.resize(100, 100);
        view.registerCell<UICollectionViewCell>("cell");
        view.setDataSource(grid);
        // Frames are read with no show() and no event loop turn, so the layout has to be ready as
        // soon as it is asked.
        for (const auto& [path, frame] : c.frames) {
            EXPECT_EQ(layout->frameForItem(path), frame) << c.name << " " << path.section << "," << path.item;
        }
        EXPECT_EQ(view.contentSize(), c.content) << c.name;
    }
}

TEST(CollectionView, ATapSelectsAndPagingSettlesOnAPage) {
    // Created before the view, so the settling after the drag runs on test time.
    Testing::TestClock clock;
    auto layout = std::make_shared<UICollectionViewFlowLayout>();
    // Items are as large as the view and have no spacing, so page n starts at x = 200n and shows
    // exactly item n.
    layout->itemSize = QSizeF(200, 100);
    layout->minimumLineSpacing = 0;
    layout->minimumInteritemSpacing = 0;
    layout->scrollDirection = UICollectionViewFlowLayout::ScrollDirection::horizontal;
    auto grid = std::make_shared<Grid>();
    grid->counts = {4};
    UICollectionView view(layout);
    view.resize(200, 100);
    view.registerCell<UICollectionViewCell>("cell");
    view.setDataSource(grid);
    view.setDelegate(grid);
    view.show();

    mouse(&view, QEvent::MouseButtonPress, QPointF(50, 50));
    mouse(&view, QEvent::MouseButtonRelease, QPointF(50, 50));
    EXPECT_EQ(grid->selected, (std::vector<IndexPath>{{0, 0}}));
    EXPECT_TRUE(view.cellForItem({0, 0})->isSelected());

    view.setPagingEnabled(true);
    mouse(&view, QEvent::MouseButtonPress, QPointF(180, 50));
    mouse(&view, QEvent::MouseMove, QPointF(120, 50));
    mouse(&view, QEvent::MouseMove, QPointF(40, 50)); // 140 points: past half a page
    mouse(&view, QEvent::MouseButtonRelease, QPointF(40, 50));
    EXPECT_TRUE(view.isDecelerating());
    // Gives the settling its time, then lets queued main-queue work run before the final offset is
    // read.
    clock.advance(300ms);
    UITest::runMainQueue();
    EXPECT_EQ(view.contentOffset(), QPointF(200, 0));
    EXPECT_FALSE(view.isDecelerating());
    EXPECT_EQ(view.indexPathsForVisibleItems(), (std::vector<IndexPath>{{0, 1}}));
}

TEST(StackView, RemovedArrangedViewsStaySubviews) {
    UIStackView stack(UIStackView::Axis::horizontal);
    stack.resize(300, 50);
    // Created without a parent; adding them makes them children of the stack, which then owns them
    // in the usual Qt way.
    auto* a = new QWidget;
    auto* b = new QWidget;
    stack.addArrangedSubview(a);
    stack.addArrangedSubview(b);
    stack.setDistribution(UIStackView::Distribution::fillEqually);
    stack.show();
    EXPECT_EQ(a->width(), b->width());
    // Only the arrangement forgets the view. It keeps its parent, so the stack still deletes it.
    stack.removeArrangedSubview(a);
    EXPECT_EQ(a->parentWidget(), &stack);
    EXPECT_EQ(stack.arrangedSubviews(), (std::vector<QWidget*>{b}));
    // An arranged view may be deleted directly; the stack must drop it from its list or it would
    // keep a dangling pointer.
    delete b;
    EXPECT_TRUE(stack.arrangedSubviews().empty());
}

TEST(CollectionView, AMirroredViewRunsItsItemsFromTheRight) {
    auto layout = std::make_shared<UICollectionViewFlowLayout>();
    layout->itemSize = QSizeF(100, 100);
    layout->minimumLineSpacing = 0;
    layout->minimumInteritemSpacing = 0;
    layout->scrollDirection = UICollectionViewFlowLayout::ScrollDirection::horizontal;
    auto grid = std::make_shared<Grid>();
    grid->counts = {4};
    UICollectionView view(layout);
    view.resize(200, 100);
    view.registerCell<UICollectionViewCell>("cell");
    view.setDataSource(grid);
    view.setDelegate(grid);
    // The mirroring comes from the layer's transform alone: the layout is configured as for an
    // ordinary horizontal view.
    layer(&view).setTransform(QTransform::fromScale(-1, 1));
    EXPECT_TRUE(view.isHorizontallyMirrored());
    // Asks Qt where the cell widget really sits in the view, not where the layout puts it. A path
    // without a cell gives an empty rectangle, so the comparison fails instead of dereferencing
    // null.
    auto onScreen = [&](const IndexPath& path) {
        UICollectionViewCell* cell = view.cellForItem(path);
        return cell ? QRect(cell->mapTo(&view, QPoint(0, 0)), cell->size()) : QRect();
    };
    // An item at distance d from the leading edge lands at x = 200 - d - 100: item 0 at 100, item
    // 1 at 0.
    EXPECT_EQ(onScreen({0, 0}), QRect(100, 0, 100, 100)) << "the first item on the right";
    EXPECT_EQ(onScreen({0, 1}), QRect(0, 0, 100, 100));
    view.setContentOffset(QPointF(200, 0));
    EXPECT_EQ(onScreen({0, 2}), QRect(100, 0, 100, 100));
    // At offset 200 items 2 and 3 are showing, with item 3 on the left. Without mirrored hit
    // testing, x = 50 would pick item 2.
    mouse(&view, QEvent::MouseButtonPress, QPointF(50, 50));
    mouse(&view, QEvent::MouseButtonRelease, QPointF(50, 50));
    EXPECT_EQ(grid->selected, (std::vector<IndexPath>{{0, 3}})) << "the item shown under the click";
}

TEST(CollectionView, ScrollingToAnItemKeepsItsSectionInsetAndStaysInsideTheContent) {
    using P = UICollectionViewScrollPosition;
    using D = UICollectionViewFlowLayout::ScrollDirection;
    // Targets keep the section inset beside the item: left for item 2 is 115 - 15 = 100, and right
    // for item 3 is 205 + 15 - 100 = 120. Centring ignores it: item 2 gives 115 + 20 - 50 = 85.
    // Results are then clamped to the scrollable range.
    struct Case {
        D direction;
        UIEdgeInsets contentInset;
        P position;
        int item;
        QPointF offset;
    };
    // Horizontal: a 100 × 40 strip of six 40-point items 10 apart, section inset 15 at either
    // end: items at x = 15 + 50n, content 320 wide. Vertical: ten 44-point rows in a view 132
    // high, section inset 10 above and below: rows at y = 10 + 44n, content 460 high.
    const std::vector<Case> cases = {
        {D::horizontal, {}, P::left, 2, {100, 0}},
        {D::horizontal, {}, P::left, 0, {0, 0}},
        {D::horizontal, {}, P::left, 5, {220, 0}}, // 250 would show past the end
        {D::horizontal, {}, P::right, 3, {120, 0}},
        {D::horizontal, {}, P::right, 0, {0, 0}},
        {D::horizontal, {}, P::centeredHorizontally, 2, {85, 0}},
        {D::horizontal, {}, P::centeredHorizontally, 5, {220, 0}},
        {D::horizontal, UIEdgeInsets{0, 20, 0, 20}, P::centeredHorizontally, 0, {-15, 0}},
        {D::horizontal, UIEdgeInsets{0, 20, 0, 20}, P::right, 5, {220, 0}},
        {D::horizontal, UIEdgeInsets{0, 20, 0, 20}, P::centeredHorizontally, 5, {235, 0}},
        {D::horizontal, {}, P::none, 5, {0, 0}},
        {D::vertical, {}, P::top, 3, {0, 132}},
        {D::vertical, {}, P::top, 9, {0, 328}},
        {D::vertical, {}, P::bottom, 0, {0, 0}},
        {D::vertical, {}, P::bottom, 5, {0, 152}},
        {D::vertical, {}, P::centeredVertically, 5, {0, 186}},
        {D::vertical, {}, P::centeredVertically, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        const bool horizontal = c.direction == D::horizontal;
        auto layout = std::make_shared<UICollectionViewFlowLayout>();
        layout->scrollDirection = c.direction;
        layout->itemSize = horizontal ? QSizeF(40, 40) : QSizeF(100, 44);
        layout->minimumLineSpacing = horizontal ? 10 : 0;
        layout->sectionInset = horizontal ? UIEdgeInsets{0, 15, 0, 15} : UIEdgeInsets{10, 0, 10, 0};
        auto grid = std::make_shared<Grid>();
        grid->counts = {horizontal ? 6 : 10};
        UICollectionView view(layout);
        view.resize(horizontal ? QSize(100, 40) : QSize(100, 132));
        view.registerCell<UICollectionViewCell>("cell");
        view.setDataSource(grid);
        // Set before scrolling because it widens the allowed range, here from 0..220 to -20..240.
        // That is why centring item 0 may reach 15 + 20 - 50 = -15 and item 5 may reach 235.
        view.setContentInset(c.contentInset);
        // Not animated, so the offset can be checked at once.
        view.scrollToItem({0, c.item}, c.position, false);
        EXPECT_EQ(view.contentOffset(), c.offset)
            << (horizontal ? "horizontal" : "vertical") << " position " << int(c.position) << " item " << c.item
            << ": got " << view.contentOffset().x() << ", " << view.contentOffset().y();
    }
}
