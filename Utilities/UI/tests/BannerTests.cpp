/*
 * Checks a banner first as a plain value and then on screen. The Banner tests lay its body out or
 * render it without a window, and read frames, child kinds, colours and taps from the result. The
 * BannerPresenter tests share a Stage, which puts a presenter over a host widget and drives it
 * with a test clock, so rising, waiting and sinking happen when a test advances time. A banner has
 * to be shown before its view or bottom edge is read, and the expected positions follow from the
 * Stage's 580-point safe bottom.
 */
#include "UtilitiesUITestSupport.h"

#include <Utilities/Banner.h>
#include <Utilities/BannerPresenter.h>

#include <Platform/Concurrency/TestClock.h>
#include <Platform/UI/UIView.h>
#include <Platform/UI/UIViewAnimation.h>
#include <Platform/Views/HostingView.h>
#include <Platform/Views/ImageRenderer.h>
#include <Platform/Views/Layout.h>

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>

#include <chrono>

using namespace Utilities;
using namespace std::chrono_literals;
namespace V = Platform::Views;

namespace {

// Walks the tree depth first with its own stack and returns the match numbered skip, counting from
// 0, in document order. Children are pushed in reverse so that the first child is popped first.
// skip goes down on a match alone: with skip 1 the first "button" is passed over and the second
// returned. The result points into the tree of node, so the layout has to outlive it; too few
// matches give nullptr.
const V::LayoutNode* findKind(const V::LayoutNode& node, const QString& kind, int skip = 0) {
    std::vector<const V::LayoutNode*> stack{&node};
    while (!stack.empty()) {
        const V::LayoutNode* current = stack.back();
        stack.pop_back();
        if (current->kind == kind && skip-- == 0)
            return current;
        for (auto it = current->children.rbegin(); it != current->children.rend(); ++it)
            stack.push_back(&*it);
    }
    return nullptr;
}

// Direct children only, in order; a nested row counts as one entry.
QStringList kindsOf(const V::LayoutNode& node) {
    QStringList kinds;
    for (const V::LayoutNode& child : node.children)
        kinds << child.kind;
    return kinds;
}

// Writes nothing unless the environment variable names a folder. The result of the save is
// ignored, so a folder that can't be written does not fail a test.
void savePng(const QImage& image, const QString& name) {
    if (const QByteArray folder = qgetenv("UTILITIES_UI_PNG_DIR"); !folder.isEmpty())
        image.save(QDir(QString::fromLocal8Bit(folder)).filePath(name));
}

} // namespace

TEST(Banner, LaysOutButtonsDividersAndSpacersAroundTheMessage) {
    const Banner::ButtonInfo undo{"Undo", true, {}};
    struct Case { const char* name; std::optional<Banner::ButtonInfo> left, right; };
    for (const Case& c : {Case{"none", {}, {}}, Case{"left", undo, {}}, Case{"both", undo, undo}}) {
        const Banner banner{{"Saved", std::nullopt}, c.left, c.right, BannerColorScheme::light};
        const V::Layout layout = V::layout(banner.body(V::ColorScheme::light), QSizeF(300, 60));
        SCOPED_TRACE(c.name);
        const auto content = layout.find("content");
        ASSERT_NE(content, nullptr) << qPrintable(layout.dump());
        const QRectF capsule = *layout.frameOf("banner");
        const QRectF message = *layout.frameOf("message");
        // The insets of 12 and 10 points are checked just for the banner without buttons, where
        // the message alone sets the size of the capsule's content.
        if (!c.left && !c.right) {
            EXPECT_NEAR(message.left() - capsule.left(), 12, 0.5) << qPrintable(layout.dump());
            EXPECT_NEAR(message.top() - capsule.top(), 10, 0.5);
            EXPECT_NEAR(capsule.bottom() - message.bottom(), 10, 0.5);
        }
        const V::LayoutNode& stack = content->children.empty() ? *content : *content;
        const QStringList kinds = kindsOf(*findKind(stack, "hstack"));
        // A button adds three entries to the row beside the message, one of them a spacer: 1 entry
        // with no button, 4 with the left one, 7 with both.
        EXPECT_EQ(kinds.size(), 1 + (c.left ? 3 : 0) + (c.right ? 3 : 0)) << qPrintable(kinds.join(' '));
        EXPECT_EQ(kinds.count("spacer"), (c.left ? 1 : 0) + (c.right ? 1 : 0)) << qPrintable(layout.dump());
    }
}

TEST(Banner, TextColourFollowsTheScheme) {
    struct Case { BannerColorScheme scheme; V::ColorScheme environment; QColor text; };
    // The error scheme is tried in both environments to show that its white text ignores them,
    // while automatic turns from black to white with the environment.
    for (const Case& c : {Case{BannerColorScheme::light, V::ColorScheme::light, Qt::black},
                          Case{BannerColorScheme::dark, V::ColorScheme::light, Qt::white},
                          Case{BannerColorScheme::error, V::ColorScheme::light, Qt::white},
                          Case{BannerColorScheme::error, V::ColorScheme::dark, Qt::white},
                          Case{BannerColorScheme::automatic, V::ColorScheme::light, Qt::black},
                          Case{BannerColorScheme::automatic, V::ColorScheme::dark, Qt::white}}) {
        EXPECT_EQ((Banner{{"x", {}}, {}, {}, c.scheme}.textColor(c.environment)), c.text) << int(c.scheme);
    }
    EXPECT_EQ(customBlurStyle(V::ColorScheme::dark), CustomBlurStyle::systemMaterialDark);
    EXPECT_EQ(customBlurStyle(V::ColorScheme::light), CustomBlurStyle::systemMaterialLight);
}

TEST(Banner, DrawsTheErrorSchemeOnRed) {
    const Banner error{{"Could not save the page", Fundrel::SFSymbol::exclamationmarkTriangle}, Banner::ButtonInfo{"Retry", false, {}},
                       Banner::ButtonInfo{"Close", true, {}}, BannerColorScheme::error};
    V::ImageRenderer renderer(error.view());
    renderer.setScale(2);
    // The width is fixed at 360 and the height left open, so the banner reports the height it
    // needs at that width and is rendered at exactly that size.
    const QSizeF size(360, V::sizeThatFits(error.view(), {360.0, std::nullopt}).height());
    const QImage image = renderer.render(size);
    savePng(image, "banner-error.png");
    // Pixel coordinates, not points: at scale 2, row 6 lies 3 points below the top edge, close
    // enough to it to meet the background and not the text.
    const QColor middle = image.pixelColor(image.width() / 2, 6);
    // Bounds instead of an exact colour, because the red is blended with the material.
    EXPECT_GT(middle.red(), 180);
    EXPECT_LT(middle.green(), 120) << "red under the material";

    const Banner light{{"Added to the library", Fundrel::SFSymbol::checkmarkCircle}, {}, {}, BannerColorScheme::light};
    V::ImageRenderer lightRenderer(light.view());
    lightRenderer.setScale(2);
    savePng(lightRenderer.render(V::sizeThatFits(light.view(), {})), "banner-light.png");
}

TEST(Banner, AButtonRunsItsActionOnTap) {
    int taps = 0;
    const Banner banner{{"Saved", {}}, Banner::ButtonInfo{"Undo", false, [&taps] { ++taps; }}, {}, BannerColorScheme::light};
    const V::Layout layout = V::layout(banner.body(V::ColorScheme::light), QSizeF(200, 40));
    // The pointer leads into layout.root, so layout has to stay alive until the tap is done.
    const V::LayoutNode* button = findKind(layout.root, "button");
    ASSERT_NE(button, nullptr) << qPrintable(layout.dump());
    EXPECT_TRUE(layout.tap(button->frame.center()));
    // Read straight after the tap with no queue or clock in between: the action runs inside tap().
    EXPECT_EQ(taps, 1);
    // Calling an empty std::function throws, so the button has to check its action first; the tap
    // still counts as handled.
    const Banner empty{{"Saved", {}}, Banner::ButtonInfo{"Undo", false, {}}, {}, BannerColorScheme::light};
    const V::Layout emptyLayout = V::layout(empty.body(V::ColorScheme::light), QSizeF(200, 40));
    EXPECT_TRUE(emptyLayout.tap(findKind(emptyLayout.root, "button")->frame.center())) << "an empty action is fine";
}

namespace {

// A host of 400 by 600 points with a bottom inset of 20, which puts the bottom of the safe area at
// 600 - 20 = 580. The clock is declared first, so it is in place before the presenter is made and
// is destroyed after it.
struct Stage {
    Platform::Testing::TestClock clock;
    QWidget host;
    std::shared_ptr<BannerPresenter> presenter = std::make_shared<BannerPresenter>();
    Stage() {
        Platform::setFrame(&host, QRectF(0, 0, 400, 600));
        Platform::setSafeAreaInsets(&host, {0, 0, 20, 0});
        host.show();
    }
    // Leaves out the icon and the left button and fixes the light scheme, so that tests differ in
    // title, mode, place and right button alone.
    void show(const QString& title, BannerPresenter::DismissingMode mode,
              BannerPresenter::PresentationMode place = BannerPresenter::Bottom{}, std::optional<Banner::ButtonInfo> right = {}) {
        presenter->showBanner(&host, {title, std::nullopt}, std::nullopt, right, mode, BannerColorScheme::light, place, true);
    }
    // Reads the view of the current banner, so a banner has to be showing.
    double bottom() const { return Platform::frame(presenter->bannerView()).bottom(); }
    // Runs the main queue after moving the clock, so that work posted by a timer that came due is
    // finished before the test looks again.
    void advance(std::chrono::milliseconds by) {
        clock.advance(by);
        UtilitiesUITest::runMainQueue();
    }
};

} // namespace

// Follows one banner through its life: it rises until 250 ms, starts to leave at 3000 ms and is
// gone at 3250 ms.
TEST(BannerPresenter, RisesStaysForItsTimeAndSinksAway) {
    Stage stage;
    stage.show("Saved", BannerPresenter::Automatic{3});
    ASSERT_TRUE(stage.presenter->isShowingBanner());
    EXPECT_DOUBLE_EQ(stage.bottom(), 580 + 80) << "starts 80 points below the safe area";
    EXPECT_DOUBLE_EQ(Platform::alpha(stage.presenter->bannerView()), 0);
    stage.advance(250ms);
    EXPECT_DOUBLE_EQ(stage.bottom(), 580 - 16);
    EXPECT_DOUBLE_EQ(Platform::alpha(stage.presenter->bannerView()), 1);
    const QRectF frame = Platform::frame(stage.presenter->bannerView());
    EXPECT_NEAR(frame.center().x(), 200, 0.5);
    // Centred in 400 points and at most 376 wide, the banner keeps at least 12 points free on
    // either side.
    EXPECT_LE(frame.width(), 400 - 24);

    // 250 + 2750 = 3000 ms, so the three seconds are counted from the call that shows the banner
    // and not from the end of its rise.
    stage.advance(2750ms);
    EXPECT_TRUE(stage.presenter->isShowingBanner()) << "leaving, still current";
    stage.advance(250ms);
    EXPECT_FALSE(stage.presenter->isShowingBanner());
}

TEST(BannerPresenter, RisesAndSinksOnACriticallyDampedSpring) {
    Stage stage;
    stage.show("Saved", BannerPresenter::None{});
    // A QPointer turns null if the presenter deletes the view, where a plain pointer would dangle.
    QPointer<QWidget> view = stage.presenter->bannerView();
    // Rising 96 points (from 80 below the safe area to 16 above it) and fading in.
    std::vector<double> bottoms;
    // Steps of 50 ms are a fifth of the 250 ms animation. Position and opacity are compared with
    // the same progress value, so both have to run on one curve.
    for (const int percent : {20, 40, 60, 80}) {
        stage.advance(50ms);
        const double progress = Platform::springProgress(1.0, 1.0, 0.25, percent / 100.0);
        EXPECT_NEAR(stage.bottom(), 660 - 96 * progress, 1.5) << percent;
        EXPECT_NEAR(Platform::alpha(view), progress, 0.02) << percent;
        bottoms.push_back(stage.bottom());
    }
    // Sorted when read backwards means that the bottom edge does not move down again during the
    // rise. A spring that overshot 564 and came back would break this order.
    EXPECT_TRUE(std::is_sorted(bottoms.rbegin(), bottoms.rend())) << "never swings past its place";
    stage.advance(50ms);
    EXPECT_DOUBLE_EQ(stage.bottom(), 564);

    stage.presenter->dismissBanner(true);
    stage.advance(100ms);
    // 100 of 250 ms is 0.4 of the way. The sink uses the curve of the rise, now counted from 564
    // back towards 660.
    const double progress = Platform::springProgress(1.0, 1.0, 0.25, 0.4);
    EXPECT_NEAR(stage.bottom(), 564 + 96 * progress, 1.5);
    EXPECT_NEAR(Platform::alpha(view), 1 - progress, 0.02);
}

TEST(BannerPresenter, TheSameTitleRestartsTheCountdownAndAnotherReplacesTheBanner) {
    Stage stage;
    stage.show("Saved", BannerPresenter::Automatic{3});
    QWidget* first = stage.presenter->bannerView();
    stage.advance(2000ms);
    // The second call, at 2000 ms, starts a new five-second countdown. The check 4900 ms later is
    // at 6900 ms, long after the first countdown would have ended at 3000 ms, and the banner is
    // still opaque.
    stage.show("Saved", BannerPresenter::Automatic{5});
    EXPECT_EQ(stage.presenter->bannerView(), first) << "no second banner";
    stage.advance(4900ms);
    EXPECT_EQ(stage.presenter->bannerView(), first);
    EXPECT_DOUBLE_EQ(Platform::alpha(first), 1);
    // Completes the five seconds and starts the sink, which the next 250 ms finish.
    stage.advance(100ms);
    stage.advance(250ms);
    EXPECT_FALSE(stage.presenter->isShowingBanner());

    stage.show("Saved", BannerPresenter::None{});
    QPointer<QWidget> shown = stage.presenter->bannerView();
    stage.advance(250ms);
    // A different title does not swap the view in place: the old banner sinks for 250 ms and the
    // new one takes over after that.
    stage.show("Deleted", BannerPresenter::TapOutside{});
    EXPECT_EQ(stage.presenter->bannerView(), shown.data()) << "the old one leaves first";
    stage.advance(250ms);
    EXPECT_NE(stage.presenter->bannerView(), shown.data());
    // Accepts either outcome for the old view, deleted or merely hidden; the QPointer makes it
    // possible to ask after a deletion.
    EXPECT_TRUE(shown.isNull() || shown->isHidden());
    stage.advance(60s);
    EXPECT_TRUE(stage.presenter->isShowingBanner()) << "tapOutside starts no timer";
}

TEST(BannerPresenter, RestsAtItsPaddingAndButtonsDismissWhenAsked) {
    Stage stage;
    int runs = 0;
    stage.show("Saved", BannerPresenter::None{}, BannerPresenter::PaddingBottom{40}, Banner::ButtonInfo{"Keep", false, [&runs] { ++runs; }});
    stage.advance(250ms);
    EXPECT_DOUBLE_EQ(stage.bottom(), 580 - 40);
    // The cast relies on the banner's view being a HostingView; its current layout gives the
    // frames to tap.
    auto* hosting = static_cast<V::HostingView*>(stage.presenter->bannerView());
    const V::LayoutNode* button = findKind(hosting->currentLayout().root, "button");
    ASSERT_NE(button, nullptr);
    hosting->currentLayout().tap(button->frame.center());
    EXPECT_EQ(runs, 1);
    stage.advance(1s);
    EXPECT_TRUE(stage.presenter->isShowingBanner()) << "shouldDismiss false keeps it";

    stage.show("Undo", BannerPresenter::None{}, BannerPresenter::Bottom{}, Banner::ButtonInfo{"Undo", true, [&runs] { ++runs; }});
    // Long enough for "Saved" to sink (250 ms) and "Undo" to rise (250 ms).
    stage.advance(600ms);
    // Fetched again because the new title brought a new view; the earlier pointer belongs to the
    // banner that has left.
    hosting = static_cast<V::HostingView*>(stage.presenter->bannerView());
    hosting->currentLayout().tap(findKind(hosting->currentLayout().root, "button")->frame.center());
    EXPECT_EQ(runs, 2);
    stage.advance(250ms);
    EXPECT_FALSE(stage.presenter->isShowingBanner());
}

TEST(BannerPresenter, DismissingWithoutAnimationEndsBeforeReturning) {
    Stage stage;
    stage.show("Saved", BannerPresenter::Automatic{std::numeric_limits<double>::infinity()});
    EXPECT_EQ(stage.clock.pendingTimers(), 0u) << "an infinite time on screen is never";
    bool done = false;
    // The clock is not advanced before done is read, so the completion has to run inside the call.
    stage.presenter->dismissBanner(false, [&done] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_FALSE(stage.presenter->isShowingBanner());
    // A counter and not a flag, so that a completion called twice would show.
    int completions = 0;
    stage.presenter->dismissBanner(true, [&completions] { ++completions; });
    stage.advance(250ms);
    EXPECT_EQ(completions, 1) << "nothing shown still completes";

    stage.show("Saved", BannerPresenter::Automatic{1});
    // Drops the reference held by the Stage while the one-second timer is still waiting; the 2 s
    // that follow carry the clock past its due time.
    stage.presenter.reset();
    stage.advance(2s); // the timer of a presenter that is gone does nothing
    SUCCEED();
}
