/*
 * Drives the action sheet through real widgets: a Fixture presents a Content controller over a 400
 * × 800 view, and the tests then send mouse events, post keyboard notices or resize the view and
 * read the outcome from the transition. Animations wait for the test clock, so a test calls
 * settle() before it reads an end state. The transition is looked up anew through the content's
 * handler, which is gone once the sheet has been dismissed. Two tests build a transition without
 * presenting it, to check its corners and how it behaves with no controllers.
 */
#include <Fundrel/ActionSheetTransition.h>
#include <Fundrel/PresentationHelpers.h>

#include <Platform/Concurrency/TestClock.h>
#include <Platform/LogCapture.h>
#include <Platform/UI/CALayer.h>
#include <Platform/UI/UIDevice.h>
#include <Platform/UI/UIKeyboard.h>

#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace Fundrel;
using namespace Fundrel::ActionSheet;
using namespace std::chrono_literals;
using Platform::UIViewController;

namespace {

void runMainQueue() {
    // Work handled in one turn may post more for the next, so a single pass might leave some of it
    // waiting.
    for (int turn = 0; turn < 5; ++turn) {
        QCoreApplication::processEvents();
    }
}

// Sends the event straight to the widget, past Qt's hit testing, with the position in the widget's
// own coordinates at the time of the call. The caller supplies the time in milliseconds, so the
// speed of a drag depends on these numbers and not on how fast the test runs.
void mouse(QWidget* widget, QEvent::Type type, QPointF at, quint64 time) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    event.setTimestamp(time);
    QCoreApplication::sendEvent(widget, &event);
}

/// A content screen that may refuse to be dismissed by the user.
struct Content : UIViewController, Platform::UIAdaptivePresentationControllerDelegate {
    // false vetoes a tap on the cover; nullopt gives no answer, and the dismissal goes ahead.
    std::optional<bool> allowDismissal;
    std::optional<bool> presentationControllerShouldDismiss(Platform::UIPresentationController&) override {
        return allowDismissal;
    }
    std::unique_ptr<QWidget> loadView() override {
        auto view = std::make_unique<QWidget>();
        // The settled-sheet check compares screen pixels with this exact colour, so the two have
        // to change together.
        Platform::setBackgroundColor(view.get(), QColor(40, 120, 220));
        return view;
    }
};

struct Fixture {
    // Declared first, so it is built before the controllers and destroyed after them.
    Platform::Testing::TestClock clock;
    std::shared_ptr<UIViewController> presenter = std::make_shared<UIViewController>();
    std::shared_ptr<Content> content = std::make_shared<Content>();
    int presented = 0;
    int dismissed = 0;

    Fixture() {
        presenter->view()->resize(400, 800);
        Platform::setBackgroundColor(presenter->view(), QColor(Qt::white));
        presenter->view()->show();
    }
    // Returns with the sheet at rest. The completion captures this, so the fixture has to outlive
    // the presentation.
    void present(Height height, BackgroundMode background = defaultDim) {
        presentActionSheet(*presenter, content, FullWidth{}, height, background, true, [this] { ++presented; });
        settle();
    }
    void settle() {
        // 300 ms is past the 0.25 s that the transition and the keyboard notices take. The queue
        // runs after the advance, so that completions posted by it are delivered too.
        clock.advance(300ms);
        runMainQueue();
    }
    // Null when the content has no handler, as after a dismissal, or when the current transition
    // is of another type.
    std::shared_ptr<ActionSheetTransition> transition() {
        auto handler = customTransitionHandler(*content);
        return handler ? std::dynamic_pointer_cast<ActionSheetTransition>(handler->currentTransition()) : nullptr;
    }
    // Needs a sheet on screen, because the result of transition() is used unchecked. The frame is
    // in the presenting view's coordinates, and mapTo() requires that view to be an ancestor of
    // the sheet.
    QRect sheetFrame() {
        auto sheet = transition()->mainContainer();
        return QRect(sheet->mapTo(presenter->view(), QPoint(0, 0)), sheet->size());
    }
};

// The second field says whether a drag may dismiss the sheet.
const Height resizableSheet = Resizable{PresentationSize::regular, true,
                                        {PresentationSize::compact, PresentationSize::regular, PresentationSize::full}};

} // namespace

TEST(ActionSheet, SlidesUpToItsSizeAndDismissesWithOneCompletionEach) {
    Fixture f;
    f.present(resizableSheet);
    EXPECT_EQ(f.presented, 1);
    ASSERT_NE(f.transition(), nullptr);
    // Available height 800 − 20; regular is half of it.
    EXPECT_EQ(f.sheetFrame(), QRect(0, 410, 400, 390));
    EXPECT_EQ(f.content->view()->parentWidget(), f.transition()->mainContainer()->viewControllerContainer());
    EXPECT_EQ(f.content->view()->geometry().top(), 0) << "under the handle strip";
    if (const QByteArray folder = qgetenv("KAVIRO_TEST_PNG_DIR"); !folder.isEmpty()) {
        f.presenter->view()->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("fundrel-action-sheet.png")));
    }

    f.presenter->view()->resize(600, 1000);
    // (1000 − 20) × 0.5 = 490, with the top at 1000 − 490 = 510. It holds right after the resize,
    // with no clock advance in between.
    EXPECT_EQ(f.sheetFrame(), QRect(0, 510, 600, 490)) << "follows the presenting view";

    f.presenter->dismiss(true, [&] { ++f.dismissed; });
    f.presenter->dismiss(true, [&] { ++f.dismissed; }); // a second request while it slides
    f.settle();
    EXPECT_EQ(f.dismissed, 2);
    EXPECT_EQ(f.presenter->presentedViewController(), nullptr);
    EXPECT_EQ(customTransitionHandler(*f.content), nullptr);
}

TEST(ActionSheet, TheKeyboardMakesItFullAndLiftsIt) {
    Fixture f;
    f.present(resizableSheet);
    using Platform::UIKeyboard::post;
    // Carries the end frame alone, without the other values that userInfo() adds in the next
    // notice, and is ignored as a whole.
    post(Platform::UIKeyboard::willShowNotification, {{"UIKeyboardFrameEndUserInfoKey", QRectF(0, 500, 400, 300)}});
    EXPECT_EQ(f.transition()->presentationSize(), PresentationSize::regular) << "incomplete notices change nothing";
    post(Platform::UIKeyboard::willShowNotification, Platform::UIKeyboard::userInfo(QRectF(0, 500, 400, 300), 0.25, 7));
    f.settle();
    EXPECT_EQ(f.transition()->presentationSize(), PresentationSize::full);
    // A negative constant lifts the sheet: 300 of keyboard less 32 is 268, which puts the bottom
    // edge at 532. QRect::bottom() names the last row inside the rectangle, hence the + 1 in the
    // next check.
    EXPECT_EQ(f.transition()->bottomConstraint()->constant(), -(300 - 32));
    EXPECT_EQ(f.sheetFrame().bottom() + 1, 800 - 268);
    post(Platform::UIKeyboard::willHideNotification, Platform::UIKeyboard::userInfo(QRectF(0, 800, 400, 0), 0.25, 7));
    f.settle();
    // Hiding the keyboard brings back the size the sheet had before, not only its position.
    EXPECT_EQ(f.transition()->presentationSize(), PresentationSize::regular);
    EXPECT_EQ(f.transition()->bottomConstraint()->constant(), 0);
    f.presenter->dismiss(false);
    f.settle();
}

TEST(ActionSheet, DraggingBelowTheMinimumDismissesOrSettlesOnTheSmallestSize) {
    // The same drag with both outcomes, each in a fresh fixture: released below the minimum, the
    // sheet goes away if a drag may dismiss it and otherwise returns to compact.
    for (const bool allowsDismiss : {true, false}) {
        Fixture f;
        f.present(Resizable{PresentationSize::regular, allowsDismiss, {PresentationSize::compact, PresentationSize::regular}});
        QWidget* handle = f.transition()->mainContainer()->dragHandlerActiveArea();
        mouse(handle, QEvent::MouseButtonPress, QPointF(200, 10), 1000);
        mouse(handle, QEvent::MouseMove, QPointF(200, 100), 1100);
        mouse(handle, QEvent::MouseMove, QPointF(200, 310), 1200); // 300 down: 390 → below 234
        // The opposite sign to the keyboard's lift: a positive constant moves the sheet down past
        // the edge.
        EXPECT_GT(f.transition()->bottomConstraint()->constant(), 0) << "the sheet follows the finger";
        mouse(handle, QEvent::MouseButtonRelease, QPointF(200, 310), 1300);
        f.settle();
        if (allowsDismiss) {
            EXPECT_EQ(f.presenter->presentedViewController(), nullptr);
        } else {
            EXPECT_EQ(f.transition()->presentationSize(), PresentationSize::compact);
            EXPECT_EQ(f.presenter->presentedViewController(), f.content);
            // Settled at the bottom edge, the whole compact sheet (0.3 of 780) on screen.
            EXPECT_EQ(f.sheetFrame(), QRect(0, 800 - 234, 400, 234));
            // Grabbed whether or not a picture is saved, because the pixel checks read it as well.
            const QImage screen = f.presenter->view()->grab().toImage();
            if (const QByteArray folder = qgetenv("FUNDREL_TEST_PNG_DIR"); !folder.isEmpty())
                screen.save(QString::fromLocal8Bit(folder) + QStringLiteral("/action-sheet-settled.png"));
            // Both rows lie inside the sheet, which spans 566 to 799. Row 799 is the last on
            // screen, so a gap under the sheet would show there.
            for (const int y : {800 - 60, 799})
                EXPECT_EQ(QColor(screen.pixel(200, y)), QColor(40, 120, 220)) << "the content shows at y " << y;
            f.presenter->dismiss(false);
            f.settle();
        }
    }
}

TEST(ActionSheet, AFlickUpSettlesAtFullAndTheCoverTapDismissesUnlessVetoed) {
    Fixture f;
    // The false forbids dismissal by dragging only; the cover tap further down still dismisses.
    // Full is not in the list, yet a flick up reaches it.
    f.present(Resizable{PresentationSize::regular, false, {PresentationSize::compact, PresentationSize::regular}});
    QWidget* handle = f.transition()->mainContainer()->dragHandlerActiveArea();
    mouse(handle, QEvent::MouseButtonPress, QPointF(200, 10), 1000);
    mouse(handle, QEvent::MouseMove, QPointF(200, -10), 1010);
    mouse(handle, QEvent::MouseMove, QPointF(200, -40), 1020); // 3000 points per second up
    mouse(handle, QEvent::MouseButtonRelease, QPointF(200, -40), 1030);
    // Read without settle(): the size changes on release, before the clock has moved the animation
    // on.
    EXPECT_EQ(f.transition()->presentationSize(), PresentationSize::full);

    QWidget* cover = f.transition()->dismissView();
    f.content->allowDismissal = false;
    mouse(cover, QEvent::MouseButtonPress, QPointF(10, 10), 2000);
    mouse(cover, QEvent::MouseButtonRelease, QPointF(10, 10), 2010);
    f.settle();
    EXPECT_EQ(f.presenter->presentedViewController(), f.content) << "vetoed";
    f.content->allowDismissal = std::nullopt;
    mouse(cover, QEvent::MouseButtonPress, QPointF(10, 10), 3000);
    mouse(cover, QEvent::MouseButtonRelease, QPointF(10, 10), 3010);
    f.settle();
    EXPECT_EQ(f.presenter->presentedViewController(), nullptr);
}

TEST(ActionSheet, WithoutBackgroundTheRestOfTheScreenStaysUsable) {
    Fixture f;
    f.present(FixedHeight{200}, NoBackground{});
    QWidget* container = f.transition()->transitionContextContainerView();
    ASSERT_NE(container, nullptr);
    // The container is as small as the sheet, starting at 800 − 200 = 600. If it covered the whole
    // screen, childAt() would find it in the next check.
    EXPECT_EQ(container->geometry(), QRect(0, 600, 400, 200));
    EXPECT_EQ(f.presenter->view()->childAt(200, 100), nullptr) << "a click up there reaches the presenting view";
    EXPECT_TRUE(f.transition()->mainContainer()->dragHandlerActiveArea()->isHidden()) << "fixed: no handle";
    EXPECT_FALSE(f.transition()->mainContainer()->isResizable());
    f.presenter->dismiss(false);
    f.settle();
}

TEST(ActionSheet, CornersFollowTheBottomPadding) {
    for (const double bottom : {0.0, 8.0}) {
        // The insets run top, left, bottom, right, so the padding under the sheet is the one thing
        // that varies.
        auto transition = ActionSheetTransition::make(ActionSheetTransition::Mode::reveal, defaultDim, FullWidth{},
                                                      defaultFixedHeight, Platform::UIEdgeInsets{0, 0, bottom, 0});
        ActionSheetContainer* sheet = transition->mainContainer();
        // The mask is checked against this size, so the frame has to be set before the layer is
        // read.
        Platform::setFrame(sheet, QRectF(0, 0, 200, 100));
        Platform::CALayer& layer = Platform::layer(sheet);
        // With padding below, the layer's own radius clips the sheet. Flush with the edge, a mask
        // does it instead and rounds the top only: of two points half a unit inside the left
        // corners, the upper is cut away and the lower kept.
        if (bottom > 0) {
            EXPECT_EQ(layer.cornerRadius(), 16);
            EXPECT_TRUE(layer.masksToBounds());
        } else {
            ASSERT_NE(layer.mask(), nullptr);
            EXPECT_FALSE(layer.mask()->path().contains(QPointF(0.5, 0.5)));
            EXPECT_TRUE(layer.mask()->path().contains(QPointF(0.5, 99.5)));
        }
    }
}

TEST(ActionSheet, TheContextualSheetFollowsTheDevice) {
    using Idiom = Platform::UIUserInterfaceIdiom;
    // The idiom is global state. The setter returns the previous value, which is put back at the
    // end.
    const Idiom before = Platform::UIDevice::setUserInterfaceIdiom(Idiom::pad);
    {
        Fixture f;
        // With no bar button item the pad shows a page sheet; given one, as further down, it shows
        // a popover attached to that item.
        presentContextualSheet(*f.presenter, f.content, nullptr, false);
        auto sheet = f.presenter->presentedViewController();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->modalPresentationStyle(), Platform::UIModalPresentationStyle::pageSheet);
        f.presenter->dismiss(false);
        // The dismissal is not animated, so turning the queue is enough and the clock can stand
        // still.
        runMainQueue();

        auto item = std::make_shared<Platform::UIBarButtonItem>("Share", Platform::UIBarButtonItem::Style::plain, [] {});
        auto other = std::make_shared<Content>();
        presentContextualSheet(*f.presenter, other, item, false);
        ASSERT_NE(other->popoverPresentationController(), nullptr);
        EXPECT_EQ(other->popoverPresentationController()->barButtonItem(), item);
        EXPECT_EQ(other->popoverPresentationController()->permittedArrowDirections(),
                  Platform::UIPopoverArrowDirection::unknown);
        EXPECT_EQ(other->modalTransitionStyle(), Platform::UIModalTransitionStyle::crossDissolve);
        f.presenter->dismiss(false);
        runMainQueue();
    }
    Platform::UIDevice::setUserInterfaceIdiom(Idiom::mac);
    {
        Fixture f;
        presentContextualSheet(*f.presenter, f.content, nullptr, true);
        f.settle();
        ASSERT_NE(f.transition(), nullptr);
        EXPECT_TRUE(std::holds_alternative<FixedRatio>(f.transition()->height()));
        // A fixed ratio takes half of the whole 800, whereas a resizable sheet at regular takes
        // half of 780 and comes to 390.
        EXPECT_EQ(f.sheetFrame(), QRect(0, 400, 400, 400)) << "half the height, full width";
        f.presenter->dismiss(false);
        f.settle();
    }
    Platform::UIDevice::setUserInterfaceIdiom(before);
}

TEST(ActionSheet, ATransitionSaysWhenItGoes) {
    // Starts before the transition exists, so the single entry expected at the end accounts for
    // its whole life.
    Platform::LogCapture capture(Platform::LogCapture::DebugLevel::Enabled);
    auto transition = ActionSheetTransition::make(ActionSheetTransition::Mode::reveal, defaultDim, FullWidth{},
                                                  defaultFixedHeight, Platform::UIEdgeInsets{});
    EXPECT_DOUBLE_EQ(transition->transitionDuration(nullptr), 0.25);
    EXPECT_EQ(transition->minimumSheetHeight(), std::nullopt) << "nothing without a presenting controller";
    // Neither this call nor the next has a controller to work on. They have to return quietly and
    // log nothing, since the entry count would include it.
    transition->handleDrag(DraggingUp{40}); // before any constraint: nothing
    transition->dismissActionSheet();
    // Drops the last reference, so the destructor runs here. Had a call above kept a copy, the
    // entry would be missing.
    transition.reset();
    ASSERT_EQ(capture.entries().size(), 1);
    EXPECT_EQ(capture.entries().first().category, "Fundrel.ActionSheetTransition");
    EXPECT_EQ(capture.entries().first().message, "deinit");
}
