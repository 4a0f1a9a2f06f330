/*
 * Exercises the free helpers for collection, table, scroll and stack views against small fakes.
 * Source answers with counts that a test can change, FlowDelegate with an optional inset, and two
 * layouts report a fixed content size, so the size arithmetic does not depend on cells. A test
 * that changes an attached source calls reloadData() before it looks at the view again. The stack
 * test watches widgets through QPointer to see which ones survive.
 */
#include <Fundrel/CollectionHelpers.h>

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

using namespace Fundrel;
using Platform::IndexPath;

namespace {

// typeName() is the reuse identifier under which the typed helpers register and dequeue the cell.
struct PageCell : Platform::UICollectionViewCell {
    static QString typeName() { return "PageCell"; }
};
struct OtherCell : Platform::UICollectionViewCell {
    static QString typeName() { return "OtherCell"; }
};

struct Source : Platform::UICollectionViewDataSource {
    std::vector<int> counts{6};
    // When false, the source gives no section count and selectAll() covers section 0 alone,
    // whatever counts holds.
    bool answersSections = true;
    int numberOfItems(Platform::UICollectionView&, int section) override {
        // A section past the end reports no items instead of reading beyond the vector.
        return section < int(counts.size()) ? counts[section] : 0;
    }
    std::optional<int> numberOfSections(Platform::UICollectionView&) override {
        return answersSections ? std::optional(int(counts.size())) : std::nullopt;
    }
    // PageCell has to be registered with the view before the view asks for its first cell.
    Platform::UICollectionViewCell* cellForItem(Platform::UICollectionView& view, const IndexPath& path) override {
        return dequeueReusableCell<PageCell>(view, path);
    }
};

struct FlowDelegate : Platform::UICollectionViewDelegateFlowLayout {
    // nullopt leaves the layout's sectionInset in force; a value takes its place.
    std::optional<Platform::UIEdgeInsets> inset;
    std::optional<Platform::UIEdgeInsets> insetForSection(Platform::UICollectionView&, Platform::UICollectionViewLayout&,
                                                          int) override {
        return inset;
    }
};

/// Layouts whose content is 1000 × 800 whatever they hold.
struct PlainLayout : Platform::UICollectionViewLayout {
    void prepare(Platform::UICollectionView&) override { m_contentSize = QSizeF(1000, 800); }
};
// Differs from PlainLayout in its base class alone, and that is what makes a section inset apply.
struct FixedFlowLayout : Platform::UICollectionViewFlowLayout {
    void prepare(Platform::UICollectionView&) override { m_contentSize = QSizeF(1000, 800); }
};

} // namespace

TEST(CollectionHelpers, DoublePageChoiceTakesTheCentralCellsByX) {
    const QRectF bounds(0, 0, 1000, 800);
    const IndexPath a{0, 0}, b{0, 1}, c{0, 2};
    struct Case {
        const char* name;
        std::vector<VisibleCell> cells;
        std::optional<IndexPath> western, manga;
    };
    // Candidates must overlap the middle of the bounds, which starts a quarter in: a cell ending
    // at 250 of 1000 only touches it and is left out. Among them the smallest x wins, or the
    // largest for manga. Cells with equal x keep their listed order, so the first listed wins one
    // way and the last the other. A chosen cell without an index path gives nullopt.
    const std::vector<Case> cases = {
        {"side by side", {{QRectF(500, 0, 500, 800), b}, {QRectF(0, 0, 500, 800), a}}, a, b},
        {"outer quarter only", {{QRectF(0, 0, 250, 800), a}, {QRectF(300, 0, 400, 800), b}}, b, b},
        {"touching the central region", {{QRectF(0, 0, 250, 800), a}}, std::nullopt, std::nullopt},
        {"equal x keeps the listed order", {{QRectF(300, 0, 400, 800), b}, {QRectF(300, 0, 400, 800), c}}, b, c},
        {"no cells", {}, std::nullopt, std::nullopt},
        {"unknown cell", {{QRectF(300, 0, 400, 800), std::nullopt}}, std::nullopt, std::nullopt},
        {"scrolled bounds", {{QRectF(1000, 0, 500, 800), b}, {QRectF(1500, 0, 500, 800), c}}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(currentIndexPathForDoublePageLayout(bounds, c.cells, false), c.western) << c.name;
        EXPECT_EQ(currentIndexPathForDoublePageLayout(bounds, c.cells, true), c.manga) << c.name;
    }
    // The middle moves with the origin of the bounds. Here it starts at 1250 and both cells reach
    // into it, so the larger x wins; for bounds starting at 0 the same cells gave nothing.
    EXPECT_EQ(currentIndexPathForDoublePageLayout(QRectF(1000, 0, 1000, 800),
                                                  {{QRectF(1000, 0, 500, 800), b}, {QRectF(1500, 0, 500, 800), c}}, true),
              c);
}

TEST(CollectionHelpers, AvailableSizeSubtractsTheInsetsThatApply) {
    const QSizeF content(1000, 800);
    const Platform::UIEdgeInsets ten{10, 10, 10, 10}, twenty{20, 20, 20, 20};
    // Both insets come off at both ends: 1000 − 20 − 40 = 940 and 800 − 20 − 40 = 740.
    EXPECT_EQ(availableSizeIn(content, ten, twenty), QSizeF(940, 740));
    EXPECT_EQ(availableSizeIn(content, ten, std::nullopt), QSizeF(980, 780));
    EXPECT_EQ(availableSizeIn(QSizeF(10, 10), ten, std::nullopt), QSizeF(-10, -10)) << "not clamped";

    auto delegate = std::make_shared<FlowDelegate>();
    auto layout = std::make_shared<FixedFlowLayout>();
    layout->sectionInset = twenty;
    Platform::UICollectionView flow(layout);
    flow.setDelegate(delegate);
    flow.setContentInset(ten);
    // The sums below start from this size, so the layout must have been applied by now.
    ASSERT_EQ(flow.contentSize(), content);
    EXPECT_EQ(availableSizeIn(flow, 0), QSizeF(940, 740)) << "the layout's inset when the delegate has none";
    delegate->inset = Platform::UIEdgeInsets{0, 5, 0, 5};
    // The delegate's inset replaces the layout's 20 and is not added to it: 1000 − 20 − 10 = 970
    // and 800 − 20 − 0 = 780.
    EXPECT_EQ(availableSizeIn(flow, 0), QSizeF(970, 780));
    Platform::UICollectionView plain(std::make_shared<PlainLayout>());
    plain.setDelegate(delegate);
    plain.setContentInset(ten);
    // The same delegate is attached, but without a flow layout its inset is not counted and only
    // the content inset comes off.
    EXPECT_EQ(availableSizeIn(plain, 0), QSizeF(980, 780));
}

TEST(CollectionHelpers, CellsAreRegisteredDequeuedAndReusedByType) {
    auto source = std::make_shared<Source>();
    auto layout = std::make_shared<Platform::UICollectionViewFlowLayout>();
    // With no spacing, two of these cells fill a row of the 200 × 100 view. One row is visible at
    // a time, and six items make the content 300 high.
    layout->itemSize = QSizeF(100, 100);
    layout->minimumInteritemSpacing = 0;
    layout->minimumLineSpacing = 0;
    Platform::UICollectionView view(layout);
    view.resize(200, 100);
    // Comes before setDataSource() because the source dequeues PageCell, and an identifier that is
    // not registered throws.
    registerCellClass<PageCell>(view);
    EXPECT_TRUE(view.isRegistered("PageCell"));
    view.setDataSource(source);
    ASSERT_EQ(view.visibleCells().size(), 2u);
    EXPECT_EQ(view.indexPathForCell(view.visibleCells()[1]), (IndexPath{0, 1}));
    EXPECT_EQ(flowLayout(view), layout.get());
    // Files a factory for PageCell under the other type's name. The typed helper checks what it
    // receives and returns null, while an unknown name throws.
    view.registerCell("OtherCell", [] { return std::make_unique<PageCell>(); });
    EXPECT_EQ(dequeueReusableCell<OtherCell>(view, {0, 0}), nullptr) << "a cell of another type";
    EXPECT_THROW(view.dequeueReusableCell("Nothing", {0, 0}), std::invalid_argument);

    // A QPointer turns null when its cell is destroyed, which tells recycling from rebuilding.
    QPointer<Platform::UICollectionViewCell> first = view.visibleCells()[0];
    // 200 is the furthest this content scrolls, 300 − 100, and brings up items 4 and 5.
    view.setContentOffset(QPointF(0, 200)); // rows 2 and 3 of the 3×2 grid
    EXPECT_EQ(view.indexPathsForVisibleItems(), (std::vector<IndexPath>{{0, 4}, {0, 5}}));
    EXPECT_TRUE(first) << "recycled, not destroyed";
    const auto visible = view.visibleCells();
    EXPECT_NE(std::find(visible.begin(), visible.end(), first.data()), visible.end()) << "reused";
    EXPECT_FALSE(isEmpty(view, 0));
    EXPECT_TRUE(isEmpty(view, 3));
    EXPECT_TRUE(isIndexPathAvailable(view, {0, 5}));
    // One past the last item, a section that does not exist, and a negative index in either place.
    for (const IndexPath& path : std::vector<IndexPath>{{0, 6}, {1, 0}, {-1, 0}, {0, -1}}) {
        EXPECT_FALSE(isIndexPathAvailable(view, path)) << path.section << "," << path.item;
    }
}

TEST(CollectionHelpers, SelectAllFollowsTheDataSource) {
    auto source = std::make_shared<Source>();
    Platform::UICollectionView view(std::make_shared<Platform::UICollectionViewFlowLayout>());
    view.resize(300, 300);
    registerCellNib<PageCell>(view);
    view.setAllowsMultipleSelection(true);
    // 2 + 0 + 3 gives the five selected items; the empty section in the middle must not end the
    // walk.
    source->counts = {2, 0, 3};
    view.setDataSource(source);
    selectAll(view, false);
    EXPECT_EQ(view.indexPathsForSelectedItems().size(), 5u);
    deselectAll(view, false);
    EXPECT_TRUE(view.indexPathsForSelectedItems().empty());

    source->answersSections = false;
    view.reloadData();
    selectAll(view, false);
    EXPECT_EQ(view.indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 0}, {0, 1}})) << "section 0 only";
    resetSelection(view);
    EXPECT_TRUE(view.indexPathsForSelectedItems().empty());

    source->answersSections = true;
    // An answer of zero sections, unlike no answer, leaves not even section 0 to select.
    source->counts = {};
    view.reloadData();
    selectAll(view, false);
    EXPECT_TRUE(view.indexPathsForSelectedItems().empty());
    EXPECT_EQ(tapGestureRecognizers(view).size(), 1u);

    Platform::UITableView table;
    table.resize(200, 300);
    table.registerCell<Platform::UITableViewCell>("Cell");
    auto rows = std::make_shared<Source>();
    // The inherited method would ask for PageCell, which this table has not registered.
    struct Rows : Source {
        Platform::UICollectionViewCell* cellForItem(Platform::UICollectionView& v, const IndexPath& p) override {
            return v.dequeueReusableCell("Cell", p);
        }
    };
    auto tableSource = std::make_shared<Rows>();
    table.setDataSource(tableSource);
    table.setAllowsMultipleSelection(true);
    for (int row = 0; row < 4; ++row) {
        table.selectRow(IndexPath::forRow(row, 0), false, Platform::UICollectionViewScrollPosition::none);
    }
    // The list names the rows to spare: of rows 0 to 3, only row 2 stays selected.
    deselectAllRows(table, {IndexPath::forRow(2, 0)}, false);
    EXPECT_EQ(table.indexPathsForSelectedRows(), (std::vector<IndexPath>{{0, 2}}));
}

TEST(CollectionHelpers, ScrollFacts) {
    Platform::UIScrollView scroll;
    scroll.resize(400, 300);
    scroll.setContentSize(QSizeF(1000, 300));
    // The furthest offset is 1000 − 400 = 600, and the limit itself is still allowed.
    EXPECT_TRUE(canScrollToOffsetInBounds(scroll, QPointF(600, 0)));
    EXPECT_FALSE(canScrollToOffsetInBounds(scroll, QPointF(601, 0)));
    EXPECT_TRUE(isUserNotScrolling(scroll));
    EXPECT_FALSE(isOrWasZooming(scroll)) << "no pinch recognizer";
    centerContent(scroll, false);
    // Half the surplus on each axis: (1000 − 400) / 2 = 300 and (300 − 300) / 2 = 0. The smaller
    // content below gives (200 − 400) / 2 and (100 − 300) / 2, both −100.
    EXPECT_EQ(scroll.contentOffset(), QPointF(300, 0));
    scroll.setContentSize(QSizeF(200, 100));
    centerContent(scroll, false);
    EXPECT_EQ(scroll.contentOffset(), QPointF(-100, -100)) << "smaller content gives a negative offset";

    // Setting a zoom range is what gives the view its pinch recognizer.
    scroll.setZoomScaleRange(1, 4);
    ASSERT_NE(scroll.pinchGestureRecognizer(), nullptr);
    scroll.pinchGestureRecognizer()->setState(Platform::UIGestureRecognizer::State::ended);
    EXPECT_TRUE(isOrWasZooming(scroll)) << "a pinch that just ended still counts";
    // The ended state lasts until the event loop has turned, so code running before that can still
    // tell that a zoom took place.
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(isOrWasZooming(scroll));
}

TEST(CollectionHelpers, StacksAreRebuiltWithSeparators) {
    Platform::UIStackView stack(Platform::UIStackView::Axis::vertical);
    // These turn null when the widgets are deleted, which shows what the stack keeps and what it
    // drops.
    QPointer<QWidget> a = new QWidget, b = new QWidget, c = new QWidget;
    a->setObjectName("A");
    b->setObjectName("B");
    c->setObjectName("C");
    int built = 0;
    // Makes a new widget on each call. One shared separator would be moved along instead of
    // repeated, as happens to a view that is given twice.
    auto line = [&]() -> QWidget* {
        ++built;
        auto* separator = new QWidget;
        separator->setObjectName("line");
        return separator;
    };
    auto names = [&] {
        std::vector<QString> out;
        for (QWidget* view : stack.arrangedSubviews()) {
            out.push_back(view->objectName());
        }
        return out;
    };
    configureWith(stack, {a, b, c}, line);
    EXPECT_EQ(names(), (std::vector<QString>{"A", "line", "B", "line", "C"}));
    // A null from the factory means no separator at that place, and the lines from the first call
    // are gone.
    configureWith(stack, {a, b, c}, [] { return nullptr; }); // the same views again stay alive
    EXPECT_EQ(names(), (std::vector<QString>{"A", "B", "C"}));
    configureWith(stack, {a, c, a}, line);
    EXPECT_EQ(names(), (std::vector<QString>{"C", "line", "A"})) << "arranged again, A moves last; no separator follows it";
    EXPECT_TRUE(b.isNull()) << "a view not given again is dropped";
    built = 0;
    // Ownership passes to the caller: C, the line and A come back in arranged order, without a
    // parent, and die when the vector is cleared.
    auto removed = removeAllArrangedSubviews(stack);
    ASSERT_EQ(removed.size(), 3u);
    EXPECT_EQ(removed[0].get(), c.data());
    EXPECT_EQ(c->parentWidget(), nullptr);
    // With no views there is nothing to separate, so the factory must not be called.
    configureWith(stack, {}, line);
    EXPECT_EQ(built, 0);
    EXPECT_TRUE(stack.arrangedSubviews().empty());
    removed.clear();
    EXPECT_TRUE(c.isNull());
}
