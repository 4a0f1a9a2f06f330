/*
 * Runs the handlers of menu actions and turns key commands into Qt shortcuts. A command's input
 * text and modifier flags become a QKeySequence, which addKeyCommand installs on a widget through
 * a QAction. The connection shares ownership of the command, so it lives at least as long as the
 * action.
 */
#include <Platform/UI/UICommand.h>

#include <QAction>
#include <QWidget>

namespace Platform {

void UIAction::perform() {
    if ((std::uint32_t(m_options.attributes) & std::uint32_t(UIMenuElementAttributes::disabled)) != 0) {
        return;
    }
    if (m_options.handler) {
        // Calling a copy keeps the function alive while it runs, even if the handler destroys this
        // action.
        auto handler = m_options.handler;
        handler(*this);
    }
}

const QString& UIKeyCommand::inputReturn() {
    static const QString value(QChar(13));
    return value;
}

const QString& UIKeyCommand::inputBackspace() {
    static const QString value(QChar(8));
    return value;
}

QKeySequence UIKeyCommand::keySequence() const {
    int key = 0;
    if (m_input == inputReturn()) {
        key = Qt::Key_Return;
    } else if (m_input == inputBackspace()) {
        key = Qt::Key_Backspace;
    } else if (!m_input.isEmpty()) {
        // Only the first key of the parsed text counts; "s" becomes "S" and yields Qt::Key_S.
        key = QKeySequence(m_input.toUpper())[0].key();
    }
    const auto flags = std::uint32_t(m_modifierFlags);
    auto has = [flags](UIKeyModifierFlags flag) { return (flags & std::uint32_t(flag)) != 0; };
    int modifiers = 0;
    if (has(UIKeyModifierFlags::shift)) modifiers |= Qt::SHIFT;
    // On macOS Qt by default uses CTRL for the Command key and META for the Control key, hence the
    // apparent swap.
    if (has(UIKeyModifierFlags::command)) modifiers |= Qt::CTRL;
    if (has(UIKeyModifierFlags::control)) modifiers |= Qt::META;
    if (has(UIKeyModifierFlags::alternate)) modifiers |= Qt::ALT;
    if (has(UIKeyModifierFlags::numericPad)) modifiers |= Qt::KeypadModifier;
    return QKeySequence(key | modifiers);
}

QAction* addKeyCommand(QWidget* responder, std::shared_ptr<UIKeyCommand> command,
                       std::function<void(UIKeyCommand&)> perform) {
    auto* action = new QAction(command->title(), responder);
    action->setShortcut(command->keySequence());
    action->setShortcutContext(Qt::WindowShortcut);
    // Title, shortcut and enabled state are read once, here; later changes to the command do not
    // reach the action.
    action->setEnabled((std::uint32_t(command->attributes()) & std::uint32_t(UIMenuElementAttributes::disabled)) == 0);
    QObject::connect(action, &QAction::triggered, action, [command, perform = std::move(perform)] {
        if (perform) {
            perform(*command);
        }
    });
    responder->addAction(action);
    return action;
}

} // namespace Platform
