#pragma once

#include <Platform/UI/UIControl.h>

#include <QLabel>
#include <QPlainTextEdit>

class QLineEdit;

namespace Platform {

/// A label is Qt's, showing plain text unless told `Qt::RichText` (see the README, "Text");
/// a text view is Qt's plain-text editor.
using UILabel = QLabel;
using UITextView = QPlainTextEdit;

/// A one-line text field that sends the editing events: did begin when it takes the focus,
/// changed on each edit by the user, did end on exit for the return key (the field then
/// gives up the focus), did end when it loses the focus.
class UITextField : public UIControl {
public:
    explicit UITextField(QWidget* parent = nullptr);

    QString text() const;
    /// Sends nothing, as setting the text in code does not.
    void setText(const QString& text);
    QString placeholder() const;
    void setPlaceholder(const QString& placeholder);
    bool isEditing() const { return m_editing; }
    bool becomeFirstResponder();
    bool resignFirstResponder();
    QLineEdit* lineEdit() const { return m_edit; }

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_edit;
    bool m_editing = false;
};

} // namespace Platform
