/*
 * Checks the arithmetic behind the action sheet, with no view or clock involved: the named sizes,
 * the height and width of a sheet, the size a released sheet settles on, and the drag states a pan
 * turns into. The tests run tables of cases through free functions. settle() learns the height of
 * a size through a callback, so its test can supply round numbers, or no heights at all.
 */
#include <Fundrel/ActionSheetModel.h>

#include <gtest/gtest.h>

using namespace Fundrel::ActionSheet;
using State = Platform::UIGestureRecognizer::State;

TEST(ActionSheetModel, PresentationSizesByRawValue) {
    EXPECT_EQ(presentationSize(0.3), PresentationSize::compact);
    EXPECT_EQ(presentationSize(0.5), PresentationSize::regular);
    EXPECT_EQ(presentationSize(1.0), PresentationSize::full);
    // Raw values are matched, not rounded: 0.4 lies between compact and regular and gives neither.
    EXPECT_EQ(presentationSize(0.4), std::nullopt);
    // Stepping stops at the ends: full is its own larger size and compact its own smaller one.
    const std::vector<std::tuple<PresentationSize, PresentationSize, PresentationSize>> steps = {
        {PresentationSize::full, PresentationSize::full, PresentationSize::regular},
        {PresentationSize::regular, PresentationSize::full, PresentationSize::compact},
        {PresentationSize::compact, PresentationSize::regular, PresentationSize::compact},
    };
    for (const auto& [size, larger, smaller] : steps) {
        EXPECT_EQ(nextLarger(size), larger);
        EXPECT_EQ(nextSmaller(size), smaller);
    }
    EXPECT_EQ(smallest({PresentationSize::full, PresentationSize::regular}), PresentationSize::regular);
    EXPECT_EQ(smallest({}), std::nullopt);
}

TEST(ActionSheetModel, HeightsAndFrames) {
    // Another 20 points are kept free besides the 10 and 8 passed in: 800 − 10 − 8 − 20 = 762. The
    // minimum is the compact share of that.
    const SheetHeights heights = sheetHeights(800, 10, 8);
    EXPECT_DOUBLE_EQ(heights.available, 762);
    EXPECT_DOUBLE_EQ(heights.minimum, 762 * 0.3);
    EXPECT_DOUBLE_EQ(heights.maximum, 762);
    // The offset counts by its magnitude and comes off before the share is taken: (762 − 8) × 0.5
    // = 377.
    EXPECT_DOUBLE_EQ(sheetHeight(762, -8, PresentationSize::regular), (762 - 8) * 0.5) << "|bottom|";

    struct Case {
        const char* name;
        Height height;
        Width width;
        std::optional<double> resizable;
        SheetFrame expected;
    };
    // Presenting bounds 1000 × 800, safe insets left 10, right 20, bottom 30.
    const std::vector<Case> cases = {
        {"points", FixedHeight{300}, FullWidth{}, std::nullopt, {330, 970}},
        {"ratio", FixedRatio{0.5}, RelativeWidth{0.5, 100}, std::nullopt, {430, 500}},
        {"resizable", Resizable{PresentationSize::full, true, {}}, RelativeWidth{0.1, 200}, 600.0, {630, 200}},
        {"resizable without presenter", Resizable{PresentationSize::full, true, {}}, RelativeWidth{2, 0}, std::nullopt,
         {430, 970}},
    };
    // The bottom inset is added to the height: 300 + 30, 0.5 × 800 + 30, 600 + 30. A resizable
    // sheet that is given no height falls back to half the bounds, 430, although its size is full.
    // Relative widths are shares of the whole 1000, raised to their minimum (100 becomes 200) and
    // capped at 1000 − 10 − 20 = 970.
    for (const Case& c : cases) {
        const SheetFrame frame = sheetFrame(c.height, c.width, 1000, 800, 10, 20, 30, c.resizable);
        EXPECT_DOUBLE_EQ(frame.height, c.expected.height) << c.name;
        EXPECT_DOUBLE_EQ(frame.width, c.expected.width) << c.name;
    }
}

TEST(ActionSheetModel, SettlingChoosesTheNearestAndFlicksStepOn) {
    // Heights: full 1000, regular 500, compact 300.
    const auto heightFor = [](PresentationSize size) -> std::optional<double> { return 1000 * rawValue(size); };
    const Height compactRegular = Resizable{PresentationSize::regular, false, {PresentationSize::compact, PresentationSize::regular}};
    const Height none = Resizable{PresentationSize::regular, false, {}};
    // At 400 both sizes are 100 away, so only the order of the list can decide.
    const Height tie = Resizable{PresentationSize::regular, false, {PresentationSize::regular, PresentationSize::compact}};
    const Height tieReversed = Resizable{PresentationSize::regular, false, {PresentationSize::compact, PresentationSize::regular}};
    struct Case {
        const char* name;
        Height height;
        double current;
        double velocity;
        PresentationSize expected;
    };
    // A flick needs a speed above 1000, negative meaning up, and steps one size on from the
    // nearest, even to one outside the list: at 500 with −1500, regular becomes full. With an
    // empty list a slow release at 900 gives the sheet's own regular, though full is nearer.
    const std::vector<Case> cases = {
        {"slow: nearest", compactRegular, 480, 0, PresentationSize::regular},
        {"flick up beyond the list", compactRegular, 500, -1500, PresentationSize::full},
        {"flick up within the list", compactRegular, 300, -1500, PresentationSize::regular},
        {"exactly 1000 is no flick", compactRegular, 310, -1000, PresentationSize::compact},
        {"flick down", compactRegular, 500, 1001, PresentationSize::compact},
        {"flick down from the smallest", compactRegular, 300, 2000, PresentationSize::compact},
        {"tie: first listed", tie, 400, 0, PresentationSize::regular},
        {"tie reversed", tieReversed, 400, 0, PresentationSize::compact},
        {"empty list, slow", none, 900, 0, PresentationSize::regular},
        {"empty list, flick up", none, 900, -5000, PresentationSize::full},
        {"empty list, flick down", none, 900, 5000, PresentationSize::full},
        {"fixed keeps the nearest", FixedRatio{0.5}, 900, 5000, PresentationSize::regular},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(settle(c.height, c.current, c.velocity, heightFor), c.expected) << c.name;
    }
    const auto noPresenter = [](PresentationSize) -> std::optional<double> { return std::nullopt; };
    // Without heights there is nothing to compare and the sheet's own size is the answer; by
    // distance, 300 would be compact.
    EXPECT_EQ(settle(compactRegular, 300, 0, noPresenter), PresentationSize::regular);
}

TEST(ActionSheetModel, PansBecomeDragStates) {
    struct Case {
        State state;
        double t, v;
        std::vector<Drag> expected;
    };
    // The index is compared first because std::get throws when b holds another alternative. A new
    // drag state with neither dragAmount nor velocity will not compile here until it gets a branch
    // of its own.
    auto same = [](const Drag& a, const Drag& b) {
        if (a.index() != b.index()) return false;
        return std::visit([&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, Idle>) return true;
            else {
                const T& y = std::get<T>(b);
                if constexpr (requires { x.dragAmount; }) return x.dragAmount == y.dragAmount;
                else return x.velocity == y.velocity;
            }
        }, a);
    };
    // The sign of the translation chooses the direction, zero counting as up, and amounts and
    // velocities are passed on as magnitudes: 30 with −800 gives FinishedDraggingDown{800}. Ended,
    // cancelled and failed pans are all followed by Idle.
    const std::vector<Case> cases = {
        {State::began, 12, 0, {DraggingDown{12}}},
        {State::changed, -7, 0, {DraggingUp{7}}},
        {State::changed, 0, 0, {DraggingUp{0}}},
        {State::ended, 30, -800, {FinishedDraggingDown{800}, Idle{}}},
        {State::cancelled, -30, -1200, {FinishedDraggingUp{1200}, Idle{}}},
        {State::failed, 0, 5, {FinishedDraggingUp{5}, Idle{}}},
        {State::possible, 10, 10, {Idle{}}},
    };
    for (const Case& c : cases) {
        const auto states = dragStates(c.state, c.t, c.v);
        // Stops on a length mismatch, since the loop indexes both lists.
        ASSERT_EQ(states.size(), c.expected.size()) << int(c.state);
        for (std::size_t i = 0; i < states.size(); ++i) {
            EXPECT_TRUE(same(states[i], c.expected[i])) << int(c.state) << " #" << i;
        }
    }
}
