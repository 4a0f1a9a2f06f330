// The screen of the README, as written there: it must build, lay out and behave.
#include <Platform/Concurrency/TestClock.h>
#include <Platform/UI/CALayer.h>
#include <Platform/UI/NSLayoutConstraint.h>
#include <Platform/UI/UIButton.h>
#include <Platform/UI/UIView.h>
#include <Platform/UI/UIViewAnimation.h>
#include <Platform/UI/UIViewController.h>

#include "UITestSupport.h"

#include <gtest/gtest.h>

namespace {

// Builds its views in viewDidLoad and dismisses itself from its button. The two public pointers
// let the test reach the widgets, which belong to their Qt parents.
class GreetingViewController : public Platform::UIViewController {
public:
    QWidget* card = nullptr;
    Platform::UIButton* closeButton = nullptr;

protected:
    void viewDidLoad() override {
        QWidget* root = view();
        Platform::setBackgroundColor(root, QColor(Qt::white));

        card = new QWidget(root);
        Platform::setBackgroundColor(card, QColor(240, 240, 245));
        Platform::layer(card).setCornerRadius(12);
        const auto a = Platform::anchors(card), r = Platform::anchors(root);
        // Centre and size fix the card completely: in a 640 by 480 root its left edge is (640 -
        // 240) / 2 = 200 and its top (480 - 120) / 2 = 180.
        Platform::NSLayoutConstraint::activate({a.centerX().constraint(r.centerX()),
                                                a.centerY().constraint(r.centerY()),
                                                a.width().constraintEqualToConstant(240),
                                                a.height().constraintEqualToConstant(120)});
        Platform::setTranslatesAutoresizingMaskIntoConstraints(card, false);

        auto* close = new Platform::UIButton(QStringLiteral("Close"), card);
        // Placed by hand in the card's coordinates: (240 - 80) / 2 = 80 and (120 - 40) / 2 = 40
        // centre it.
        close->setGeometry(80, 40, 80, 40);
        // The action keeps a plain `this`, and the controller owns the action through m_close.
        m_close = std::make_shared<Action>([this] { dismiss(true); });
        close->addTarget(m_close, Platform::UIControlEvents::primaryActionTriggered);
        closeButton = close;

        // The fade needs its starting value set outside the animation block.
        Platform::setAlpha(card, 0);
        // Copies the card pointer, so the block does not hold the controller.
        Platform::animate(0.3, [card = card] { Platform::setAlpha(card, 1); }); // fades in
    }

private:
    // Adapts a plain function to the control target interface.
    struct Action : Platform::UIControlTarget {
        explicit Action(std::function<void()> run) : run(std::move(run)) {}
        void invoke(Platform::UIControl&) override { run(); }
        std::function<void()> run;
    };
    std::shared_ptr<Action> m_close;
};

} // namespace

TEST(ScreenExample, CentresItsCardFadesInAndClosesItself) {
    Platform::Testing::TestClock clock;
    auto presenter = std::make_shared<Platform::UIViewController>();
    UITest::showAsWindow(*presenter)->resize(640, 480);
    auto screen = std::make_shared<GreetingViewController>();
    int shown = 0;
    presenter->present(screen, true, [&] { ++shown; });
    // Goes past the 0.3 second fade, so that alpha has reached 1 below.
    clock.advance(std::chrono::milliseconds(400));
    UITest::runMainQueue();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(screen->card->geometry(), QRect(200, 180, 240, 120));
    EXPECT_EQ(Platform::alpha(screen->card), 1.0);
    screen->closeButton->sendActions(Platform::UIControlEvents::primaryActionTriggered);
    UITest::runMainQueue();
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
}
