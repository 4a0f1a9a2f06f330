/*
 * Tests the picker and the buttons added to an alert controller. Each test fills the alert first,
 * presents it through a small fixture and then works on the real widgets, running the main queue
 * where presenting or dismissing has to finish.
 */
#include "UtilitiesUITestSupport.h"

#include <Utilities/AlertPicker.h>

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>

using namespace Utilities;

namespace {

// Columns of unequal length, three and five rows, so that a mix-up of column and row shows in the
// counts.
const std::vector<QStringList> values{{"a", "b", "c"}, {"1", "2", "3", "4", "5"}};

// Holds a presenter and its alert for one test. Content has to be added before present, and the
// destructor dismisses an alert that is still up and drains the queue, so no pending work runs on
// into the next test.
struct Shown {
    std::shared_ptr<Platform::UIViewController> presenter = std::make_shared<Platform::UIViewController>();
    std::shared_ptr<Platform::UIAlertController> alert =
        std::make_shared<Platform::UIAlertController>("Pick", "", Platform::UIAlertController::Style::alert);
    ~Shown() {
        if (presenter->presentedViewController())
            presenter->dismiss(false);
        UtilitiesUITest::runMainQueue();
    }
    PickerViewViewController& picker() {
        // The cast is unchecked: it holds only once addPickerView has given the alert its content
        // controller.
        return static_cast<PickerViewViewController&>(*alert->contentViewController());
    }
    void present() {
        presenter->present(alert, false);
        UtilitiesUITest::runMainQueue();
    }
};

} // namespace

TEST(AlertPicker, SelectsTheInitialRowWhenItNamesOne) {
    struct Case { std::optional<PickerSelection> initial; int column0, column1; };
    // A selection is a column followed by a row. {1, 4} names the last of five rows and is
    // applied; {2, 0} names a third column that does not exist and {1, 5} a row just past the end,
    // so both leave every column at row 0, as does no selection.
    for (const Case& c : {Case{PickerSelection{1, 4}, 0, 4}, Case{PickerSelection{2, 0}, 0, 0},
                          Case{PickerSelection{1, 5}, 0, 0}, Case{std::nullopt, 0, 0}}) {
        Shown shown;
        int reports = 0;
        addPickerView(*shown.alert, values, c.initial, [&reports](auto&, auto&, PickerSelection, const auto&) { ++reports; });
        shown.present();
        Platform::UIPickerView* picker = shown.picker().pickerView();
        EXPECT_EQ(picker->numberOfComponents(), 2);
        EXPECT_EQ(picker->numberOfRows(0), 3);
        EXPECT_EQ(picker->numberOfRows(1), 5);
        EXPECT_EQ(picker->selectedRow(0), c.column0);
        EXPECT_EQ(picker->selectedRow(1), c.column1);
        EXPECT_EQ(reports, 0) << "the initial selection reports nothing";
    }
}

TEST(AlertPicker, ReportsEachSelectionWithTheValues) {
    Shown shown;
    std::vector<PickerSelection> selections;
    addPickerView(*shown.alert, values, std::nullopt,
                  [&selections](Platform::UIViewController&, Platform::UIPickerView&, PickerSelection selection,
                                const std::vector<QStringList>& all) {
                      EXPECT_EQ(all, values);
                      selections.push_back(selection);
                  });
    shown.present();
    // Changing the row on the column's own list widget takes the path of a user's choice, which
    // has to be reported exactly once as column 0, row 2.
    shown.picker().pickerView()->column(0)->setCurrentRow(2);
    EXPECT_EQ(selections, (std::vector<PickerSelection>{{0, 2}}));
    EXPECT_EQ(shown.picker().pickerView()->column(1)->item(3)->text(), "4");
}

TEST(AlertPicker, ActionsMayBeDisabledOrOnlyClose) {
    Shown shown;
    int runs = 0;
    addAction(*shown.alert, "Later", Platform::UIAlertAction::Style::default_, false, [&runs](const auto&) { ++runs; });
    addAction(*shown.alert, "Close", Platform::UIAlertAction::Style::cancel, true);
    shown.present();
    for (QPushButton* button : shown.alert->view()->findChildren<QPushButton*>()) {
        EXPECT_EQ(button->isEnabled(), button->text() == "Close");
        // Clicking a disabled QPushButton does nothing, so "Later" must leave the counter at 0,
        // while "Close" has no handler and just dismisses.
        button->click();
    }
    UtilitiesUITest::runMainQueue();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(shown.presenter->presentedViewController(), nullptr) << "a button without handler closes the alert";
}
