/*
 * Attaches a tap action to a widget and runs it when the tap gesture ends. The action and the
 * recognizer are stored as objects associated with the view, so a second call replaces both. The
 * recognizer does not hold the action itself but looks it up on the view at each tap.
 */
#include <Utilities/TapGesture.h>

#include <Platform/UI/AssociatedObjects.h>
#include <Platform/UI/UIGestureRecognizer.h>

#include <QPointer>

namespace Utilities {

namespace {

// The addresses of these two constants are the keys, so their equal values do not matter.
const char actionKey = 0;
const char recognizerKey = 0;

struct TapAction {
    std::function<void()> run;
};

/// The recognizer is a child of its view; the slot keeps only a guarded pointer to it.
struct InstalledRecognizer {
    QPointer<Platform::UITapGestureRecognizer> recognizer;
};

} // namespace

QWidget* addTapGesture(QWidget* view, int numberOfTaps, int numberOfTouches, std::function<void()> action) {
    Platform::AssociatedObjects& objects = Platform::associatedObjects(view);
    // The earlier recognizer goes first, otherwise one tap would be handled by both. The guarded
    // pointer is null if it has already been destroyed.
    if (const auto installed = objects.get<InstalledRecognizer>(&recognizerKey); installed && installed->recognizer)
        Platform::removeGestureRecognizer(view, installed->recognizer);
    objects.set(&actionKey, std::make_shared<TapAction>(TapAction{std::move(action)}));

    QPointer<QWidget> target(view);
    auto* recognizer = new Platform::UITapGestureRecognizer([target](Platform::UIGestureRecognizer& gesture) {
        // Other states are ignored, so one completed gesture runs the action once.
        if (target && gesture.state() == Platform::UIGestureRecognizer::State::ended)
            handleGestureRecognizerTap(target);
    });
    recognizer->numberOfTapsRequired = numberOfTaps;
    recognizer->numberOfTouchesRequired = numberOfTouches;
    Platform::addGestureRecognizer(view, recognizer);
    objects.set(&recognizerKey, std::make_shared<InstalledRecognizer>(InstalledRecognizer{recognizer}));

    // A view that is transparent for mouse events would receive no clicks to recognize.
    view->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    return view;
}

void handleGestureRecognizerTap(QWidget* view) {
    // Copied first: the action may replace itself.
    if (const auto action = Platform::associatedObjects(view).get<TapAction>(&actionKey); action && action->run) {
        const auto run = action->run;
        run();
    }
}

} // namespace Utilities
