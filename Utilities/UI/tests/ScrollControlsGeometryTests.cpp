/*
 * Checks the plain calculations behind scroll controls at the four edges, with points and sizes as
 * input and no view involved. An offset gives a pull distance, which in turn gives a ratio and the
 * look of the arrow. The position decides the container's frame, the offset that reveals it and
 * the arrows' directions. A last table covers when a hover fades the navigation buttons in or out.
 */
#include <Utilities/ScrollControlsGeometry.h>

#include <gtest/gtest.h>

using namespace Utilities::ScrollControls;
using P = IndicatorPosition;
using O = Utilities::ScrollControlIndicator::Orientation;

TEST(ScrollControlsGeometry, PullDistancesAndRatios) {
    // The furthest normal offset is 3000 - 800 = 2200 downward and 0 sideways, as the content is
    // exactly as wide as the bounds. The bottom and trailing cases measure from there.
    const QSizeF content(400, 3000), bounds(400, 800);
    struct Case { P position; QPointF offset; double distance; double ratio; };
    // A distance is positive past the edge and negative inside the content: an offset of 50 at the
    // top gives -50, and a ratio of -0.5.
    for (const Case& c : {Case{P::top, {0, -100}, 100, 1.0}, Case{P::top, {0, -20}, 20, 0.2}, Case{P::top, {0, 50}, -50, -0.5},
                          Case{P::bottom, {0, 2200 + 50}, 50, 0.5}, Case{P::leading, {-40, 0}, 40, 0.4},
                          Case{P::trailing, {30, 0}, 30, 0.3}}) {
        const ScrollGeometry geometry{c.offset, content, bounds};
        EXPECT_DOUBLE_EQ(pullDistance(c.position, geometry), c.distance) << int(c.position);
        EXPECT_DOUBLE_EQ(*pullRatio(c.position, geometry), c.ratio) << "a quarter of the shorter side, 100";
    }
    for (const QSizeF empty : {QSizeF(0, 0), QSizeF(400, 0), QSizeF(0, 800)})
        EXPECT_FALSE(pullRatio(P::top, {{0, -500}, content, empty})) << "no area, no pull";
}

TEST(ScrollControlsGeometry, TheArrowShowsFromTwentyPointsAndIsWholeAtForty) {
    struct Case { double distance; ArrowAppearance expected; };
    // The first number is (distance - 20) / 20 held between 0 and 1, so 25 gives 0.25. The second
    // follows it but does not fall below 0.5, so it moves only from 30 on.
    for (const Case& c : {Case{-10, {0, 0.5}}, Case{20, {0, 0.5}}, Case{25, {0.25, 0.5}}, Case{30, {0.5, 0.5}},
                          Case{35, {0.75, 0.75}}, Case{40, {1, 1}}, Case{99, {1, 1}}})
        EXPECT_EQ(arrowAppearance(c.distance), c.expected) << c.distance;
}

TEST(ScrollControlsGeometry, ContainersRevealOffsetsAndArrows) {
    const QSizeF content(1000, 2000), bounds(400, 800);
    struct Case { P position; QRectF frame; QPointF reveal; O pull; O navigation; QSizeF button; };
    // Each container is 100 deep and sits 10 points outside the content: the top one spans -110 to
    // -10. Revealing it scrolls 99 points past the limit, at the bottom 2000 - 800 + 99 = 1299.
    for (const Case& c : {Case{P::top, {0, -110, 400, 100}, {0, -99}, O::pointingDown, O::pointingUp, {60, 40}},
                          Case{P::bottom, {0, 2010, 400, 100}, {0, 1299}, O::pointingUp, O::pointingDown, {60, 40}},
                          Case{P::leading, {-110, 0, 100, 800}, {-99, 0}, O::pointingRight, O::pointingLeft, {40, 60}},
                          Case{P::trailing, {1010, 0, 100, 800}, {699, 0}, O::pointingLeft, O::pointingRight, {40, 60}}}) {
        EXPECT_EQ(pullContainerFrame(c.position, content, bounds), c.frame) << int(c.position);
        EXPECT_EQ(revealOffset(c.position, content, bounds), c.reveal) << int(c.position);
        // The pull arrow points back into the content, the navigation arrow toward the edge.
        EXPECT_EQ(pullArrowOrientation(c.position), c.pull) << int(c.position);
        EXPECT_EQ(navigationArrowOrientation(c.position), c.navigation) << int(c.position);
        // The given size fits the sides as it is; at the top and bottom its width and height are
        // swapped.
        EXPECT_EQ(navigationButtonSize(c.position, {40, 60}), c.button) << int(c.position);
        EXPECT_EQ(inverse(inverse(c.position)), c.position);
        EXPECT_NE(isVerticalAxis(c.position), isHorizontalAxis(c.position));
    }
    // A difference of 0.2 still counts as being there, one of 0.4 does not.
    EXPECT_TRUE(isAtOffset({0, -98.8}, {0, -99}));
    EXPECT_FALSE(isAtOffset({0, -98.6}, {0, -99}));
}

TEST(ScrollControlsGeometry, HoverNearTheEdgesShowsTheButtons) {
    // The small content exceeds the container by only 10 points each way, too little for the
    // buttons to appear.
    const QSizeF container(600, 400), large(1200, 400), small(610, 410);
    struct Case { const char* name; QPointF at; HoverOptions options; double alpha; QSizeF content; bool hovered; HoverChange change; };
    // The point (0, 0) means that the pointer has left the view. Visible buttons then fade out,
    // unless the pointer went onto one of them. The point (300, 50) appears twice, because the top
    // band counts only with all edges enabled.
    for (const Case& c : {
             Case{"left band", {50, 200}, HoverOptions::horizontalOnly, 0, large, false, HoverChange::fadeIn},
             Case{"middle", {300, 200}, HoverOptions::horizontalOnly, 0, large, false, HoverChange::none},
             Case{"top band, sides only", {300, 50}, HoverOptions::horizontalOnly, 0, large, false, HoverChange::none},
             Case{"top band, all edges", {300, 50}, HoverOptions::allEdges, 0, large, false, HoverChange::fadeIn},
             Case{"content barely larger", {50, 200}, HoverOptions::allEdges, 0, small, false, HoverChange::none},
             Case{"back to the middle", {300, 200}, HoverOptions::allEdges, 1, large, false, HoverChange::fadeOut},
             Case{"left the view", {0, 0}, HoverOptions::allEdges, 1, large, false, HoverChange::fadeOut},
             Case{"left onto a button", {0, 0}, HoverOptions::allEdges, 1, large, true, HoverChange::none},
         })
        EXPECT_EQ(hoverChange(c.at, container, c.options, c.alpha, c.content, c.hovered), c.change) << c.name;
}
