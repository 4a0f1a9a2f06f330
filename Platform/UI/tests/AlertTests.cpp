/*
 * Exercises alerts and pickers through the widgets they produce, mostly by finding the labels,
 * buttons and list columns in the view and clicking or reading them. The theme test draws an alert
 * into an image and measures contrast with the luminance helpers, while the others check button
 * order, handler timing, ownership, embedded content and which selections are reported. Presenting
 * and choosing finish on the main queue, so the tests run that queue before judging the outcome.
 * The application palette is shared by the whole process and has to be put back after use.
 */
#include "UITestSupport.h"

#include <Platform/UI/UIAlertController.h>
#include <Platform/UI/UIPickerView.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

using namespace Platform;

namespace {

QList<QPushButton*> buttons(UIAlertController& alert) {
    return alert.view()->findChildren<QPushButton*>();
}

// Follows the WCAG definition: each sRGB channel is made linear, then the three are weighted by
// how bright the eye finds them. The weights add up to 1, so black gives 0 and white gives 1.
double relativeLuminance(QRgb pixel) {
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(pixel)) + 0.7152 * linear(qGreen(pixel)) + 0.0722 * linear(qBlue(pixel));
}

/// The contrast between a label's background (its corner) and the pixel of its text that
/// differs most from it, as drawn in `picture`.
double textContrast(const QImage& picture, const QLabel& label, const QWidget& window) {
    // The picture is of the whole window, so the label's rectangle must be in window coordinates.
    // Reading pixels with it presumes one image pixel per widget unit.
    const QRect area(label.mapTo(&window, QPoint(0, 0)), label.size());
    const double background = relativeLuminance(picture.pixel(area.topLeft()));
    // 1 is the ratio of two equal colours, so a label whose text cannot be told from its ground
    // returns 1. White on black gives 1.05 / 0.05 = 21, the highest possible.
    double best = 1;
    // QRect's bottom and right are the last row and column inside the rectangle, hence the
    // inclusive comparisons.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const double text = relativeLuminance(picture.pixel(x, y));
            best = std::max(best, (std::max(text, background) + 0.05) / (std::min(text, background) + 0.05));
        }
    }
    return best;
}

// Window text on window comes to about 0.88 / 0.07, a contrast near 12, so the palette itself
// leaves ample room above the 4.5 the test asks for.
QPalette darkPalette() {
    QPalette dark;
    // The first entry spells out its pair type because the list's element type is deduced from it;
    // the bare braces after it could not supply one.
    for (const auto& [role, colour] : {std::pair{QPalette::Window, QColor(40, 40, 42)},
                                       {QPalette::WindowText, QColor(235, 235, 235)},
                                       {QPalette::Base, QColor(30, 30, 32)},
                                       {QPalette::Text, QColor(235, 235, 235)},
                                       {QPalette::Button, QColor(60, 60, 64)},
                                       {QPalette::ButtonText, QColor(235, 235, 235)}}) {
        dark.setColor(role, colour);
    }
    return dark;
}

} // namespace

// The alert's texts stand out from its card in a light and in a dark application palette; the
// card does not take the colour of the dimmed cover around it.
TEST(UIAlertController, ItsTextsAreReadableInBothThemes) {
    const QPalette before = QApplication::palette();
    for (const QPalette& theme : {QApplication::style()->standardPalette(), darkPalette()}) {
        QApplication::setPalette(theme);
        auto presenter = std::make_shared<UIViewController>();
        QWidget* window = UITest::showAsWindow(*presenter);
        window->resize(400, 300);
        auto alert = std::make_shared<UIAlertController>("Error", "Book corrupted", UIAlertController::Style::alert);
        alert->addAction(UIAlertAction("OK", UIAlertAction::Style::cancel));
        presenter->present(alert, false);
        // Lets work queued by the presentation run before the window is drawn.
        UITest::runMainQueue();
        const QImage picture = window->grab().toImage();
        const auto labels = alert->view()->findChildren<QLabel*>();
        ASSERT_EQ(labels.size(), 2);
        for (const QLabel* label : labels) {
            // mapTo needs the window to be an ancestor of the label, so this has to hold before
            // the contrast is measured.
            ASSERT_EQ(label->window(), window);
            // 4.5 is the WCAG AA minimum for text of normal size.
            EXPECT_GE(textContrast(picture, *label, *window), 4.5)
                << qPrintable(label->text()) << " on a " << (theme.color(QPalette::Window).lightness() < 128 ? "dark" : "light")
                << " palette";
        }
        // The alert goes before the next palette is set, so each round builds and draws its own
        // presenter and alert.
        presenter->dismiss(false);
        UITest::runMainQueue();
    }
    QApplication::setPalette(before);
}

TEST(UIAlertController, ShowsItsTextsAndOneButtonPerActionInOrder) {
    auto alert = std::make_shared<UIAlertController>("Error", "The book cannot be opened.", UIAlertController::Style::alert);
    alert->addAction(UIAlertAction("Retry", UIAlertAction::Style::default_));
    alert->addAction(UIAlertAction("OK", UIAlertAction::Style::cancel));
    QStringList labels;
    for (QLabel* label : alert->view()->findChildren<QLabel*>()) {
        labels << label->text();
    }
    EXPECT_EQ(labels, (QStringList{"Error", "The book cannot be opened."}));
    // Added after the view was built and read, so the existing view has to gain a button as well.
    alert->addAction(UIAlertAction("Delete", UIAlertAction::Style::destructive));
    QStringList titles;
    for (QPushButton* button : buttons(*alert)) {
        titles << button->text();
    }
    EXPECT_EQ(titles, (QStringList{"Retry", "OK", "Delete"}));
    // A second cancel action is refused, and the count of three below shows that the refused one
    // was not kept.
    EXPECT_THROW(alert->addAction(UIAlertAction("Cancel", UIAlertAction::Style::cancel)), std::invalid_argument);
    EXPECT_EQ(alert->actions().size(), 3u);
}

TEST(UIAlertController, AChosenActionDismissesTheAlertThenRunsItsHandlerOnce) {
    auto presenter = std::make_shared<UIViewController>();
    UITest::showAsWindow(*presenter);
    auto alert = std::make_shared<UIAlertController>("Delete?", "", UIAlertController::Style::alert);
    std::vector<QString> handled;
    bool dismissedBeforeHandler = false;
    // Notes at the moment of the call whether the presenter still shows something, which is how
    // the order of dismissal and handler is observed.
    const auto handler = [&](const UIAlertAction& action) {
        handled.push_back(action.title());
        dismissedBeforeHandler = presenter->presentedViewController() == nullptr;
    };
    alert->addAction(UIAlertAction("Delete", UIAlertAction::Style::destructive, handler));
    alert->addAction(UIAlertAction("Cancel", UIAlertAction::Style::cancel, handler));
    presenter->present(alert, true);
    // Once the local pointer is reset, only the presentation keeps the alert alive; the weak
    // pointer shows when that ends.
    std::weak_ptr<UIAlertController> alive = alert;
    alert.reset();

    const auto shown = buttons(*alive.lock());
    shown[0]->click();
    // The click only starts the dismissal, so no handler has run yet.
    EXPECT_TRUE(handled.empty());
    // The other buttons are disabled at once, and QPushButton::click does nothing on a disabled
    // button. The two further clicks, one on each button, must therefore add no entry to the
    // handled list.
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
    // The action is disabled before it is added, so its button must take the state over when it is
    // made.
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
    // The callbacks give the number of columns, the rows of a column, and the text for a row and
    // column, with the row first. They read the local values by reference, which must outlive
    // their use by the picker.
    picker.setDataSource({[&] { return int(values.size()); }, [&](int c) { return int(values[std::size_t(c)].size()); },
                          [&](int r, int c) { return values[std::size_t(c)][r]; }});
    std::vector<std::pair<int, int>> chosen;
    picker.setDelegate([&chosen](int row, int component) { chosen.emplace_back(row, component); });
    EXPECT_EQ(picker.numberOfComponents(), 2);
    EXPECT_EQ(picker.numberOfRows(1), 5);
    EXPECT_EQ(picker.selectedRow(0), 0) << "a column starts at its first row";
    picker.selectRow(4, 1, true);
    // Row 5 is one past the end of a five-row column, and component 2 does not exist among two.
    // Both calls are ignored, so row 4 stays selected.
    picker.selectRow(5, 1, true);
    picker.selectRow(0, 2, true);
    EXPECT_EQ(picker.selectedRow(1), 4);
    EXPECT_TRUE(chosen.empty()) << "selecting in code reports nothing";
    picker.column(0)->setCurrentRow(2); // as a user's click does
    // The pair is row, then component: the third row of the first column.
    EXPECT_EQ(chosen, (std::vector<std::pair<int, int>>{{2, 0}}));
}
