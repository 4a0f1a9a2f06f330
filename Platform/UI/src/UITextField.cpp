/*
 * Wraps a QLineEdit as a control and turns typing, the return key and focus changes into control
 * events. m_editing records whether editing is under way; the focus events and the first responder
 * methods both check and set it, so that one change is not reported twice.
 */
#include <Platform/UI/UITextField.h>

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>

namespace Platform {

UITextField::UITextField(QWidget* parent) : UIControl(parent), m_edit(new QLineEdit(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit);
    setFocusProxy(m_edit);
    m_edit->installEventFilter(this);
    // textEdited is emitted for the user's edits and not for setText(), so changes from code send
    // no editingChanged.
    connect(m_edit, &QLineEdit::textEdited, this, [this] { sendActions(UIControlEvents::editingChanged); });
    connect(m_edit, &QLineEdit::returnPressed, this, [this] {
        // A handler may delete the field, which must then not be touched again.
        QPointer<UITextField> guard = this;
        sendActions(UIControlEvents::editingDidEndOnExit);
        if (guard) {
            resignFirstResponder();
        }
    });
}

QString UITextField::text() const {
    return m_edit->text();
}

void UITextField::setText(const QString& text) {
    m_edit->setText(text);
}

QString UITextField::placeholder() const {
    return m_edit->placeholderText();
}

void UITextField::setPlaceholder(const QString& placeholder) {
    m_edit->setPlaceholderText(placeholder);
}

bool UITextField::becomeFirstResponder() {
    // If the focus arrives at once, eventFilter() has already set m_editing and sent
    // editingDidBegin, and the check below skips the second one.
    m_edit->setFocus(Qt::OtherFocusReason);
    if (!m_editing) {
        // Without a window that has the focus, Qt sends no focus event; the field is still
        // the one being edited.
        m_editing = true;
        sendActions(UIControlEvents::editingDidBegin);
    }
    return true;
}

bool UITextField::resignFirstResponder() {
    if (m_edit->hasFocus()) {
        // Losing the focus likewise passes through eventFilter(), which may send editingDidEnd
        // before the check below.
        m_edit->clearFocus();
    }
    if (m_editing) {
        // Cleared before sending, so a handler that calls this method again does not send a second
        // end.
        m_editing = false;
        sendActions(UIControlEvents::editingDidEnd);
    }
    return true;
}

QSize UITextField::sizeHint() const {
    return m_edit->sizeHint();
}

bool UITextField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit) {
        if (event->type() == QEvent::FocusIn && !m_editing) {
            m_editing = true;
            sendActions(UIControlEvents::editingDidBegin);
        } else if (event->type() == QEvent::FocusOut && m_editing) {
            m_editing = false;
            sendActions(UIControlEvents::editingDidEnd);
        }
    }
    // The event is only observed; the base class decides whether the line edit gets it.
    return UIControl::eventFilter(watched, event);
}

} // namespace Platform
