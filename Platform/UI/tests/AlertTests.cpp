#include "UITestSupport.h"

#include <Platform/UI/UIAlertController.h>
#include <Platform/UI/UIPickerView.h>

#include <QListWidget>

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

TEST(Alerts, ContentControllersAndDisabledActions) {
    auto alert = std::make_shared<Platform::UIAlertController>("Pick", "", Platform::UIAlertController::Style::alert);
    auto content = std::make_shared<Platform::UIViewController>();
    alert->setContentViewController(content);
    EXPECT_EQ(content->parent().get(), alert.get());
    Platform::UIAlertAction off("Off", Platform::UIAlertAction::Style::default_);
    off.setEnabled(false);
    alert->addAction(off);
    alert->addAction(Platform::UIAlertAction("On", Platform::UIAlertAction::Style::cancel));
    QWidget* view = alert->view();
    EXPECT_TRUE(view->isAncestorOf(content->view())) << "shown inside the alert";
    for (QPushButton* button : view->findChildren<QPushButton*>()) {
        EXPECT_EQ(button->isEnabled(), button->text() == "On") << qPrintable(button->text());
    }
}

TEST(Pickers, ColumnsFromTheDataSourceAndOnlyTheUsersChoicesReported) {
    Platform::UIPickerView picker;
    const std::vector<QStringList> values{{"a", "b", "c"}, {"1", "2", "3", "4", "5"}};
    picker.setDataSource({[&] { return int(values.size()); }, [&](int c) { return int(values[std::size_t(c)].size()); },
                          [&](int r, int c) { return values[std::size_t(c)][r]; }});
    std::vector<std::pair<int, int>> chosen;
    picker.setDelegate([&chosen](int row, int component) { chosen.emplace_back(row, component); });
    EXPECT_EQ(picker.numberOfComponents(), 2);
    EXPECT_EQ(picker.numberOfRows(1), 5);
    EXPECT_EQ(picker.selectedRow(0), 0) << "a column starts at its first row";
    picker.selectRow(4, 1, true);
    picker.selectRow(5, 1, true);
    picker.selectRow(0, 2, true);
    EXPECT_EQ(picker.selectedRow(1), 4);
    EXPECT_TRUE(chosen.empty()) << "selecting in code reports nothing";
    picker.column(0)->setCurrentRow(2); // as a user's click does
    EXPECT_EQ(chosen, (std::vector<std::pair<int, int>>{{2, 0}}));
}
