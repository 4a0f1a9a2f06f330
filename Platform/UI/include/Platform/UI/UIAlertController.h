#pragma once

#include <Platform/UI/UIViewController.h>

#include <QPointer>

class QBoxLayout;
class QLabel;
class QPushButton;

namespace Platform {

/// One choice of an alert: a button's title and style, and what choosing it does.
class UIAlertAction {
public:
    enum class Style { default_, cancel, destructive };
    /// Runs on the main thread after the alert has been dismissed, with the chosen action.
    using Handler = std::function<void(const UIAlertAction&)>;

    UIAlertAction(QString title, Style style, Handler handler = {});

    const QString& title() const { return m_title; }
    Style style() const { return m_style; }
    /// A disabled action's button cannot be chosen.
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

private:
    friend class UIAlertController;

    QString m_title;
    Style m_style;
    bool m_enabled = true;
    Handler m_handler;
};

/// A modal alert: a title, a message and one button per action, on a card over a dimmed
/// background. Choosing a button disables all of them, dismisses the alert and then runs that
/// action's handler, so one alert runs at most one handler, once.
///
/// Thread: the main (GUI) thread only. Shown with `present` like any view controller.
class UIAlertController : public UIViewController {
public:
    /// Buttons side by side (`alert`) or stacked (`actionSheet`).
    enum class Style { actionSheet, alert };

    UIAlertController(QString title, QString message, Style preferredStyle);

    void setTitle(QString title) override;
    QString message() const { return m_message; }
    void setMessage(QString message);
    Style preferredStyle() const { return m_preferredStyle; }

    /// Adds a button after the others. Throws `std::invalid_argument` for a second action of
    /// the cancel style.
    void addAction(UIAlertAction action);
    const std::vector<UIAlertAction>& actions() const { return m_actions; }
    /// A controller whose view the alert shows between its message and its buttons (a child
    /// of the alert from then on); none: nothing there.
    std::shared_ptr<UIViewController> contentViewController() const { return m_contentViewController; }
    void setContentViewController(std::shared_ptr<UIViewController> controller);

    UIInterfaceOrientationMask supportedInterfaceOrientations() const override;
    bool shouldAutorotate() const override;
    /// Replaces the answers above for every alert controller of the process; empty members
    /// keep the view controller's defaults (the status-bar style is not replaced). Main thread.
    static void setAnswers(ControllerAnswers<UIAlertController> answers);

protected:
    std::unique_ptr<QWidget> loadView() override;

private:
    void addButton(std::size_t index);
    void choose(std::size_t index);

    QString m_message;
    Style m_preferredStyle;
    std::vector<UIAlertAction> m_actions;
    std::shared_ptr<UIViewController> m_contentViewController;
    QPointer<QBoxLayout> m_content;
    bool m_chosen = false;
    QPointer<QLabel> m_titleLabel;
    QPointer<QLabel> m_messageLabel;
    QPointer<QBoxLayout> m_buttons;
};

} // namespace Platform
