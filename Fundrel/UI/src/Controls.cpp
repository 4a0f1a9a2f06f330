/*
 * Attaches closures to controls and key commands, capitalizes menu titles, and answers questions
 * about device type and orientation. A closure is wrapped in a sleeve that is stored among the
 * associated objects of its control or command, which is what keeps it alive. The address of a
 * static char serves as the storage key, and slotKey picks it from the event value. The menu
 * helpers send their titles through localizedCapitalized, so titles set at creation and later
 * updates look alike.
 */
#include <Fundrel/Controls.h>

#include "ClosureSleeve.h"

#include <Fundrel/WindowScenes.h>

#include <Platform/UI/AssociatedObjects.h>

#include <QLocale>
#include <QTextBoundaryFinder>

#include <array>

namespace Fundrel {

using Platform::UIControlEvents;
using detail::ClosureSleeve;

namespace {

// A value's position here is also the position of its key in eventKeys, so the two arrays must
// stay the same length.
constexpr std::array<std::uint32_t, 21> namedEvents = {
    0x1,    0x2,     0x4,     0x8,     0x10,    0x20,      0x40,       0x80,       0x100,      0xFFF, 0x1000,
    0x2000, 0x4000, 0x10000, 0x20000, 0x40000, 0x80000, 0xF0000, 0xF000000, 0xF0000000, 0xFFFFFFFF};

// One key per named event, one shared by every other value, one for a key command's block.
std::array<char, 21> eventKeys{};
// Only the addresses of these chars matter, and their contents are never read. They need static
// storage so that each address stays unique and valid.
char sharedEventKey = 0;
char keyCommandKey = 0;

// Matches the whole value, not single bits, so a combination of events that isn't listed itself
// gets the shared key.
const void* slotKey(UIControlEvents events) {
    for (std::size_t index = 0; index < namedEvents.size(); ++index) {
        if (namedEvents[index] == std::uint32_t(events)) {
            return &eventKeys[index];
        }
    }
    return &sharedEventKey;
}

bool isIdiom(Platform::UIUserInterfaceIdiom idiom) {
    return Platform::UIDevice::current().userInterfaceIdiom() == idiom;
}

std::optional<Platform::UIInterfaceOrientation> foregroundOrientation() {
    if (auto scene = foregroundScene()) {
        return scene->interfaceOrientation();
    }
    return std::nullopt;
}

} // namespace

// Keeps one closure per key: adding another for the same event replaces the first, so the control
// doesn't call both.
void addAction(Platform::UIControl& control, UIControlEvents events, std::function<void()> closure) {
    Platform::AssociatedObjects& slots_ = Platform::associatedObjects(&control);
    const void* key = slotKey(events);
    if (auto previous = slots_.get<ClosureSleeve>(key)) {
        // The old sleeve is unregistered from the control before its slot is emptied; the local
        // pointer keeps it alive through both steps.
        control.removeTarget(previous.get(), events);
        slots_.set<ClosureSleeve>(key, nullptr);
    }
    auto sleeve = std::make_shared<ClosureSleeve>(std::move(closure));
    control.addTarget(sleeve, events);
    // The sleeve is moved into its slot last, because addTarget still needs the pointer.
    slots_.set(key, std::move(sleeve));
}

void setActionBlock(Platform::UIKeyCommand& command, std::function<void()> closure) {
    command.associations().set<ClosureSleeve>(&keyCommandKey, nullptr);
    command.associations().set(&keyCommandKey, std::make_shared<ClosureSleeve>(std::move(closure)));
}

// Does nothing for a command that was never given a block.
void invokeActionBlock(Platform::UIKeyCommand& command) {
    if (auto sleeve = command.associations().get<ClosureSleeve>(&keyCommandKey)) {
        sleeve->invoke();
    }
}

// Capitalizes word by word under the current locale, turning "open fILE" into "Open File". Spaces
// and punctuation between words are word pieces of their own and are copied unchanged.
QString localizedCapitalized(const QString& text) {
    const QLocale locale;
    QString result;
    result.reserve(text.size());
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
    qsizetype start = 0;
    while (start < text.size()) {
        words.setPosition(start);
        qsizetype end = words.toNextBoundary();
        // When no further boundary is found, the rest of the text becomes the last piece, so start
        // moves forward on every pass and the loop ends.
        if (end < 0 || end <= start) {
            end = text.size();
        }
        const QString word = text.mid(start, end - start);
        // Finds the first letter or digit of the piece, or its length if there is none. A leading
        // digit counts as the first character, so "3RD" becomes "3rd".
        const qsizetype first = [&] {
            for (qsizetype index = 0; index < word.size(); ++index) {
                if (word.at(index).isLetterOrNumber()) {
                    return index;
                }
            }
            return word.size();
        }();
        if (first < word.size()) {
            // A surrogate pair stays together as the first letter.
            const qsizetype length = word.at(first).isHighSurrogate() && first + 1 < word.size() ? 2 : 1;
            result += word.left(first) + locale.toUpper(word.mid(first, length)) +
                      locale.toLower(word.mid(first + length));
        } else {
            result += word;
        }
        start = end;
    }
    return result;
}

std::shared_ptr<Platform::UIAction> makeAction(Platform::UIAction::Options options) {
    // The options were taken by value, so the title can be changed here without touching the
    // caller's copy.
    options.title = localizedCapitalized(options.title);
    return std::make_shared<Platform::UIAction>(std::move(options));
}

std::shared_ptr<Platform::UIKeyCommand> makeKeyCommand(Platform::UICommand::Options options, QString input,
                                                       Platform::UIKeyModifierFlags modifierFlags) {
    options.title = localizedCapitalized(options.title);
    return std::make_shared<Platform::UIKeyCommand>(std::move(options), std::move(input), modifierFlags);
}

void updateTitle(Platform::UICommand& command, const QString& title) {
    command.setTitle(localizedCapitalized(title));
}

void setDisabled(Platform::UICommand& command, bool disabled) {
    if (disabled) {
        command.setAttributes(Platform::UIMenuElementAttributes::disabled);
    }
}

bool isMac() {
    return isIdiom(Platform::UIUserInterfaceIdiom::mac);
}
bool isPad() {
    return isIdiom(Platform::UIUserInterfaceIdiom::pad);
}
bool isPhone() {
    return isIdiom(Platform::UIUserInterfaceIdiom::phone);
}
bool isTV() {
    return isIdiom(Platform::UIUserInterfaceIdiom::tv);
}
bool isMacOrIPad() {
    return isMac() || isPad();
}

// An absent orientation equals neither value, so without a foreground scene this is false while
// isPortrait is true. An orientation outside the four named ones makes both false.
bool isLandscape() {
    const auto orientation = foregroundOrientation();
    return orientation == Platform::UIInterfaceOrientation::landscapeRight ||
           orientation == Platform::UIInterfaceOrientation::landscapeLeft;
}

bool isPortrait() {
    const auto orientation = foregroundOrientation();
    return !orientation || orientation == Platform::UIInterfaceOrientation::portrait ||
           orientation == Platform::UIInterfaceOrientation::portraitUpsideDown;
}

void performImpactHapticFeedback(Platform::UIImpactFeedbackStyle style) {
    Platform::UIImpactFeedbackGenerator generator(style);
    generator.prepare();
    generator.impactOccurred();
}

void performNotificationHapticFeedback(Platform::UINotificationFeedbackType type) {
    Platform::UINotificationFeedbackGenerator generator;
    generator.prepare();
    generator.notificationOccurred(type);
}

// Positions that are neither upright nor sideways, such as lying face up, give nullopt, leaving
// the choice to the caller.
std::optional<PageFormType> pageFormType(Platform::UIDeviceOrientation orientation) {
    switch (orientation) {
    case Platform::UIDeviceOrientation::portrait:
    case Platform::UIDeviceOrientation::portraitUpsideDown:
        return PageFormType::vertical;
    case Platform::UIDeviceOrientation::landscapeLeft:
    case Platform::UIDeviceOrientation::landscapeRight:
        return PageFormType::horizontal;
    default:
        return std::nullopt;
    }
}

// Judges the view by its current size, so the answer can change after a resize. The view must not
// be null.
PageFormType formType(const QWidget* view) {
    return Fundrel::formType(QSizeF(view->size()));
}

Platform::UIEdgeInsets edgeInsets(double value) {
    return {value, value, value, value};
}

// Disabling a recognizer cancels the gesture in progress, and enabling it again lets the next one
// start. It ends up enabled even if it was off before.
void cancel(Platform::UIGestureRecognizer& recognizer) {
    recognizer.setEnabled(false);
    recognizer.setEnabled(true);
}

} // namespace Fundrel
