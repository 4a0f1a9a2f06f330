/*
 * Checks the geometry and scroll arithmetic of the reader as plain functions of numbers, sizes and
 * enum values, with no window or web engine running. Most tests walk a table of cases and stream
 * the inputs into the failure message, so a failing row can be found without a debugger. The tests
 * share no state and can run in any order. Results are compared exactly, so a change in rounding,
 * clamping or the handling of a zero size shows up here. Page numbers and screenful items count
 * from 1, which is why offsets are built from the number less one.
 */
#include <zEREZed/Screens/ReaderLayout.h>

#include <gtest/gtest.h>

using namespace zEREZed;
namespace Layout = zEREZed::ReaderLayout;
using Platform::IndexPath;
using Platform::UIInterfaceOrientation;
using Dir = ScrollScrubberDirection;

TEST(ReaderLayout, PageSizeByOrientationAndOverlayFrames) {
    // The 34 at the bottom comes off the height, 1234 - 34 = 1200, and the width is untouched.
    const QRectF bounds = Layout::screenBounds(QRectF(0, 0, 800, 1234), 34);
    EXPECT_EQ(bounds, QRectF(0, 0, 800, 1200));
    struct Case {
        UIInterfaceOrientation orientation;
        QSizeF page;
    };
    // Portrait puts the shorter side across and landscape the longer; an unknown orientation is
    // laid out as landscape.
    const Case cases[] = {{UIInterfaceOrientation::portrait, {800, 1200}},
                          {UIInterfaceOrientation::portraitUpsideDown, {800, 1200}},
                          {UIInterfaceOrientation::landscapeLeft, {1200, 800}},
                          {UIInterfaceOrientation::landscapeRight, {1200, 800}},
                          {UIInterfaceOrientation::unknown, {1200, 800}}};
    for (const Case& c : cases) {
        EXPECT_EQ(Layout::pageSize(bounds, c.orientation), c.page) << int(c.orientation);
        // The same answer from a bounds rectangle already wider than tall.
        EXPECT_EQ(Layout::pageSize(QRectF(0, 0, 1200, 800), c.orientation), c.page) << int(c.orientation);
    }
    // The strip starts its own height above the bottom of the bounds, 1200 - 20 = 1180, and
    // reaches down through the inset, 20 + 34 = 54. With no height of its own it still covers the
    // inset.
    EXPECT_EQ(Layout::pageIndicatorFrame(bounds, 20, 34), QRectF(0, 1180, 800, 54));
    EXPECT_EQ(Layout::pageIndicatorFrame(bounds, 0, 34), QRectF(0, 1200, 800, 34));
    // The x of 810 lies 10 past the page's right edge, so this frame is off the page. The flag
    // moves the top from 50 to 74 while the height stays 1200 - 2 * 50 = 1100.
    EXPECT_EQ(Layout::scrubberFrame(QSizeF(800, 1200), true), QRectF(810, 50, 40, 1100));
    EXPECT_EQ(Layout::scrubberFrame(QSizeF(800, 1200), false), QRectF(810, 74, 40, 1100));
}

TEST(ReaderLayout, PageItemsCountsAndProgress) {
    struct Item {
        double offset, size;
        int item;
    };
    // A partly scrolled screenful already counts as the next item: 1000 / 1000 gives item 2, while
    // 1001 / 1000 rounds up to give 3. A zero size gives 0 instead of dividing by it.
    const Item items[] = {{0, 0, 0}, {500, 0, 0}, {0, 1000, 1}, {500, 1000, 2}, {1000, 1000, 2}, {1500, 1000, 3}, {1001, 1000, 3}};
    for (const Item& c : items) {
        EXPECT_EQ(Layout::pageItem(c.offset, c.size), c.item) << c.offset << " / " << c.size;
    }
    EXPECT_EQ(Layout::pageItemCount(3000, 1000), 3);
    EXPECT_EQ(Layout::pageItemCount(3001, 1000), 4);
    EXPECT_EQ(Layout::pageItemCount(3000, 0), 0);
    // Progress is cut to a whole percent: 2 of 3 items is 66.67, reported as 66.
    EXPECT_EQ(Layout::pageProgress(2, 3000, 1000), 66.0F);
    EXPECT_EQ(Layout::pageProgress(5, 3000, 1000), 100.0F); // clamped
    EXPECT_EQ(Layout::pageProgress(1, 0, 1000), 0.0F);
    EXPECT_EQ(Layout::pageProgress(1, 3000, 0), 0.0F);
    EXPECT_EQ(Layout::chapterProgress(1, 3), 33.0);
    EXPECT_EQ(Layout::chapterProgress(3, 3), 100.0);
    EXPECT_EQ(Layout::chapterProgress(0, 0), 0.0);
}

TEST(ReaderLayout, TheVisibleItemTakenAsCurrent) {
    struct Case {
        std::vector<IndexPath> visible;
        Dir last;
        int row;
    };
    const IndexPath four{0, 4}, five{0, 5};
    // With left or up the higher row wins, even when the list is out of order as in the last case;
    // right, down and none give the lower one here. An empty list falls back to row 0.
    const Case cases[] = {{{}, Dir::left, 0},          {{five}, Dir::right, 5},      {{four, five}, Dir::left, 5},
                          {{four, five}, Dir::up, 5},  {{four, five}, Dir::right, 4}, {{four, five}, Dir::down, 4},
                          {{four, five}, Dir::none, 4}, {{five, four}, Dir::left, 5}};
    for (const Case& c : cases) {
        EXPECT_EQ(Layout::currentIndexPath(c.visible, c.last).row(), c.row) << c.visible.size() << " " << int(c.last);
    }
}

TEST(ReaderLayout, ScrollDirectionOfAMovement) {
    struct Case {
        ScrollDirection mode;
        Dir last;
        double previous, current;
        Dir expected;
    };
    // A growing offset reads as left or up, a shrinking one as right or down. When the offset has
    // not changed, the last direction is reversed, and a last direction from the other axis (up in
    // a horizontal mode) gives right.
    const Case cases[] = {
        {ScrollDirection::horizontal, Dir::none, 500, 300, Dir::right},
        {ScrollDirection::horizontal, Dir::none, 300, 500, Dir::left},
        {ScrollDirection::horizontal, Dir::left, 300, 300, Dir::right},
        {ScrollDirection::horizontal, Dir::right, 300, 300, Dir::left},
        {ScrollDirection::horizontalWithVerticalContent, Dir::up, 300, 300, Dir::right},
        {ScrollDirection::vertical, Dir::up, 300, 300, Dir::down},
        {ScrollDirection::vertical, Dir::down, 300, 300, Dir::up},
        {ScrollDirection::defaultVertical, Dir::none, 0, 100, Dir::up},
        {ScrollDirection::defaultVertical, Dir::none, 100, 0, Dir::down},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Layout::scrollDirectionAfter(c.mode, c.last, c.previous, c.current), c.expected)
            << int(c.mode) << " " << int(c.last) << " " << c.previous << "→" << c.current;
    }
    // The axis each kind of scroll view is tracked on.
    const QPointF offset(7, 9);
    // The flag picks the axis in this mode; in the two below, the mode alone decides, whatever the
    // flag says.
    EXPECT_EQ(Layout::trackedCoordinate(ScrollDirection::horizontalWithVerticalContent, true, offset), 7);
    EXPECT_EQ(Layout::trackedCoordinate(ScrollDirection::horizontalWithVerticalContent, false, offset), 9);
    EXPECT_EQ(Layout::trackedCoordinate(ScrollDirection::horizontal, false, offset), 7);
    EXPECT_EQ(Layout::trackedCoordinate(ScrollDirection::vertical, true, offset), 9);
}

TEST(ReaderLayout, OffsetsOfPagesAndPositionsInsideAPage) {
    const QSizeF page(800, 1200);
    // Page 3 has two pages before it: 2 * 800 across, or 2 * 1200 down.
    EXPECT_EQ(Layout::collectionOffsetForPage(ScrollDirection::horizontal, 3, page), QPointF(1600, 0));
    EXPECT_EQ(Layout::collectionOffsetForPage(ScrollDirection::vertical, 3, page), QPointF(0, 2400));
    // Only the horizontal direction gives a sideways offset.
    EXPECT_EQ(Layout::collectionOffsetForPage(ScrollDirection::horizontalWithVerticalContent, 3, page), QPointF(0, 2400));

    struct Restore {
        double length, rate;
        bool horizontal;
        double pageWidth, target;
    };
    // The target is length times rate, and sideways it snaps to the nearest whole page width: 1500
    // / 800 = 1.875 gives 2 * 800 = 1600, and 900 / 800 = 1.125 gives 800. An exact half, 1200 /
    // 800 = 1.5, goes up. With no page width there is nothing to snap to, so 1200 stays.
    const Restore restores[] = {{3000, 0.5, false, 800, 1500}, {3000, 0.5, true, 800, 1600}, {3000, 0.3, true, 800, 800},
                                {3000, 0.4, true, 0, 1200},    {2400, 0.5, true, 800, 1600}, {0, 0.7, true, 800, 0}};
    for (const Restore& r : restores) {
        EXPECT_EQ(Layout::restoredOffset(r.length, r.rate, r.horizontal, r.pageWidth), r.target)
            << r.length << " × " << r.rate << " horizontal " << r.horizontal;
    }

    EXPECT_EQ(Layout::pageItemTarget(300, 900, 2), 300);
    EXPECT_EQ(Layout::pageItemTarget(300, 900, 5), 600); // past the end: the last screenful
    // Item 5 would start at 4 * 300 = 1200, but the furthest offset is 900 - 300 = 600.
    EXPECT_EQ(Layout::pageItemTarget(300, 900, 0), 0);
    EXPECT_EQ(Layout::pageItemTarget(0, 900, 2), 0);
    // Content shorter than the view would give a negative limit, 200 - 300, so the target is held
    // at 0.
    EXPECT_EQ(Layout::pageItemTarget(300, 200, 1), 0);
    EXPECT_EQ(Layout::lastPageItemTarget(300, 900), 600);
    EXPECT_EQ(Layout::lastPageItemTarget(300, 200), 0);
    EXPECT_EQ(Layout::lastPageItemTarget(0, 900), 0);
}

namespace {

TEST(ReaderLayout, AWheelTurnLeavesThePageOnlyPastItsEnds) {
    struct Case {
        double offset, length, bounds, delta;
        int step;
    };
    // A negative delta is onwards. The end is at length less bounds, 3000 - 800 = 2200, and half a
    // pixel short of it still counts as there.
    const Case cases[] = {
        {0, 3000, 800, -120, 0},      // onwards inside the page: the page scrolls
        {2200, 3000, 800, -120, 1},   // onwards at its end
        {2199.5, 3000, 800, -120, 1}, // the engine's fraction of a pixel short of it
        {2200, 3000, 800, 120, 0},    // back from its end: the page scrolls
        {0, 3000, 800, 120, -1},      // back at its start
        {0, 600, 800, -120, 1},       // a page shorter than the screen: both ways out
        {0, 600, 800, 120, -1},
        {0, 0, 800, 0, 0},            // no turn along the page
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Layout::wheelLeavesPage(c.offset, c.length, c.bounds, c.delta), c.step)
            << c.offset << " of " << c.length << ", delta " << c.delta;
    }
}

} // namespace
