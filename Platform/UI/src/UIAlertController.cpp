/*
 * Builds an alert as a dimmed cover with a card in its middle, and runs the handler of the one
 * action that gets chosen. Title, message, actions and content controller can be set before or
 * after the view exists: each setter stores its value and touches the widgets only once loadView
 * has made them, and loadView then reads the stored values back. A click goes from the button
 * through choose to dismiss, and the handler runs from the dismissal's completion. Orientation
 * questions go first to a replaceable set of answers shared by all alert controllers.
 */
#include <Platform/UI/UIAlertController.h>

#include "MainQueue.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace Platform {

namespace {

ControllerAnswers<UIAlertController>& answers() {
    static ControllerAnswers<UIAlertController> shared;
    return shared;
}

// choose finds the alert's buttons by this object name, so push buttons inside the content
// controller's view stay untouched unless they carry the same name.
const char* const buttonName = "UIAlertAction";

} // namespace

UIAlertAction::UIAlertAction(QString title, Style style, Handler handler)
    : m_title(std::move(title)), m_style(style), m_handler(std::move(handler)) {}

UIAlertController::UIAlertController(QString title, QString message, Style preferredStyle)
    : m_message(std::move(message)), m_preferredStyle(preferredStyle) {
    UIViewController::setTitle(std::move(title));
}

void UIAlertController::setTitle(QString title) {
    UIViewController::setTitle(std::move(title));
    if (m_titleLabel) {
        m_titleLabel->setText(this->title());
        m_titleLabel->setVisible(!this->title().isEmpty());
    }
}

void UIAlertController::setMessage(QString message) {
    m_message = std::move(message);
    if (m_messageLabel) {
        m_messageLabel->setText(m_message);
        m_messageLabel->setVisible(!m_message.isEmpty());
    }
}

// A second cancel action throws before anything is stored, so the list keeps its earlier actions.
// Once the view is loaded the button is added at once; until then loadView makes it.
void UIAlertController::addAction(UIAlertAction action) {
    detail::assertMainThread();
    const auto isCancel = [](const UIAlertAction& a) { return a.style() == UIAlertAction::Style::cancel; };
    if (isCancel(action) && std::any_of(m_actions.begin(), m_actions.end(), isCancel)) {
        throw std::invalid_argument("UIAlertController can only have one action with a style of cancel");
    }
    m_actions.push_back(std::move(action));
    if (m_buttons) {
        addButton(m_actions.size() - 1);
    }
}

std::unique_ptr<QWidget> UIAlertController::loadView() {
    // The dimmed cover with the card in its middle.
    auto root = std::make_unique<QWidget>();
    root->setAutoFillBackground(true);
    QPalette dim = root->palette();
    // Black at 178 of 255, about 70 % opaque.
    dim.setColor(QPalette::Window, QColor(0, 0, 0, 178));
    root->setPalette(dim);
    auto* rootLayout = new QVBoxLayout(root.get());

    auto* card = new QFrame(root.get());
    card->setObjectName("UIAlertCard");
    card->setFrameShape(QFrame::StyledPanel);
    card->setAutoFillBackground(true);
    // The card and its texts take the application's colours (light or dark) as its own: a
    // palette that left them unset would inherit the cover's dim and draw the texts on it.
    QPalette cardColours = QGuiApplication::palette();
    cardColours.setResolveMask(~QPalette::ResolveMask(0));
    card->setPalette(cardColours);
    card->setMaximumWidth(400);
    rootLayout->addWidget(card, 0, Qt::AlignCenter);

    auto* cardLayout = new QVBoxLayout(card);
    m_titleLabel = new QLabel(card);
    QFont bold = m_titleLabel->font();
    bold.setBold(true);
    m_titleLabel->setFont(bold);
    m_messageLabel = new QLabel(card);
    for (QLabel* label : {m_titleLabel.data(), m_messageLabel.data()}) {
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        cardLayout->addWidget(label);
    }
    m_content = new QVBoxLayout;
    cardLayout->addLayout(m_content);
    if (m_contentViewController) {
        m_content->addWidget(m_contentViewController->view());
    }
    if (m_preferredStyle == Style::alert) {
        m_buttons = new QHBoxLayout;
    } else {
        m_buttons = new QVBoxLayout;
    }
    // The button layout joins the card's layout before any button is added, so that addWidget
    // makes each button a child of the card; choose relies on this when it searches below view().
    cardLayout->addLayout(m_buttons);

    // Passing the stored texts through the setters fills the new labels and hides the empty ones,
    // so that they take no room in the card.
    setTitle(title());
    setMessage(m_message);
    for (std::size_t index = 0; index < m_actions.size(); ++index) {
        addButton(index);
    }
    return root;
}

// Follows the containment order: the old child hears willMove(nullptr), its view leaves the card,
// then it is removed; the new one is added, shown and told didMove. With no view loaded yet,
// loadView puts the content's view in place later. Null just removes the old one.
void UIAlertController::setContentViewController(std::shared_ptr<UIViewController> controller) {
    detail::assertMainThread();
    if (m_contentViewController) {
        m_contentViewController->willMove(nullptr);
        m_contentViewController->view()->setParent(nullptr);
        m_contentViewController->removeFromParent();
    }
    m_contentViewController = std::move(controller);
    if (!m_contentViewController) {
        return;
    }
    addChild(m_contentViewController);
    if (m_content) {
        m_content->addWidget(m_contentViewController->view());
    }
    m_contentViewController->didMove(this);
}

void UIAlertController::addButton(std::size_t index) {
    const UIAlertAction& action = m_actions[index];
    auto* button = new QPushButton(action.title());
    button->setObjectName(buttonName);
    // A button added after a choice has been made starts disabled.
    button->setEnabled(!m_chosen && action.isEnabled());
    if (action.style() == UIAlertAction::Style::destructive) {
        QPalette red = button->palette();
        red.setColor(QPalette::ButtonText, Qt::red);
        button->setPalette(red);
    }
    m_buttons->addWidget(button);
    // The index is captured, not the action, since a later addAction may move the stored actions.
    // The button as context ends the connection with the button.
    QObject::connect(button, &QPushButton::clicked, button, [this, index] { choose(index); });
}

void UIAlertController::choose(std::size_t index) {
    if (m_chosen) {
        return;
    }
    // Set before the dismissal starts, so that a further click during its animation cannot choose
    // again or run a second handler.
    m_chosen = true;
    for (QPushButton* button : view()->findChildren<QPushButton*>(buttonName)) {
        button->setEnabled(false);
    }
    // The completion holds its own copy of the action and does not use the controller, which may
    // be gone by the time it runs.
    UIAlertAction action = m_actions[index];
    dismiss(true, [action] {
        if (action.m_handler) {
            action.m_handler(action);
        }
    });
}

UIInterfaceOrientationMask UIAlertController::supportedInterfaceOrientations() const {
    const auto& answer = answers().supportedInterfaceOrientations;
    return answer ? answer(*this) : UIViewController::supportedInterfaceOrientations();
}

bool UIAlertController::shouldAutorotate() const {
    const auto& answer = answers().shouldAutorotate;
    return answer ? answer(*this) : UIViewController::shouldAutorotate();
}

// Replaces the whole set for every alert controller; an answer left empty falls back to the
// UIViewController behaviour.
void UIAlertController::setAnswers(ControllerAnswers<UIAlertController> replacement) {
    detail::assertMainThread();
    answers() = std::move(replacement);
}

} // namespace Platform
