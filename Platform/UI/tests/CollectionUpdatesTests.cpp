/*
 * Lays out and updates a small collection whose numbers double as cell names, so a test can follow
 * one item while its index changes. The data source serves plain vectors, and the fixture wires it
 * to a flow layout, a view and a test clock. An update test edits the vectors first, then tells
 * the view what changed, and advances the clock to see cells move and fade. Running the main queue
 * afterwards delivers the completions and finishes the cleanup.
 */
#include "UITestSupport.h"

#include <Platform/Concurrency/TestClock.h>
#include <Platform/UI/UICollectionView.h>
#include <Platform/UI/UIView.h>

#include <QLabel>

#include <gtest/gtest.h>

using namespace Platform;
using namespace std::chrono_literals;

namespace {

// Items named by number, in sections, with a header per section.
struct Items : UICollectionViewDataSource, UICollectionViewDelegateFlowLayout {
    // The view reads its counts and cells from here, so a test must change this before it reports
    // an insertion or deletion.
    std::vector<std::vector<int>> sections;
    int numberOfItems(UICollectionView&, int section) override { return int(sections[section].size()); }
    std::optional<int> numberOfSections(UICollectionView&) override { return int(sections.size()); }
    UICollectionViewCell* cellForItem(UICollectionView& view, const IndexPath& path) override {
        auto* cell = view.dequeueReusableCell("cell", path);
        // The name is set on each request because a reused cell still carries that of its former
        // item.
        cell->setObjectName(QString::number(sections[path.section][path.item]));
        setBackgroundColor(cell, QColor(Qt::blue));
        return cell;
    }
    UICollectionReusableView* viewForSupplementaryElement(UICollectionView& view, const QString& kind,
                                                          const IndexPath& path) override {
        auto* header = view.dequeueReusableSupplementaryView(kind, "header", path);
        header->setObjectName(QStringLiteral("header %1").arg(path.section));
        setBackgroundColor(header, QColor(Qt::green));
        return header;
    }
    std::optional<QSizeF> referenceSizeForHeader(UICollectionView&, UICollectionViewLayout&, int section) override {
        // No value falls back to the layout's own header size, 30 high here, while a zero size
        // means no header at all.
        return section == 1 ? std::optional<QSizeF>(QSizeF(0, 0)) : std::nullopt; // the second has none
    }
};

// Members are destroyed in reverse order, so the view goes first, while its data source, layout
// and clock still exist.
struct Collection {
    Testing::TestClock clock;
    std::shared_ptr<UICollectionViewFlowLayout> layout = std::make_shared<UICollectionViewFlowLayout>();
    std::shared_ptr<Items> items = std::make_shared<Items>();
    std::unique_ptr<UICollectionView> view;
    explicit Collection(std::vector<std::vector<int>> sections) {
        // Items are as wide as the view, which gives one per row: below a header of 30, the item
        // at index n of the first section starts at 30 + 20n.
        layout->itemSize = QSizeF(100, 20);
        layout->minimumLineSpacing = 0;
        layout->headerReferenceSize = QSizeF(0, 30);
        items->sections = std::move(sections);
        view = std::make_unique<UICollectionView>(layout);
        view->resize(100, 300);
        // The identifiers are registered before the data source is set, since serving the first
        // cells already dequeues by them.
        view->registerCell<UICollectionViewCell>("cell");
        view->registerSupplementaryView<UICollectionReusableView>(UICollectionView::elementKindSectionHeader, "header");
        view->setDelegate(items);
        view->setDataSource(items);
        view->show();
    }
    // Searches only the cells the view counts as visible, and returns null when none bears the
    // number; a cell that is fading out is not found.
    UICollectionViewCell* cell(int name) const {
        for (UICollectionViewCell* cell : view->visibleCells()) {
            if (cell->objectName() == QString::number(name)) {
                return cell;
            }
        }
        return nullptr;
    }
};

} // namespace

TEST(CollectionHeaders, EachSectionStartsWithItsHeaderBeforeItsItems) {
    // The first header takes 0 to 30 and its two items reach 70. The second section has no header,
    // so its item fills 70 to 90; the third header runs to 120 and its item to 140, the content
    // height.
    Collection c({{1, 2}, {3}, {4}});
    const QString header = UICollectionView::elementKindSectionHeader;
    EXPECT_EQ(c.layout->frameForSupplementaryView(header, 0), QRectF(0, 0, 100, 30));
    EXPECT_EQ(c.layout->frameForSupplementaryView(header, 1), std::nullopt) << "the delegate gave it no size";
    EXPECT_EQ(c.layout->frameForSupplementaryView(header, 2), QRectF(0, 90, 100, 30));
    EXPECT_EQ(c.layout->frameForItem({0, 0}), QRectF(0, 30, 100, 20));
    EXPECT_EQ(c.layout->frameForItem({1, 0}), QRectF(0, 70, 100, 20));
    EXPECT_EQ(c.layout->frameForItem({2, 0}), QRectF(0, 120, 100, 20));
    EXPECT_EQ(c.view->contentSize(), QSizeF(100, 140));
    ASSERT_TRUE(c.view->supplementaryView(header, 2));
    EXPECT_EQ(c.view->supplementaryView(header, 2)->objectName(), "header 2");
    EXPECT_EQ(c.view->supplementaryView(header, 2)->geometry(), QRect(0, 90, 100, 30));
    const QImage image = UITest::drawn(c.view.get(), QStringLiteral("collection-headers"));
    // Height 100 lies in the third section's header, 90 to 120, and height 80 in the item above
    // it, 70 to 90.
    EXPECT_EQ(image.pixelColor(50, 100), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(50, 80), QColor(Qt::blue));
    EXPECT_THROW(c.view->dequeueReusableSupplementaryView(header, "footer", {0, 0}), std::invalid_argument);
}

TEST(CollectionUpdates, InsertedItemsFadeInAndTheOthersMoveOnTheClock) {
    Collection c({{1, 2, 3}});
    c.view->selectItem(IndexPath{0, 1}, false, UICollectionViewScrollPosition::none);
    c.items->sections[0] = {1, 9, 2, 3};
    std::vector<bool> completions;
    // The path is the new item's place in the changed data, where 9 stands at index 1.
    c.view->performBatchUpdates([&] { c.view->insertItems({{0, 1}}); },
                                [&](bool finished) { completions.push_back(finished); });
    ASSERT_TRUE(c.cell(9));
    EXPECT_EQ(alpha(c.cell(9)), 0);
    // Item 2 was at index 1, y 50, and moves to index 2, y 70. The checks in between ask only for
    // a value inside that range, so they do not depend on the easing curve.
    EXPECT_EQ(c.cell(2)->geometry().y(), 50) << "starts where it was";
    c.clock.advance(150ms);
    EXPECT_GT(c.cell(2)->geometry().y(), 50);
    EXPECT_LT(c.cell(2)->geometry().y(), 70);
    EXPECT_GT(alpha(c.cell(9)), 0);
    c.clock.advance(200ms);
    UITest::runMainQueue();
    EXPECT_EQ(c.cell(2)->geometry().y(), 70);
    EXPECT_EQ(c.cell(3)->geometry().y(), 90);
    EXPECT_EQ(alpha(c.cell(9)), 1);
    EXPECT_EQ(completions, std::vector<bool>{true});
    EXPECT_EQ(c.view->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 2}})) << "the selection follows its item";
}

TEST(CollectionUpdates, DeletedItemsFadeOutAndAreReused) {
    Collection c({{1, 2, 3}});
    // Fetched before the deletion, because the lookup by number no longer finds the cell
    // afterwards.
    UICollectionViewCell* leaving = c.cell(1);
    c.items->sections[0] = {2, 3};
    // Here the path is the item's place before the change, as item 1 is already gone from the
    // data.
    c.view->deleteItems({{0, 0}});
    EXPECT_EQ(c.view->visibleCells().size(), 2u);
    EXPECT_TRUE(leaving->isVisible()) << "fading out";
    c.clock.advance(150ms);
    EXPECT_GT(alpha(leaving), 0);
    EXPECT_LT(alpha(leaving), 1);
    c.clock.advance(200ms);
    UITest::runMainQueue();
    EXPECT_FALSE(leaving->isVisible());
    EXPECT_EQ(alpha(leaving), 1) << "ready for reuse";
    EXPECT_EQ(c.cell(2)->geometry().y(), 30);
    c.items->sections[0] = {2, 3, 7};
    c.view->insertItems({{0, 2}});
    // The same pointer shows that the faded cell went back to the reuse pool and was not replaced
    // by a new one.
    EXPECT_EQ(c.cell(7), leaving) << "dequeued again";
    // Lets the insertion's animation run out before the fixture is torn down.
    c.clock.advance(1s);
    UITest::runMainQueue();
}
