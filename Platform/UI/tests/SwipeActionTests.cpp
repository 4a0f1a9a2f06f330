/*
 * Swipes table rows with synthetic mouse events and checks when the actions open, run and close.
 * Rows serves as data source and delegate and logs the actions performed; Table joins it to a
 * visible view of three rows and a test clock. A test drags, calls settle so that animations and
 * queued completions finish, and then reads the swiped row, the buttons or the cell geometry.
 * Delete reports that it is done at once, while Flag keeps its callback for the test to call.
 */
#include "UITestSupport.h"

#include <Platform/Concurrency/TestClock.h>
#include <Platform/UI/UITableView.h>
#include <Platform/UI/UIView.h>

#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace Platform;
using namespace std::chrono_literals;

namespace {

// Delivers the event synchronously, so the view has handled it by the time this returns.
void mouse(QWidget* widget, QEvent::Type type, QPointF at) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// Moves in two steps, through the midpoint and then to the end, so the view sees a movement under
// way before the release.
void drag(QWidget* widget, QPointF from, QPointF to) {
    mouse(widget, QEvent::MouseButtonPress, from);
    mouse(widget, QEvent::MouseMove, (from + to) / 2);
    mouse(widget, QEvent::MouseMove, to);
    mouse(widget, QEvent::MouseButtonRelease, to);
}

struct Rows : UICollectionViewDataSource, UITableViewDelegate {
    std::vector<std::string> performed;
    QWidget* source = nullptr;
    // Flag's completion callback, kept so that a test decides when the action ends.
    std::function<void(bool)> pending;
    // Optional hook that runs inside Delete, before the action reports that it is done.
    std::function<void()> onDelete;
    int count = 3;
    std::shared_ptr<UISwipeActionsConfiguration> trailing = std::make_shared<UISwipeActionsConfiguration>();

    Rows() {
        // The order matters: the first action sits outermost and is the one a full swipe performs.
        // The handlers capture a plain `this` because Rows owns them through `trailing`; a shared
        // pointer to Rows would form a cycle.
        trailing->actions = {
            std::make_shared<UIContextualAction>(UIContextualAction::Style::destructive, "Delete",
                                                 [this](UIContextualAction&, QWidget* view, std::function<void(bool)> done) {
                                                     performed.push_back("Delete");
                                                     source = view;
                                                     if (onDelete) {
                                                         onDelete();
                                                     }
                                                     done(true);
                                                 }),
            std::make_shared<UIContextualAction>(UIContextualAction::Style::normal, "Flag",
                                                 [this](UIContextualAction&, QWidget* view, std::function<void(bool)> done) {
                                                     performed.push_back("Flag");
                                                     source = view;
                                                     pending = std::move(done); // finished later
                                                 })};
    }
    int numberOfItems(UICollectionView&, int) override { return count; }
    UICollectionViewCell* cellForItem(UICollectionView& view, const IndexPath& path) override {
        // The cast relies on "row" being registered as UITableViewCell, which Table does before it
        // sets the data source.
        auto* cell = static_cast<UITableViewCell*>(view.dequeueReusableCell("row", path));
        cell->textLabel()->setText(QStringLiteral("Row %1").arg(path.item));
        setBackgroundColor(cell, QColor(Qt::white));
        return cell;
    }
    std::shared_ptr<UISwipeActionsConfiguration> trailingSwipeActionsConfiguration(UITableView&, const IndexPath& path) override {
        // Row 2 has no actions, which gives the tests a row that must not open.
        return path.item == 2 ? nullptr : trailing;
    }
};

// Members are destroyed in reverse order, so the view goes first, while its rows and the clock
// still exist.
struct Table {
    Testing::TestClock clock;
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    UITableView view;
    Table() {
        // Exactly three rows of 44 points, with centres at y = 22, 66 and 110.
        view.resize(320, 132);
        view.registerCell<UITableViewCell>("row");
        view.setDelegate(rows);
        view.setDataSource(rows);
        view.show();
    }
    // Advances the clock before running the queue, so that completions queued by a finished
    // animation are run too.
    void settle() {
        clock.advance(300ms);
        UITest::runMainQueue();
    }
};

} // namespace

TEST(SwipeActions, ADragPastHalfTheActionsOpensTheRowAndAnActionClosesItWhenDone) {
    Table t;
    // A swipe of 100 points on row 1. Half of the 148 points of actions is 74, so on release the
    // row goes on to open fully.
    drag(&t.view, QPointF(300, 66), QPointF(200, 66));
    ASSERT_EQ(t.view.swipedRow(), (IndexPath{0, 1}));
    t.settle();
    EXPECT_EQ(t.view.swipeOffset(), -148) << "two actions, 74 points each";
    const QImage open = UITest::drawn(&t.view, QStringLiteral("swipe-open"));
    // Beside the titles: Delete, the first action, outermost, then Flag.
    EXPECT_EQ(open.pixelColor(316, 48), QColor(255, 59, 48));
    // The actions begin at 320 - 148 = 172: Flag covers 172 to 246 and Delete 246 to 320. So x =
    // 176 is just inside Flag and 170 still on the row.
    EXPECT_EQ(open.pixelColor(176, 48), QColor(142, 142, 147));
    EXPECT_EQ(open.pixelColor(170, 48), QColor(Qt::white)) << "the row, moved aside";
    EXPECT_EQ(open.pixelColor(150, 22), QColor(Qt::white)) << "the other rows stay";

    const auto buttons = t.view.swipeActionButtons();
    ASSERT_EQ(buttons.size(), 2u);
    // Buttons come in the order of the actions, so index 1 is Flag.
    mouse(buttons[1], QEvent::MouseButtonPress, QPointF(10, 10));
    mouse(buttons[1], QEvent::MouseButtonRelease, QPointF(10, 10));
    EXPECT_EQ(t.rows->performed, std::vector<std::string>{"Flag"});
    // The handler is given the pressed button as its view.
    EXPECT_EQ(t.rows->source, buttons[1]);
    t.settle();
    EXPECT_EQ(t.view.swipedRow(), (IndexPath{0, 1})) << "open until the handler says it is done";
    t.rows->pending(true);
    t.rows->pending(true); // once is enough
    t.settle();
    EXPECT_FALSE(t.view.swipedRow());
    EXPECT_EQ(t.view.cellForItem({0, 1})->geometry().x(), 0);
}

TEST(SwipeActions, ShortSwipesCloseFullSwipesPerformAndRowsWithoutActionsStay) {
    Table t;
    drag(&t.view, QPointF(300, 22), QPointF(260, 22)); // under half of 148
    t.settle();
    EXPECT_FALSE(t.view.swipedRow());
    EXPECT_TRUE(t.rows->performed.empty());

    // A swipe of 270 points, where 60 % of 320 is 192. It performs Delete without a button press,
    // and the row closes because Delete reports done itself.
    drag(&t.view, QPointF(310, 22), QPointF(40, 22)); // past 60 % of the row
    t.settle();
    EXPECT_EQ(t.rows->performed, std::vector<std::string>{"Delete"});
    EXPECT_FALSE(t.view.swipedRow());

    drag(&t.view, QPointF(300, 110), QPointF(150, 110)); // row 2 has no actions
    drag(&t.view, QPointF(20, 22), QPointF(200, 22));    // nor leading ones
    EXPECT_FALSE(t.view.swipedRow());
    EXPECT_EQ(t.view.cellForItem({0, 2})->geometry().x(), 0);

    // 120 points lies between 74 and 192: enough to open the row, too little to perform an action.
    drag(&t.view, QPointF(300, 22), QPointF(180, 22));
    t.settle();
    ASSERT_TRUE(t.view.swipedRow());
    mouse(&t.view, QEvent::MouseButtonPress, QPointF(100, 110)); // a tap beside it closes it
    mouse(&t.view, QEvent::MouseButtonRelease, QPointF(100, 110));
    t.settle();
    EXPECT_FALSE(t.view.swipedRow());
    EXPECT_TRUE(t.view.swipeActionButtons().empty());
}

TEST(SwipeActions, AnActionThatDeletesItsRowLeavesTheOtherRowsInPlace) {
    Table t;
    // The count drops before deleteItems, so the data source already agrees when the table asks it
    // again. All this happens inside the handler, before it reports done for a row that no longer
    // exists.
    t.rows->onDelete = [&] {
        t.rows->count = 2;
        t.view.deleteItems({{0, 0}});
    };
    drag(&t.view, QPointF(300, 22), QPointF(180, 22));
    t.settle();
    const auto buttons = t.view.swipeActionButtons();
    ASSERT_EQ(buttons.size(), 2u);
    mouse(buttons[0], QEvent::MouseButtonPress, QPointF(10, 10));
    mouse(buttons[0], QEvent::MouseButtonRelease, QPointF(10, 10));
    t.settle();
    EXPECT_FALSE(t.view.swipedRow());
    ASSERT_EQ(t.view.visibleCells().size(), 2u);
    // The former rows 1 and 2 have moved up to y = 0 and 44, at full width and with no swipe
    // offset left.
    for (const IndexPath path : {IndexPath{0, 0}, IndexPath{0, 1}}) {
        EXPECT_EQ(t.view.cellForItem(path)->geometry(), QRect(0, 44 * path.item, 320, 44)) << path.item;
    }
}

TEST(SwipeActions, TheTapThatClosesAnOpenRowSelectsNothing) {
    struct Selections : Rows {
        std::vector<IndexPath> selected;
        void didSelectItem(UICollectionView&, const IndexPath& path) override { selected.push_back(path); }
    };
    Table t;
    auto rows = std::make_shared<Selections>();
    // Replaces both roles of the fixture's own Rows, so cells and selection callbacks come from
    // the same object.
    t.view.setDelegate(rows);
    t.view.setDataSource(rows);
    const auto tap = [&](QPointF at) {
        mouse(&t.view, QEvent::MouseButtonPress, at);
        mouse(&t.view, QEvent::MouseButtonRelease, at);
        t.settle();
    };
    // The second point is on row 1 itself, on the part moved aside: x = 60 is left of the buttons,
    // which start at 172.
    for (const QPointF beside : {QPointF(100, 110), QPointF(60, 66)}) { // another row, the open row
        drag(&t.view, QPointF(300, 66), QPointF(180, 66));
        t.settle();
        ASSERT_EQ(t.view.swipedRow(), (IndexPath{0, 1}));
        tap(beside);
        EXPECT_FALSE(t.view.swipedRow());
        EXPECT_TRUE(rows->selected.empty()) << beside.y();
        // The view's own selection is checked as well, since it could change without the delegate
        // being told.
        EXPECT_TRUE(t.view.indexPathsForSelectedItems().empty()) << beside.y();
    }
    tap(QPointF(100, 110)); // with no row open, a tap selects as before
    // A single entry shows that the earlier closing taps were not reported late.
    EXPECT_EQ(rows->selected, std::vector<IndexPath>{(IndexPath{0, 2})});
}
