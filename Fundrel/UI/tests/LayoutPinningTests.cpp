/*
 * Pins a child widget with constraints and compares the frame that a layout pass then gives it.
 * Most expected rectangles follow by plain arithmetic from a shared fixture with a 300 by 200 root
 * and a sibling at a known place. A test adds its constraints first and then calls solved(), which
 * runs the layout and returns the child's geometry. Other tests cover live resizing, right-to-left
 * layout, priorities, a widget without a superview, and views deleted while constraints still
 * refer to them.
 */
#include <Fundrel/LayoutPinning.h>

#include <Platform/UI/UIView.h>

#include <QWidget>

#include <gtest/gtest.h>

using namespace Fundrel;
using Platform::NSLayoutAttribute;
using Platform::UIEdgeInsets;

namespace {

struct Scene {
    QWidget root;
    QWidget* child = new QWidget(&root);
    QWidget* sibling = new QWidget(&root);
    Scene() {
        root.resize(300, 200);
        sibling->setGeometry(10, 20, 50, 40);
    }
    // Runs the pending layout before reading, so a test gets solved geometry without showing the
    // window or processing events.
    QRect solved() {
        Platform::layoutIfNeeded(&root);
        return child->geometry();
    }
};

} // namespace

TEST(LayoutPinning, EdgeInsetsBecomeSignedConstantsAndUpdateKeepsThem) {
    Scene scene;
    const UIEdgeInsets insets{1, 2, 3, 4};
    const AnchorConstraints pinned = pinEdgesTo(scene.child, scene.sibling, insets);
    std::vector<double> constants;
    for (const auto& constraint : pinned.allConstraints()) {
        constants.push_back(constraint->constant());
        EXPECT_TRUE(constraint->isActive());
        EXPECT_EQ(constraint->firstItem().view, scene.child);
    }
    // Insets are given as top, left, bottom, right, but the constraints are listed as top, bottom,
    // leading, trailing. Bottom and trailing turn negative because they pull inwards, so {1, 2, 3,
    // 4} reads 1, -3, 2, -4.
    EXPECT_EQ(constants, (std::vector<double>{1, -3, 2, -4}));
    EXPECT_EQ(pinned.top->firstAttribute(), NSLayoutAttribute::top);
    EXPECT_EQ(pinned.trailing->secondAttribute(), NSLayoutAttribute::trailing);
    pinned.update(insets);
    EXPECT_EQ(pinned.bottom->constant(), -3);
    EXPECT_FALSE(Platform::translatesAutoresizingMaskIntoConstraints(scene.child));
    // 10+2, 20+1, 50-2-4, 40-1-3
    EXPECT_EQ(scene.solved(), QRect(12, 21, 44, 36));
}

TEST(LayoutPinning, EachFormSolvesToItsFrame) {
    struct Case {
        const char* name;
        std::function<void(Scene&)> pin;
        QRect expected;
    };
    const std::vector<Case> cases = {
        {"edges to superview", [](Scene& s) { pinEdgesToSuperview(s.child, {5, 6, 7, 8}); }, QRect(6, 5, 286, 188)},
        {"top below sibling", [](Scene& s) {
             // The sibling's bottom is at 20 + 40 = 60, and the gap of 8 puts the child's top at
             // 68.
             pinEdgeToView(s.child, Edge::Vertical::top, Edge::Vertical::bottom, s.sibling, 8);
             pinEdgeToSuperview(s.child, Edge::Horizontal::leading);
             pin(s.child, QSizeF(30, 10));
         }, QRect(0, 68, 30, 10)},
        {"bottom above sibling", [](Scene& s) {
             // A positive offset is a gap for bottom and trailing too: the child's bottom is at 20
             // - 8 = 12, so y = 12 - 10 = 2, and x = 300 - 16 - 30 = 254.
             pinEdgeToView(s.child, Edge::Vertical::bottom, Edge::Vertical::top, s.sibling, 8);
             pinEdgeToSuperview(s.child, Edge::Horizontal::trailing, 16);
             pin(s.child, QSizeF(30, 10));
         }, QRect(254, 2, 30, 10)},
        {"centred with size", [](Scene& s) {
             centerInSuperview(s.child);
             pin(s.child, QSizeF(100, 50));
         }, QRect(100, 75, 100, 50)},
        {"aligned with offsets", [](Scene& s) {
             alignHorizontallyInSuperview(s.child, 10);
             alignVerticallyInSuperview(s.child, -20);
             pin(s.child, QSizeF(20, 20));
         }, QRect(150, 70, 20, 20)},
        {"aspect ratio half the height", [](Scene& s) {
             pinEdgeToSuperview(s.child, Edge::Vertical::top);
             pinEdgeToSuperview(s.child, Edge::Vertical::bottom);
             pinEdgeToSuperview(s.child, Edge::Horizontal::leading);
             pinAspectRatio(s.child, 0.5);
         }, QRect(0, 0, 100, 200)},
        {"sizes from another view", [](Scene& s) {
             // Twice 50 and half of 40 give 100 by 20. Centred on the sibling's centre (35, 40),
             // the child starts at x = 35 - 50 = -15, since nothing holds it inside the root.
             pinWidth(s.child, s.sibling, 2);
             pinHeight(s.child, s.sibling, 0.5);
             alignHorizontallyTo(s.child, s.sibling);
             alignVerticallyTo(s.child, s.sibling);
         }, QRect(-15, 30, 100, 20)},
        {"safe area", [](Scene& s) {
             // Safe area and insets add up: x = 20 + 1, y = 10 + 1, width = 300 - 20 - 40 - 2 =
             // 238, height = 200 - 10 - 30 - 2 = 158.
             Platform::setSafeAreaInsets(&s.root, {10, 20, 30, 40});
             pinEdgesToSuperviewSafeArea(s.child, {1, 1, 1, 1});
         }, QRect(21, 11, 238, 158)},
    };
    for (const Case& c : cases) {
        Scene scene;
        c.pin(scene);
        EXPECT_EQ(scene.solved(), c.expected) << c.name;
    }
}

TEST(LayoutPinning, FramesFollowAResizeOfTheSuperview) {
    Scene scene;
    pinEdgesToSuperview(scene.child, {10, 10, 10, 10});
    scene.root.show();
    Platform::layoutIfNeeded(&scene.root);
    EXPECT_EQ(scene.child->geometry(), QRect(10, 10, 280, 180));
    // No layoutIfNeeded follows: the resize of a shown root has to lay out the child by itself.
    scene.root.resize(500, 400);
    EXPECT_EQ(scene.child->geometry(), QRect(10, 10, 480, 380));
}

TEST(LayoutPinning, LeadingAndTrailingFollowTheLayoutDirection) {
    Scene scene;
    scene.root.setLayoutDirection(Qt::RightToLeft);
    scene.child->setLayoutDirection(Qt::RightToLeft);
    // Leading is the right edge here, so x = 300 - 10 - 50 = 240.
    pinEdgeToSuperview(scene.child, Edge::Horizontal::leading, 10);
    pinEdgeToSuperview(scene.child, Edge::Vertical::top);
    pin(scene.child, QSizeF(50, 10));
    EXPECT_EQ(scene.solved(), QRect(240, 0, 50, 10));
}

TEST(LayoutPinning, HigherPriorityWinsAndConstantChangesRelayout) {
    Scene scene;
    const Constraint low = pinWidth(scene.child, 40);
    // The two widths conflict. With this one lowered, 70 wins, and 40 applies once the other is
    // inactive.
    low->setPriority(Platform::UILayoutPriorityDefaultLow);
    const Constraint high = pinWidth(scene.child, 70);
    pinHeight(scene.child, 10);
    EXPECT_EQ(scene.solved().width(), 70);
    high->setActive(false);
    EXPECT_EQ(scene.solved().width(), 40);
    low->setConstant(55);
    EXPECT_EQ(scene.solved().width(), 55);
}

TEST(LayoutPinning, SuperviewFormsWithoutSuperviewChangeNothing) {
    QWidget lonely;
    EXPECT_FALSE(pinEdgesToSuperview(&lonely).has_value());
    EXPECT_FALSE(pinEdgesToSuperviewSafeArea(&lonely).has_value());
    EXPECT_FALSE(pinEdgeToSuperview(&lonely, Edge::Vertical::top).has_value());
    EXPECT_FALSE(pinEdgeToSuperviewSafeArea(&lonely, Edge::Horizontal::leading).has_value());
    EXPECT_FALSE(alignVerticallyInSuperview(&lonely).has_value());
    EXPECT_FALSE(alignHorizontallyInSuperview(&lonely).has_value());
    EXPECT_FALSE(centerInSuperview(&lonely).has_value());
    // A call that finds no superview must also leave this flag alone, or the widget would lose its
    // own frame without gaining constraints.
    EXPECT_TRUE(Platform::translatesAutoresizingMaskIntoConstraints(&lonely));
    EXPECT_TRUE(Platform::constraints(&lonely).empty());

    // A fixed size refers to no other view, so it works without a superview.
    const auto size = pin(&lonely, QSizeF(30, 20));
    ASSERT_EQ(size.size(), 2u);
    EXPECT_EQ(size[0]->firstAttribute(), NSLayoutAttribute::width);
    Platform::layoutIfNeeded(&lonely);
    EXPECT_EQ(lonely.size(), QSize(30, 20));
}

TEST(LayoutPinning, ConstraintsGoWithTheirViewAndIgnoreAGoneOtherView) {
    Scene scene;
    auto* other = new QWidget(&scene.root);
    other->setGeometry(0, 0, 10, 10);
    const AnchorConstraints pinned = pinEdgesTo(scene.child, other);
    pin(scene.child, QSizeF(20, 20)); // lower in order: loses to the edges while they hold
    EXPECT_EQ(scene.solved(), QRect(0, 0, 10, 10));
    delete other;
    EXPECT_EQ(scene.solved().size(), QSize(20, 20));
    delete scene.child;
    // Cleared so that nothing reaches the deleted widget through the scene; the layout pass below
    // must cope with its absence.
    scene.child = nullptr;
    EXPECT_TRUE(pinned.top->isActive()); // the handle outlives the view
    Platform::layoutIfNeeded(&scene.root);
}
