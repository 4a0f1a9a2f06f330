/*
 * Sends synthetic Qt events to controls, gesture recognizers and plain widgets, then checks what
 * they report, draw or release. Control events reach small target objects that append to logs,
 * while recognizers report through callbacks that read their current state. Events are delivered
 * synchronously, but a finished recognizer returns to possible only once the main queue runs, so
 * the tests turn it by hand. Time comes from event timestamps for pan velocity and from a
 * TestClock for the long press.
 */
#include <Platform/UI/CALayer.h>
#include <Platform/UI/AssociatedObjects.h>
#include <Platform/UI/UIButton.h>

#include <array>
#include <Platform/UI/UICommand.h>
#include <Platform/UI/UIGestureRecognizer.h>
#include <Platform/UI/UIImageView.h>
#include <Platform/UI/UISegmentedControl.h>
#include <Platform/UI/UISlider.h>
#include <Platform/UI/UISwitch.h>
#include <Platform/UI/UITextField.h>
#include <Platform/UI/UIView.h>

#include "UITestSupport.h"

#include <Platform/Concurrency/TestClock.h>

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace Platform;
using State = UIGestureRecognizer::State;

namespace {

// Like a real left-button event, a release reports no button still held. The timestamp is in
// milliseconds and matters only where timing is measured, as in the pan's velocity.
void send(QWidget* widget, QEvent::Type type, QPointF at, quint64 timestamp = 0) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    event.setTimestamp(timestamp);
    QCoreApplication::sendEvent(widget, &event);
}

// invoke is not told which event fired, so a recorder can only log the kind it was registered for.
// Listening to several kinds therefore takes one recorder each.
struct Recorder : UIControlTarget {
    std::vector<std::uint32_t> events;
    // Has no default, so it must be set before the first event arrives.
    UIControlEvents listening;
    void invoke(UIControl&) override { events.push_back(std::uint32_t(listening)); }
};

/// A target per event kind of interest, each recording its own kind.
struct EventLog {
    // Keeps the recorders alive: controls hold their targets weakly, so without this the events
    // would reach nobody.
    std::vector<std::shared_ptr<Recorder>> recorders;
    std::vector<std::uint32_t> all;
    EventLog(UIControl& control, std::initializer_list<UIControlEvents> kinds) {
        for (UIControlEvents kind : kinds) {
            auto recorder = std::make_shared<Recorder>();
            recorder->listening = kind;
            control.addTarget(recorder, kind);
            recorders.push_back(recorder);
        }
    }
    // Joins the logs recorder by recorder, in the order the kinds were given, not in the order the
    // events happened. Use it for counts, not for sequences.
    std::vector<std::uint32_t> sent() const {
        std::vector<std::uint32_t> merged;
        for (const auto& recorder : recorders) {
            merged.insert(merged.end(), recorder->events.begin(), recorder->events.end());
        }
        return merged;
    }
};

} // namespace

TEST(Controls, TouchesBecomeControlEvents) {
    UIButton button("OK");
    button.resize(100, 40);
    std::vector<std::string> log;
    // Every target writes to the same log, which preserves the order of events across kinds.
    struct Named : UIControlTarget {
        std::vector<std::string>* log;
        std::string name;
        void invoke(UIControl&) override { log->push_back(name); }
    };
    // Owns the targets for the button, which does not. Indexes follow kinds: 0 is touchDown, 3 is
    // touchUpInside.
    std::vector<std::shared_ptr<Named>> targets;
    const std::vector<std::pair<UIControlEvents, std::string>> kinds = {
        {UIControlEvents::touchDown, "down"},           {UIControlEvents::touchDragExit, "exit"},
        {UIControlEvents::touchDragEnter, "enter"},     {UIControlEvents::touchUpInside, "upInside"},
        {UIControlEvents::touchUpOutside, "upOutside"}, {UIControlEvents::primaryActionTriggered, "primary"}};
    for (const auto& [events, name] : kinds) {
        auto target = std::make_shared<Named>();
        target->log = &log;
        target->name = name;
        button.addTarget(target, events);
        targets.push_back(target);
    }
    send(&button, QEvent::MouseButtonPress, QPointF(10, 10));
    // The button is 100 points wide, so x = 150 leaves it and x = 20 comes back in. The release
    // then counts as inside and also triggers the primary action.
    send(&button, QEvent::MouseMove, QPointF(150, 10));
    send(&button, QEvent::MouseMove, QPointF(20, 10));
    send(&button, QEvent::MouseButtonRelease, QPointF(20, 10));
    EXPECT_EQ(log, (std::vector<std::string>{"down", "exit", "enter", "upInside", "primary"}));
    log.clear();
    send(&button, QEvent::MouseButtonPress, QPointF(10, 10));
    // Released outside with no move in between: no exit is logged, and the primary action does not
    // fire.
    send(&button, QEvent::MouseButtonRelease, QPointF(150, 10));
    EXPECT_EQ(log, (std::vector<std::string>{"down", "upOutside"}));

    // Targets are held weakly; removing events drops a target left with none.
    log.clear();
    // This was the last strong reference, so "down" vanishes from the next log without
    // removeTarget. Target 3 stays alive but loses its only event, which leaves "primary" alone.
    targets[0].reset();
    button.removeTarget(targets[3].get(), UIControlEvents::touchUpInside);
    EXPECT_EQ(std::uint32_t(button.eventsFor(targets[3].get())), 0u);
    send(&button, QEvent::MouseButtonPress, QPointF(10, 10));
    send(&button, QEvent::MouseButtonRelease, QPointF(10, 10));
    EXPECT_EQ(log, (std::vector<std::string>{"primary"}));
}

TEST(Controls, AButtonsTitleColourReplacesTheTintWhileEnabled) {
    // Renders the button and counts pixels of nearly pure colour. The large font gives strokes
    // wide enough to have solid pixels, not just blended edges. Results come back as red, blue,
    // grey.
    const auto titlePixels = [](UIButton& button) {
        button.resize(120, 40);
        QFont font = button.font();
        font.setPixelSize(30);
        button.setFont(font);
        const QImage image = button.grab().toImage();
        int red = 0, grey = 0, blue = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                red += c.red() > 200 && c.green() < 60 && c.blue() < 60;
                blue += c.blue() > 200 && c.red() < 60;
                // Equal channels between 101 and 199, which leaves out both white and black.
                grey += c.red() > 100 && c.red() == c.green() && c.green() == c.blue() && c.red() < 200;
            }
        }
        return std::array<int, 3>{red, blue, grey};
    };
    UIButton button("WWW");
    EXPECT_GT(titlePixels(button)[1], 0) << "the tint colour by default";
    button.setTitleColor(QColor(Qt::red));
    EXPECT_GT(titlePixels(button)[0], 0);
    EXPECT_EQ(titlePixels(button)[1], 0);
    button.setEnabled(false);
    EXPECT_EQ(titlePixels(button)[0], 0) << "a disabled button greys its title";
}

TEST(Controls, ValueControlsSendValueChangedOnlyForTheUser) {
    UISwitch toggle;
    toggle.resize(51, 31);
    // Listens before setOn is called, so an event sent for the programmatic change would be
    // caught.
    EventLog switchLog(toggle, {UIControlEvents::valueChanged});
    toggle.setOn(true);
    EXPECT_TRUE(switchLog.sent().empty());
    // The switch was just turned on, so this tap turns it off and sends the single event.
    send(&toggle, QEvent::MouseButtonPress, QPointF(10, 10));
    send(&toggle, QEvent::MouseButtonRelease, QPointF(10, 10));
    EXPECT_FALSE(toggle.isOn());
    EXPECT_EQ(switchLog.sent().size(), 1u);

    UISlider slider;
    slider.resize(228, 31); // a track of 200 points between the thumb's half widths
    // The maximum has to come before the value, since setValue clamps to it: 150 becomes 100.
    slider.setMaximumValue(100);
    EventLog sliderLog(slider, {UIControlEvents::valueChanged});
    slider.setValue(150);
    EXPECT_EQ(slider.value(), 100);
    // The track runs from x = 14 to x = 214, so the value is (x - 14) / 200 × 100. The press
    // already moves the value from 100 to 0, the drag to x = 114 makes it 50, and the release adds
    // no event.
    send(&slider, QEvent::MouseButtonPress, QPointF(14, 10));
    send(&slider, QEvent::MouseMove, QPointF(114, 10));
    send(&slider, QEvent::MouseButtonRelease, QPointF(114, 10));
    EXPECT_FLOAT_EQ(slider.value(), 50);
    EXPECT_EQ(sliderLog.sent().size(), 2u) << "to 0, then to 50";

    UISegmentedControl segments({"A", "B", "C"});
    segments.resize(300, 30);
    EventLog segmentLog(segments, {UIControlEvents::valueChanged});
    // Three segments share 300 points, so x = 250 falls in the last one, index 2.
    send(&segments, QEvent::MouseButtonPress, QPointF(250, 10));
    send(&segments, QEvent::MouseButtonRelease, QPointF(250, 10));
    EXPECT_EQ(segments.selectedSegmentIndex(), 2);
    send(&segments, QEvent::MouseButtonPress, QPointF(250, 10));
    send(&segments, QEvent::MouseButtonRelease, QPointF(250, 10));
    EXPECT_EQ(segmentLog.sent().size(), 1u) << "the same segment again changes nothing";
    // An index beyond the last segment clears the selection instead of being clamped.
    segments.setSelectedSegmentIndex(7);
    EXPECT_EQ(segments.selectedSegmentIndex(), UISegmentedControl::noSegment);
}

TEST(Controls, TextFieldSendsEditingEvents) {
    UITextField field;
    EventLog log(field, {UIControlEvents::editingDidBegin, UIControlEvents::editingChanged,
                         UIControlEvents::editingDidEndOnExit, UIControlEvents::editingDidEnd});
    field.becomeFirstResponder();
    field.setText("quiet");
    field.lineEdit()->insert("x"); // as typed
    // The line edit's signals are emitted by hand in place of real key presses.
    emit field.lineEdit()->textEdited(field.lineEdit()->text());
    emit field.lineEdit()->returnPressed();
    // A copy taken after all the input. It is grouped by kind, so the checks below count events
    // and say nothing of their order.
    const auto sent = log.sent();
    auto count = [&](UIControlEvents kind) { return std::count(sent.begin(), sent.end(), std::uint32_t(kind)); };
    EXPECT_EQ(count(UIControlEvents::editingDidBegin), 1);
    // A lower bound, because the insert and the hand-emitted signal may each be reported as a
    // change.
    EXPECT_GE(count(UIControlEvents::editingChanged), 1);
    EXPECT_EQ(count(UIControlEvents::editingDidEndOnExit), 1);
    // Return both reports the exit and ends the editing, so each kind arrives once and the field
    // is no longer editing.
    EXPECT_EQ(count(UIControlEvents::editingDidEnd), 1);
    EXPECT_FALSE(field.isEditing());
}

TEST(Gestures, RecognizersReportTheirStates) {
    QWidget view;
    view.resize(200, 200);
    std::vector<std::pair<std::string, State>> log;
    // Builds a callback that logs the recognizer's state at the moment it is called. The log is
    // captured by reference and must outlive the recognizers' use of it.
    auto record = [&log](std::string name) {
        return [&log, name](UIGestureRecognizer& recognizer) { log.emplace_back(name, recognizer.state()); };
    };
    auto* tap = new UITapGestureRecognizer(record("tap"));
    auto* pan = new UIPanGestureRecognizer(record("pan"));
    addGestureRecognizer(&view, tap);
    addGestureRecognizer(&view, pan);
    EXPECT_EQ(gestureRecognizers(&view), (std::vector<UIGestureRecognizer*>{tap, pan}));

    // A drift of 2 points over 50 ms still counts as a tap and does not start the pan.
    send(&view, QEvent::MouseButtonPress, QPointF(50, 50), 1000);
    send(&view, QEvent::MouseButtonRelease, QPointF(52, 50), 1050);
    EXPECT_EQ(log, (decltype(log){{"tap", State::ended}}));
    // The tap goes back to possible only here, so this must run before the next gesture.
    UITest::runMainQueue();
    EXPECT_EQ(tap->state(), State::possible);

    log.clear();
    send(&view, QEvent::MouseButtonPress, QPointF(50, 50), 2000);
    send(&view, QEvent::MouseMove, QPointF(50, 55), 2010); // within the slop: nothing yet
    send(&view, QEvent::MouseMove, QPointF(50, 80), 2020);
    send(&view, QEvent::MouseMove, QPointF(50, 100), 2030);
    // Measured from the press at y = 50, not from where the pan began. Velocity uses the latest
    // step: 20 points over 2030 - 2020 = 10 ms gives 2000 points per second.
    EXPECT_EQ(pan->translation(), QPointF(0, 50));
    EXPECT_EQ(pan->velocity(), QPointF(0, 2000)) << "20 points in 10 ms";
    send(&view, QEvent::MouseButtonRelease, QPointF(50, 100), 2040);
    EXPECT_EQ(log, (decltype(log){{"pan", State::began}, {"pan", State::changed}, {"pan", State::ended}}))
        << "a dragged press is no tap";
    EXPECT_EQ(pan->state(), State::ended) << "until the main queue turns";
    UITest::runMainQueue();
    EXPECT_EQ(pan->state(), State::possible);
}

TEST(Gestures, AMouseIsOneTouch) {
    // Each count gets a fresh view and recognizer. One mouse press can never supply two touches,
    // so the second round must stay silent.
    for (const int touches : {1, 2}) {
        QWidget view;
        view.resize(100, 100);
        int taps = 0;
        auto* tap = new UITapGestureRecognizer([&taps](UIGestureRecognizer&) { ++taps; });
        tap->numberOfTouchesRequired = touches;
        addGestureRecognizer(&view, tap);
        send(&view, QEvent::MouseButtonPress, QPointF(50, 50), 1000);
        send(&view, QEvent::MouseButtonRelease, QPointF(50, 50), 1050);
        EXPECT_EQ(taps, touches == 1 ? 1 : 0) << touches;
    }
}

TEST(Gestures, LongPressAndHover) {
    QWidget view;
    view.resize(200, 200);
    std::vector<State> presses;
    auto* press = new UILongPressGestureRecognizer([&](UIGestureRecognizer& r) { presses.push_back(r.state()); });
    addGestureRecognizer(&view, press);
    {
        // Must exist before the press, so the hold is timed on it. The press is recognized at
        // exactly 500 ms: nothing at 499, began one millisecond later.
        Testing::TestClock clock;
        send(&view, QEvent::MouseButtonPress, QPointF(50, 50));
        clock.advance(std::chrono::milliseconds(499));
        EXPECT_TRUE(presses.empty());
        clock.advance(std::chrono::milliseconds(1));
    }
    // Once the press has begun, moving 10 points is reported as a change and does not cancel it.
    send(&view, QEvent::MouseMove, QPointF(60, 50));
    send(&view, QEvent::MouseButtonRelease, QPointF(60, 50));
    EXPECT_EQ(presses, (std::vector<State>{State::began, State::changed, State::ended}));

    std::vector<State> hovers;
    auto* hover = new UIHoverGestureRecognizer([&](UIGestureRecognizer& r) { hovers.push_back(r.state()); });
    addGestureRecognizer(&view, hover);
    // Hover events are built here because send() puts the left button on its moves, while hovering
    // happens with no button down.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&view, &enter);
    QMouseEvent move(QEvent::MouseMove, QPointF(6, 6), QPointF(6, 6), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &move);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&view, &leave);
    EXPECT_EQ(hovers, (std::vector<State>{State::began, State::changed, State::ended}));
}

TEST(Views, HitTestingSkipsPassThroughViews) {
    QWidget root;
    root.resize(200, 200);
    auto* overlay = new QWidget(&root);
    overlay->setGeometry(0, 0, 200, 200);
    auto* button = new QWidget(overlay);
    button->setGeometry(10, 10, 30, 30);
    // Only the overlay itself becomes transparent to touches; its child at 10..40 can still be
    // hit.
    setPassesTouchesThrough(overlay, true);
    // childAt finds visible children only, so the tree has to be shown first.
    root.show();
    EXPECT_EQ(hitTest(&root, QPointF(20, 20)), button);
    EXPECT_EQ(hitTest(&root, QPointF(100, 100)), &root);
    EXPECT_EQ(root.childAt(100, 100), nullptr) << "Qt delivers clicks there to the root too";
    EXPECT_EQ(root.childAt(20, 20), button);
    // A fully transparent button is skipped, and with the overlay passing touches through, the hit
    // falls to the root.
    setAlpha(button, 0);
    EXPECT_EQ(hitTest(&root, QPointF(20, 20)), &root);
}

TEST(Views, TintColourPropagatesAndTemplatesTakeIt) {
    QWidget root;
    auto* inner = new QWidget(&root);
    auto* imageView = new UIImageView({}, inner);
    setTintColor(&root, QColor(Qt::green));
    EXPECT_EQ(tintColor(imageView), QColor(Qt::green));
    // The nearest ancestor with a tint wins: inner's red now hides the root's green from the image
    // view.
    setTintColor(inner, QColor(Qt::red));
    EXPECT_EQ(tintColor(imageView), QColor(Qt::red));

    // One opaque pixel in a clear image the same size as the view, so pixels can be compared one
    // to one. As a template, the shape keeps its transparency and its black gives way to the tint.
    QImage shape(4, 4, QImage::Format_ARGB32);
    shape.fill(Qt::transparent);
    shape.setPixelColor(1, 1, Qt::black);
    imageView->setImage(Image(shape));
    imageView->setRenderingMode(UIImageRenderingMode::alwaysTemplate);
    imageView->resize(4, 4);
    QImage drawn(4, 4, QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    // Draws without the window background, which could otherwise fill the pixels that must stay
    // transparent.
    imageView->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(drawn.pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(drawn.pixelColor(2, 2).alpha(), 0);
}

TEST(Controls, AQuarterTurnedSliderRunsAlongItsHeight) {
    QWidget parent;
    auto* slider = new UISlider(&parent);
    slider->setGeometry(100, 50, 228, 31);
    slider->setMaximumValue(100);
    // Turning about the top-left corner (100, 50) sends (x, y) to (-y, x). The 31-point height
    // then reaches left from 100 to 69, and the 228-point length runs down from 50.
    layer(slider).setAnchorPoint(QPointF(0, 0));
    layer(slider).setTransform(QTransform().rotateRadians(M_PI / 2));
    EXPECT_EQ(slider->quarterTurns(), 1);
    EXPECT_EQ(layer(slider).transformedFrame().toRect(), QRect(69, 50, 31, 228)) << "turned about its top-left corner";
    // Gives the widget the turned shape, 31 wide and 228 high. Points are now read along y, with
    // the same 14-point margin: y = 14 is 0 and y = 114 is 50.
    setFrame(slider, layer(slider).transformedFrame());
    EXPECT_FLOAT_EQ(slider->valueAt(QPointF(15, 14)), 0) << "minimum at the top";
    EXPECT_FLOAT_EQ(slider->valueAt(QPointF(15, 114)), 50);

    // Puts the thumb's centre at y = 14 + 50 = 64, so y = 30 on the middle line lies in the filled
    // part, clear of the thumb.
    slider->setValue(25);
    QImage drawn(slider->size(), QImage::Format_ARGB32);
    drawn.fill(Qt::white);
    slider->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
    // Saves the picture only when the variable names a folder; the checks do not depend on it.
    if (const QByteArray folder = qgetenv("KAVIRO_TEST_PNG_DIR"); !folder.isEmpty()) {
        drawn.save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("platform-vertical-slider.png")));
    }
    EXPECT_EQ(drawn.pixelColor(15, 30), tintColor(slider)) << "the filled track above the thumb";

    // The opposite turn reverses the direction, so the minimum lies at 228 - 14 = 214.
    layer(slider).setTransform(QTransform().rotateRadians(-M_PI / 2));
    EXPECT_EQ(slider->quarterTurns(), -1);
    EXPECT_FLOAT_EQ(slider->valueAt(QPointF(15, 214)), 0) << "minimum at the bottom";
}

TEST(Views, AssociatedObjectsGoWithTheirOwnerAndWithTheirSlot) {
    // The address is the key, not the value; being static keeps it unique and valid for the whole
    // test.
    static const char key = 0;
    auto owner = std::make_unique<QWidget>();
    auto first = std::make_shared<int>(1);
    std::weak_ptr<int> firstAlive = first;
    // Moving the pointer in leaves the association as the only owner, so the weak pointer expires
    // exactly when the slot lets go.
    associatedObjects(owner.get()).set(&key, std::move(first));
    EXPECT_EQ(*associatedObjects(owner.get()).get<int>(&key), 1);
    EXPECT_EQ(associatedObjects(owner.get()).get<double>(&key), nullptr) << "another type reads nothing";
    auto second = std::make_shared<int>(2);
    std::weak_ptr<int> secondAlive = second;
    associatedObjects(owner.get()).set(&key, std::move(second));
    EXPECT_TRUE(firstAlive.expired()) << "replaced: released";
    owner.reset();
    EXPECT_TRUE(secondAlive.expired()) << "released with the owner";
}

TEST(Controls, KeyCommandsBindTheirKeysToTheResponder) {
    QWidget responder;
    // The command modifier maps to Qt::CTRL, which Qt itself presents as the Command key on macOS.
    auto command = std::make_shared<UIKeyCommand>(UICommand::Options{.title = "Next"}, UIKeyCommand::inputReturn(),
                                                  UIKeyModifierFlags::command | UIKeyModifierFlags::shift);
    std::vector<QString> performed;
    QAction* action = addKeyCommand(&responder, command, [&](UIKeyCommand& c) { performed.push_back(c.title()); });
    EXPECT_EQ(action->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Return));
    EXPECT_TRUE(responder.actions().contains(action));
    action->trigger();
    EXPECT_EQ(performed, (std::vector<QString>{"Next"}));

    // A disabled command still gets an action, only not an enabled one. The empty handler is never
    // called here.
    auto disabled = std::make_shared<UIKeyCommand>(
        UICommand::Options{.title = "Off", .attributes = UIMenuElementAttributes::disabled}, "x", UIKeyModifierFlags::none);
    EXPECT_FALSE(addKeyCommand(&responder, disabled, {})->isEnabled());
    EXPECT_EQ(UIKeyCommand(UICommand::Options{}, UIKeyCommand::inputBackspace(), UIKeyModifierFlags::alternate).keySequence(),
              QKeySequence(Qt::ALT | Qt::Key_Backspace));
}
