#include "UITestSupport.h"

#include <Platform/UI/UIAlertController.h>

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace Platform;

namespace {

QList<QPushButton*> buttons(UIAlertController& alert) {
    return alert.view()->findChildren<QPushButton*>();
}

} // namespace

TEST(UIAlertController, ShowsItsTextsAndOneButtonPerActionInOrder) {
    auto alert = std::make_shared<UIAlertController>("Error", "The book cannot be opened.", UIAlertController::Style::alert);
    alert->addAction(UIAlertAction("Retry", UIAlertAction::Style::default_));
    alert->addAction(UIAlertAction("OK", UIAlertAction::Style::cancel));
    QStringList labels;
    for (QLabel* label : alert->view()->findChildren<QLabel*>()) {
        labels << label->text();
    }
    EXPECT_EQ(labels, (QStringList{"Error", "The book cannot be opened."}));
    alert->addAction(UIAlertAction("Delete", UIAlertAction::Style::destructive));
    QStringList titles;
    for (QPushButton* button : buttons(*alert)) {
        titles << button->text();
    }
    EXPECT_EQ(titles, (QStringList{"Retry", "OK", "Delete"}));
    EXPECT_THROW(alert->addAction(UIAlertAction("Cancel", UIAlertAction::Style::cancel)), std::invalid_argument);
    EXPECT_EQ(alert->actions().size(), 3u);
}

TEST(UIAlertController, AChosenActionDismissesTheAlertThenRunsItsHandlerOnce) {
    auto presenter = std::make_shared<UIViewController>();
    UITest::showAsWindow(*presenter);
    auto alert = std::make_shared<UIAlertController>("Delete?", "", UIAlertController::Style::alert);
    std::vector<QString> handled;
    bool dismissedBeforeHandler = false;
    const auto handler = [&](const UIAlertAction& action) {
        handled.push_back(action.title());
        dismissedBeforeHandler = presenter->presentedViewController() == nullptr;
    };
    alert->addAction(UIAlertAction("Delete", UIAlertAction::Style::destructive, handler));
    alert->addAction(UIAlertAction("Cancel", UIAlertAction::Style::cancel, handler));
    presenter->present(alert, true);
    std::weak_ptr<UIAlertController> alive = alert;
    alert.reset();

    const auto shown = buttons(*alive.lock());
    shown[0]->click();
    EXPECT_TRUE(handled.empty());
    EXPECT_FALSE(shown[1]->isEnabled());
    shown[1]->click();
    shown[0]->click();
    UITest::runMainQueue();
    EXPECT_EQ(handled, std::vector<QString>{"Delete"});
    EXPECT_TRUE(dismissedBeforeHandler);
    EXPECT_TRUE(alive.expired());
}
