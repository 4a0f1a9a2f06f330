#pragma once

#include <Fundrel/PageFormType.h>

#include <Platform/UI/UICommand.h>
#include <Platform/UI/UIControl.h>
#include <Platform/UI/UIDevice.h>
#include <Platform/UI/UIGeometry.h>
#include <Platform/UI/UIGestureRecognizer.h>

#include <functional>
#include <optional>

namespace Fundrel {

/// Plain closures where the platform expects a target and an action, commands with
/// capitalized titles, and facts about the device. Main thread only; nothing here fails.

/// Registers `closure` for `events`. Each of the 21 named event values has a slot of its own
/// on the control and every other value (a combination) shares one more; a new closure for a
/// slot removes the former one as target (for the events given now) and releases it. The
/// control keeps the closure as long as it lives or until the slot is reused.
void addAction(Platform::UIControl& control, Platform::UIControlEvents events, std::function<void()> closure);

/// The command's action block: stored in the command's slot (replacing an earlier one), and
/// run only when `invokeActionBlock` is called (typically by the handler the command's action
/// reaches). Invoking without a block does nothing.
void setActionBlock(Platform::UIKeyCommand& command, std::function<void()> closure);
void invokeActionBlock(Platform::UIKeyCommand& command);

/// `text` with every word starting with its upper-case letter and the other letters lower
/// case, by the rules of the current locale ("PDF export" gives "Pdf Export").
QString localizedCapitalized(const QString& text);

/// Menu actions and key commands whose title is capitalized; every other argument is passed
/// on unchanged (the subtitle and the discoverability title too).
std::shared_ptr<Platform::UIAction> makeAction(Platform::UIAction::Options options);
std::shared_ptr<Platform::UIKeyCommand> makeKeyCommand(Platform::UICommand::Options options, QString input,
                                                       Platform::UIKeyModifierFlags modifierFlags);
/// Sets the capitalized form of `title`.
void updateTitle(Platform::UICommand& command, const QString& title);
/// When `disabled`, the attributes become exactly "disabled"; otherwise nothing changes (this
/// never enables a command).
void setDisabled(Platform::UICommand& command, bool disabled);

/// The device's kind, read anew on each call.
bool isMac();
bool isPad();
bool isPhone();
bool isTV();
bool isMacOrIPad();
/// The interface orientation of the foreground scene: landscape right or left; portrait or
/// upside down. With no foreground scene `isLandscape` is false and `isPortrait` true.
bool isLandscape();
bool isPortrait();
/// Feedback generators made, prepared, fired and let go.
void performImpactHapticFeedback(Platform::UIImpactFeedbackStyle style);
void performNotificationHapticFeedback(Platform::UINotificationFeedbackType type);

/// Portrait forms give `vertical`, landscape forms `horizontal`, every other value none.
std::optional<PageFormType> pageFormType(Platform::UIDeviceOrientation orientation);
/// From the view's frame size: `squared`, `horizontal` when wider, else `vertical`.
PageFormType formType(const QWidget* view);

/// The same inset on all four edges.
Platform::UIEdgeInsets edgeInsets(double value);
/// Cancels a gesture in progress: disables the recognizer and enables it again (it ends
/// enabled even when it was disabled before).
void cancel(Platform::UIGestureRecognizer& recognizer);

} // namespace Fundrel
