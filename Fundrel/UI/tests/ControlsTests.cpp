/*
 * Covers the helpers for control actions, menu commands, device kinds, page forms, orientation and
 * gestures. Taps and drags are Qt mouse events sent straight to a widget, so the closures they
 * trigger have run by the time the sending call returns. Closure lifetimes are watched through
 * weak pointers to a value that the closure captures. The interface idiom is global, so the test
 * that changes it puts the old one back.
 */
#include <Fundrel/Controls.h>
#include <Fundrel/WindowScenes.h>

#include <Platform/UI/UIButton.h>

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace Fundrel;
using Platform::UIControlEvents;

namespace {

// The position is in the widget's coordinates. On release no button is held any more, so the set
// of pressed buttons is empty.
void send(QWidget* widget, QEvent::Type type, QPointF at) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// The release is the last use of the widget, because a closure that it triggers may delete it.
void tap(QWidget* widget) {
    const QPointF centre = QRectF(widget->rect()).center();
    send(widget, QEvent::MouseButtonPress, centre);
    send(widget, QEvent::MouseButtonRelease, centre);
}

} // namespace

TEST(Controls, EventSlotsReplaceAndReleaseTheirClosures) {
    Platform::UIButton button("Go");
    button.resize(80, 30);
    std::vector<std::string> calls;
    // Once the local pointer is reset, the closure's copy is the sole owner, so the weak pointer
    // expires exactly when the closure is destroyed.
    auto sentinel = std::make_shared<int>(0);
    std::weak_ptr<int> firstAlive = sentinel;
    addAction(button, UIControlEvents::touchUpInside, [&calls, sentinel] { calls.push_back("first"); });
    sentinel.reset();
    addAction(button, UIControlEvents::touchUpInside, [&calls] { calls.push_back("second"); });
    EXPECT_TRUE(firstAlive.expired()) << "the replaced closure is released";
    addAction(button, UIControlEvents::valueChanged, [&calls] { calls.push_back("value"); });
    tap(&button);
    EXPECT_EQ(calls, (std::vector<std::string>{"second"}));
    button.sendActions(UIControlEvents::valueChanged);
    EXPECT_EQ(calls.back(), "value") << "another slot keeps its own closure";

    // Two combinations share one slot: the second call releases the first closure.
    auto combined = std::make_shared<int>(0);
    std::weak_ptr<int> combinedAlive = combined;
    // The two masks are different and still meet in one slot, so registering for the second
    // combination ends the first.
    addAction(button, UIControlEvents(0xC0), [combined] {});
    combined.reset();
    EXPECT_FALSE(combinedAlive.expired());
    addAction(button, UIControlEvents(0x41), [] {});
    EXPECT_TRUE(combinedAlive.expired());
}

TEST(Controls, ClosuresThatDestroyTheirControlEndCleanly) {
    // On the heap because its own closure deletes it. After the tap the pointer dangles and must
    // not be used.
    auto* button = new Platform::UIButton("Close");
    button->resize(80, 30);
    int after = 0;
    addAction(*button, UIControlEvents::touchUpInside, [button] { delete button; });
    // Must not run: once the closure above has destroyed the control, no further event of this tap
    // may be sent from it.
    addAction(*button, UIControlEvents::primaryActionTriggered, [&after] { ++after; });
    tap(button);
    EXPECT_EQ(after, 0);
}

TEST(Controls, CommandTitlesAndAttributes) {
    // The first letter of a word is raised and the rest lowered, so acronyms lose their capitals:
    // PDF becomes Pdf. Runs of spaces are kept, and accented letters are raised too.
    const std::vector<std::pair<QString, QString>> titles = {
        {"open in new window", "Open In New Window"},
        {"PDF export", "Pdf Export"},
        {"  two  spaces", "  Two  Spaces"},
        {"", ""},
        {"élan vital", "Élan Vital"},
    };
    for (const auto& [title, expected] : titles) {
        EXPECT_EQ(localizedCapitalized(title), expected) << title.toStdString();
    }
    // Only the title is capitalized; the subtitle here and the discoverability title below stay as
    // given.
    const auto action = makeAction({.title = "share page", .subtitle = "to a friend"});
    EXPECT_EQ(action->title(), "Share Page");
    EXPECT_EQ(action->subtitle(), "to a friend");

    const auto command = makeKeyCommand({.title = "next page", .discoverabilityTitle = "go on"},
                                        Platform::UIKeyCommand::inputReturn(), Platform::UIKeyModifierFlags::command);
    EXPECT_EQ(command->title(), "Next Page");
    EXPECT_EQ(command->discoverabilityTitle(), "go on");
    EXPECT_EQ(Platform::UIKeyCommand::inputReturn(), QString(QChar(13)));
    EXPECT_EQ(Platform::UIKeyCommand::inputBackspace(), QString(QChar(8)));
    // Capitalizes as creation does, so a title changed later keeps the same style.
    updateTitle(*command, "PREVIOUS page");
    EXPECT_EQ(command->title(), "Previous Page");

    command->setAttributes(Platform::UIMenuElementAttributes::destructive);
    // Passing false changes nothing: it leaves destructive alone here and disabled alone below.
    // Passing true replaces the attributes instead of adding to them, so destructive is lost.
    setDisabled(*command, false);
    EXPECT_EQ(command->attributes(), Platform::UIMenuElementAttributes::destructive);
    setDisabled(*command, true);
    EXPECT_EQ(command->attributes(), Platform::UIMenuElementAttributes::disabled);
    setDisabled(*command, false);
    EXPECT_EQ(command->attributes(), Platform::UIMenuElementAttributes::disabled) << "never enables";
}

TEST(Controls, KeyCommandBlockRunsOnlyWhenInvoked) {
    const auto command = makeKeyCommand({.title = "find"}, "f", Platform::UIKeyModifierFlags::command);
    invokeActionBlock(*command); // no block: nothing
    std::vector<int> calls;
    setActionBlock(*command, [&] { calls.push_back(1); });
    // Replaces the block set before it, so one invocation records 2 and not 1.
    setActionBlock(*command, [&] { calls.push_back(2); });
    EXPECT_TRUE(calls.empty());
    invokeActionBlock(*command);
    EXPECT_EQ(calls, (std::vector<int>{2}));
    // The command modifier becomes Qt::CTRL, which Qt maps to the Command key on macOS.
    EXPECT_EQ(command->keySequence(), QKeySequence(Qt::CTRL | Qt::Key_F));
}

TEST(Controls, DeviceKindsFollowTheIdiom) {
    using Idiom = Platform::UIUserInterfaceIdiom;
    struct Case {
        Idiom idiom;
        bool mac, pad, phone, tv, macOrPad;
    };
    const Case cases[] = {{Idiom::mac, true, false, false, false, true},
                          {Idiom::pad, false, true, false, false, true},
                          {Idiom::phone, false, false, true, false, false},
                          {Idiom::tv, false, false, false, true, false}};
    // Called for its return value, the idiom to restore; the loop sets the idiom for each case
    // itself.
    const Idiom before = Platform::UIDevice::setUserInterfaceIdiom(Idiom::mac);
    for (const Case& c : cases) {
        Platform::UIDevice::setUserInterfaceIdiom(c.idiom);
        EXPECT_EQ(isMac(), c.mac);
        EXPECT_EQ(isPad(), c.pad);
        EXPECT_EQ(isPhone(), c.phone);
        EXPECT_EQ(isTV(), c.tv);
        EXPECT_EQ(isMacOrIPad(), c.macOrPad);
    }
    Platform::UIDevice::setUserInterfaceIdiom(before);
    // Nothing is checked about these two calls beyond their returning normally.
    performImpactHapticFeedback(Platform::UIImpactFeedbackStyle::heavy);
    performNotificationHapticFeedback(Platform::UINotificationFeedbackType::success);
}

TEST(Controls, PageFormsOfOrientationsAndViews) {
    using O = Platform::UIDeviceOrientation;
    // A device lying flat says nothing about the page, so faceUp and faceDown give no form, just
    // like unknown and a raw value outside the named ones.
    const std::vector<std::pair<O, std::optional<PageFormType>>> orientations = {
        {O::unknown, std::nullopt},
        {O::portrait, PageFormType::vertical},
        {O::portraitUpsideDown, PageFormType::vertical},
        {O::landscapeLeft, PageFormType::horizontal},
        {O::landscapeRight, PageFormType::horizontal},
        {O::faceUp, std::nullopt},
        {O::faceDown, std::nullopt},
        {O(7), std::nullopt},
    };
    for (const auto& [orientation, expected] : orientations) {
        EXPECT_EQ(pageFormType(orientation), expected) << int(orientation);
    }
    QWidget view;
    // Equal sides make a square, and that includes a view with no size at all.
    const std::vector<std::pair<QSize, PageFormType>> sizes = {{QSize(100, 100), PageFormType::squared},
                                                               {QSize(0, 0), PageFormType::squared},
                                                               {QSize(100, 50), PageFormType::horizontal},
                                                               {QSize(50, 100), PageFormType::vertical}};
    for (const auto& [size, expected] : sizes) {
        view.resize(size);
        EXPECT_EQ(formType(&view), expected);
    }
    EXPECT_EQ(edgeInsets(3), (Platform::UIEdgeInsets{3, 3, 3, 3}));
}

TEST(Controls, OrientationComesFromTheForegroundScene) {
    // No scene has been connected yet, and portrait is the answer without one. A foreground scene
    // left over from earlier could change these two checks.
    EXPECT_TRUE(isPortrait());
    EXPECT_FALSE(isLandscape());
    QWidget window;
    window.resize(400, 200);
    window.show();
    Platform::UIApplication::shared().connectScene(&window);
    QApplication::setActiveWindow(&window);
    ASSERT_NE(foregroundScene(), nullptr);
    EXPECT_TRUE(isLandscape());
    EXPECT_FALSE(isPortrait());
    // Orientation is read from the window's present size, so a resize flips it without connecting
    // the scene again.
    window.resize(200, 400);
    EXPECT_TRUE(isPortrait());
}

TEST(Controls, CancellingAGestureEndsItAndLeavesTheRecognizerEnabled) {
    QWidget view;
    view.resize(200, 200);
    std::vector<Platform::UIGestureRecognizer::State> states;
    auto* pan = new Platform::UIPanGestureRecognizer([&](Platform::UIGestureRecognizer& r) { states.push_back(r.state()); });
    Platform::addGestureRecognizer(&view, pan);
    send(&view, QEvent::MouseButtonPress, QPointF(10, 10));
    // 30 points of movement are enough for the pan to begin, and cancel() needs a gesture in
    // progress to have something to report.
    send(&view, QEvent::MouseMove, QPointF(10, 40));
    ASSERT_EQ(pan->state(), Platform::UIGestureRecognizer::State::began);
    cancel(*pan);
    EXPECT_EQ(states.back(), Platform::UIGestureRecognizer::State::cancelled);
    EXPECT_TRUE(pan->isEnabled());
    pan->setEnabled(false);
    // Cancelling also enables a recognizer that was disabled, so a caller who wants it off has to
    // disable it again afterwards.
    cancel(*pan);
    EXPECT_TRUE(pan->isEnabled());
}
