/*
 * Tests the progress alert from its setters up to its drawn pixels. The first tests check actions,
 * progress and texts without presenting the alert; the later ones place it over a host widget and
 * follow fading, completion, awaiting and ownership. Completions are checked after the main queue
 * has run, and the fade is driven by a test clock instead of real time.
 */
#include "UtilitiesUITestSupport.h"

#include <Utilities/AlertWithProgress.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/Concurrency/TestClock.h>
#include <Platform/Concurrency/Testing.h>
#include <Platform/UI/UIButton.h>
#include <Platform/UI/UIView.h>
#include <Platform/UI/UIViewAnimation.h>

#include <gtest/gtest.h>

#include <QDir>

#include <chrono>
#include <limits>

using namespace Utilities;
using namespace std::chrono_literals;
using Action = AlertWithProgress::Action;

namespace {

// Gives the first direct child of the cell that is a button, or null if there is none; the tests
// use the result unchecked, so each cell needs its button as a direct child.
Platform::UIButton* buttonOf(QWidget* cell) {
    // The controls carry no meta-object of their own: look them up by their C++ type.
    for (QObject* child : cell->children())
        if (auto* button = dynamic_cast<Platform::UIButton*>(child))
            return button;
    return nullptr;
}

} // namespace

TEST(AlertWithProgress, ActionsBecomeCellsAndEveryChangeRebuildsThem) {
    AlertWithProgress alert(KaviroUI::Theme::light());
    EXPECT_TRUE(alert.buttonsStackView()->isHidden()) << "no actions, no buttons";

    QStringList taps;
    // One action for each kind of look: plain, destructive, bold and disabled. The handlers append
    // to one list, so both the order and the absence of a tap can be checked.
    alert.setActions({{"Keep", Action::Style::normal, true, [&taps] { taps << "keep"; }},
                      {"Delete", Action::Style::destructive, true, [&taps] { taps << "delete"; }},
                      {"Done", Action::Style::bold, true, [&taps] { taps << "done"; }},
                      {"Later", Action::Style::normal, false, [&taps] { taps << "later"; }}});
    EXPECT_FALSE(alert.buttonsStackView()->isHidden());
    const auto cells = alert.buttonsStackView()->arrangedSubviews();
    ASSERT_EQ(cells.size(), 4u);
    for (QWidget* cell : cells)
        EXPECT_EQ(cell->maximumHeight(), 44);
    EXPECT_EQ(buttonOf(cells[0])->title(), "Keep");
    // A normal action sets no title colour of its own, whereas the destructive one below does.
    EXPECT_FALSE(buttonOf(cells[0])->titleColor());
    EXPECT_EQ(buttonOf(cells[1])->titleColor(), QColor(255, 59, 48)) << "destructive is system red";
    EXPECT_TRUE(buttonOf(cells[2])->font().bold());
    // Bold changes the weight only; the size has to match that of a normal action.
    EXPECT_EQ(buttonOf(cells[2])->font().pointSizeF(), buttonOf(cells[0])->font().pointSizeF());
    EXPECT_FALSE(buttonOf(cells[3])->isEnabled());
    EXPECT_DOUBLE_EQ(Platform::alpha(buttonOf(cells[3])), 0.6);
    EXPECT_DOUBLE_EQ(Platform::alpha(buttonOf(cells[0])), 1.0);

    for (QWidget* cell : cells) {
        // The alert is not presented in this test, so cell and button get their size by hand; the
        // click at (100, 20) then lies inside the button.
        cell->resize(270, 44);
        buttonOf(cell)->resize(270, 44);
        UtilitiesUITest::click(buttonOf(cell), QPointF(100, 20));
    }
    EXPECT_EQ(taps, (QStringList{"keep", "delete", "done"})) << "a disabled action cannot be triggered";

    // A QPointer turns null when its object is destroyed, which shows that the old cell was really
    // deleted and not just taken out of the stack.
    QPointer<QWidget> old = cells[0];
    // Erasing the first three of four actions leaves "Later", so the rebuilt stack must hold that
    // single cell.
    alert.modifyActions([](std::vector<Action>& actions) { actions.erase(actions.begin(), actions.begin() + 3); });
    EXPECT_TRUE(old.isNull()) << "replaced cells are gone";
    ASSERT_EQ(alert.buttonsStackView()->arrangedSubviews().size(), 1u);
    EXPECT_EQ(buttonOf(alert.buttonsStackView()->arrangedSubviews()[0])->title(), "Later");
    alert.setActions({});
    EXPECT_TRUE(alert.buttonsStackView()->isHidden());
}

TEST(AlertWithProgress, ProgressIgnoresValuesOutsideTheRange) {
    AlertWithProgress alert(KaviroUI::Theme::light());
    // The order matters: 0.4 is accepted first, and the values above 1, below 0 and NaN must then
    // leave it unchanged.
    for (const double value : {0.4, 1.5, -0.1, std::numeric_limits<double>::quiet_NaN()}) {
        alert.setProgress(value);
        // The expected value goes through float because the progress comes back in that precision:
        // 0.4f widened to double is about 0.400000006, not 0.4.
        EXPECT_DOUBLE_EQ(alert.progress(), double(0.4f)) << value;
    }
    // Both ends of the range are accepted, and 0 and 1 are exact in float, so a plain comparison
    // is enough.
    alert.setProgress(0);
    EXPECT_EQ(alert.progress(), 0);
    alert.setProgress(1);
    EXPECT_EQ(alert.progress(), 1);
    EXPECT_EQ(alert.progressView()->progressColor(), KaviroUI::Theme::light().accentColor().toQColor());
    EXPECT_EQ(Platform::backgroundColor(alert.progressView()), KaviroUI::Theme::light().secondaryColor().toQColor());
}

TEST(AlertWithProgress, TextsAreTheLabels) {
    AlertWithProgress alert(KaviroUI::Theme::light());
    // An unset title reads back as nullopt, not as an empty string, and setting nullopt later must
    // restore that state.
    EXPECT_EQ(alert.title(), std::nullopt);
    alert.setTitle(QStringLiteral("Importing"));
    alert.setMessage(QStringLiteral("3 of 10"));
    EXPECT_EQ(alert.titleLabel()->text(), "Importing");
    EXPECT_EQ(alert.message(), "3 of 10");
    alert.setTitle(std::nullopt);
    EXPECT_EQ(alert.title(), std::nullopt);
    EXPECT_EQ(alert.bodyStackView()->spacing(), 3);
    EXPECT_EQ(alert.bodyStackView()->customSpacing(alert.messageLabel()), 20);
    EXPECT_EQ(alert.contentStackView()->spacing(), 1) << "one point before the alert is in a window";
}

TEST(AlertWithProgress, FadesInOverItsHostAndOutAgain) {
    // The fade advances with this clock, so the test can stop it halfway without sleeping.
    Platform::Testing::TestClock clock;
    QWidget host;
    Platform::setFrame(&host, QRectF(0, 0, 400, 300));
    host.show();
    auto alert = std::make_unique<AlertWithProgress>(KaviroUI::Theme::light());
    int presented = 0;
    // The alert becomes a child of the host while the unique_ptr still owns it, so it has to leave
    // the host again before the host is destroyed.
    alert->present(&host, true, [&presented] { ++presented; });
    EXPECT_EQ(alert->parentWidget(), &host);
    EXPECT_EQ(Platform::frame(alert.get()), QRectF(0, 0, 400, 300)) << "covers the host";
    // 100 ms is partway through the fade, so the alpha must lie strictly between 0 and 1; the next
    // 100 ms complete it.
    clock.advance(100ms);
    EXPECT_GT(Platform::alpha(alert.get()), 0);
    EXPECT_LT(Platform::alpha(alert.get()), 1);
    clock.advance(100ms);
    // The presented callback is counted only after the queue has run.
    UtilitiesUITest::runMainQueue();
    EXPECT_EQ(Platform::alpha(alert.get()), 1);
    EXPECT_EQ(presented, 1);

    int tapped = 0;
    // The first click comes before a handler is set and must pass without effect; only the second
    // one counts, hence 1.
    UtilitiesUITest::click(alert->backgroundView(), QPointF(5, 5));
    alert->onBackgroundTap = [&tapped] { ++tapped; };
    UtilitiesUITest::click(alert->backgroundView(), QPointF(5, 5));
    EXPECT_EQ(tapped, 1);

    int dismissed = 0;
    alert->dismiss(true, [&dismissed] { ++dismissed; });
    // The full 200 ms pass in one step, after which the alert must have completed its dismissal
    // and left the host.
    clock.advance(200ms);
    UtilitiesUITest::runMainQueue();
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(alert->parentWidget(), nullptr);

    // The alert has no parent by now, yet the completion must still run, so that a caller waiting
    // for it is not left hanging.
    alert->dismiss(false, [&dismissed] { ++dismissed; });
    UtilitiesUITest::runMainQueue();
    EXPECT_EQ(dismissed, 2) << "dismissing an alert that is not presented still completes";
}

TEST(AlertWithProgress, AwaitableFormsResumeAfterTheirCompletion) {
    QWidget host;
    Platform::setFrame(&host, QRectF(0, 0, 400, 300));
    AlertWithProgress alert(KaviroUI::Theme::light());
    QStringList steps;
    // The coroutine runs on the main actor while blockingWait holds the test until it ends, so
    // capturing the locals by reference is sound.
    Platform::blockingWait(Platform::Task<void>::on(Platform::MainActor::shared(), [&]() -> Platform::Async<void> {
        co_await alert.presentAsync(&host, false);
        // The alpha is read right after the await: "presented 1" means that the alert was fully
        // opaque by the time the coroutine resumed.
        steps << QStringLiteral("presented %1").arg(Platform::alpha(&alert));
        alert.setProgress(0.5);
        co_await alert.dismissAsync(false);
        // The bool is formatted as a number, so 1 stands for an alert without a parent.
        steps << QStringLiteral("dismissed %1").arg(alert.parentWidget() == nullptr);
    }));
    EXPECT_EQ(steps, (QStringList{"presented 1", "dismissed 1"}));
    // The progress set between the two awaits outlives the dismissal; 0.5 is exact in float and
    // can be compared directly.
    EXPECT_EQ(alert.progress(), 0.5);
}

TEST(AlertWithProgress, AHostDestroyedFirstHandsTheAlertBack) {
    auto alert = std::make_unique<AlertWithProgress>(KaviroUI::Theme::light());
    {
        QWidget host;
        alert->present(&host, false);
    }
    EXPECT_EQ(alert->parentWidget(), nullptr);
}

TEST(AlertWithProgress, DrawsItsCard) {
    // Declared before the alert, so the alert is destroyed first and the host never tries to
    // delete an object on the stack.
    QWidget host;
    Platform::setFrame(&host, QRectF(0, 0, 360, 320));
    Platform::setBackgroundColor(&host, QColor(70, 110, 160));
    AlertWithProgress alert(KaviroUI::Theme::light());
    alert.setTitle(QStringLiteral("Importing comics"));
    alert.setMessage(QStringLiteral("Copying 3 of 10 files into the library"));
    alert.setProgress(0.3);
    alert.setActions({{"Hide", Action::Style::bold, true, {}}, {"Cancel import", Action::Style::destructive, true, {}}});
    alert.present(&host, false);
    UtilitiesUITest::runMainQueue();
    const QImage image = host.grab().toImage();
    // The picture is written only when the environment variable names a folder; the checks below
    // do not depend on it.
    if (const QByteArray folder = qgetenv("UTILITIES_UI_PNG_DIR"); !folder.isEmpty())
        image.save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("alert-with-progress.png")));

    const QRectF card = Platform::frame(alert.contentView());
    EXPECT_DOUBLE_EQ(card.width(), 270);
    // The host is 360 wide, so a centred card has its middle at 180 and, at a width of 270, spans
    // about 45 to 315.
    EXPECT_NEAR(card.center().x(), 180, 1);
    // Two button rows of 44 plus at least 40 for the texts and the bar make 128.
    EXPECT_GT(card.height(), 44 * 2 + 40) << "body and two buttons";
    // The point (5, 5) lies left of the card and shows the dimmed host. The second sample sits 5
    // pixels inside the card's left edge at half its height.
    const QColor outside = image.pixelColor(5, 5);
    const QColor inside = image.pixelColor(int(card.left()) + 5, int(card.center().y()));
    EXPECT_LT(outside.lightness(), QColor(70, 110, 160).lightness()) << "the background dims the host";
    EXPECT_GT(inside.lightness(), 200) << "the card is a light material";
    // The bar: accent colour over the first 30 % of the track, the track's colour after.
    const QRect bar = alert.progressView()->rect().translated(alert.progressView()->mapTo(&host, QPoint()));
    // At a progress of 0.3, a pixel 3 in from the left end falls in the filled part and one 3 in
    // from the right end in the bare track. Sampling inside the ends keeps clear of the bar's
    // outer edge.
    EXPECT_EQ(image.pixelColor(bar.left() + 3, bar.center().y()).rgb(),
              KaviroUI::Theme::light().accentColor().toQColor().rgb());
    EXPECT_EQ(image.pixelColor(bar.right() - 3, bar.center().y()).rgb(),
              KaviroUI::Theme::light().secondaryColor().toQColor().rgb());
}
