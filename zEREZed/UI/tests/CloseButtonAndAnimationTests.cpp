/*
 * Tests the close button from its image to the dismissal it triggers, and the animation wrapper at
 * its middle and end. The button is drawn to an image and its pixels are searched for a colour.
 * Queued work runs only when a test turns the event loop by hand, which lets it look at the state
 * before and after. The animation runs on a test clock, so its timing does not depend on the
 * machine.
 */
#include <zEREZed/ReaderConfiguration.h>
#include <zEREZed/ViewControllerHelpers.h>

#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/Concurrency/TestClock.h>
#include <Platform/UI/UIBarButtonItem.h>
#include <Platform/UI/UIImageView.h>
#include <Platform/UI/UIView.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Several passes, because handling one event can post another that a single pass might leave
// waiting.
void runMainQueue() {
    for (int turn = 0; turn < 5; ++turn) {
        QCoreApplication::processEvents();
    }
}

// Draws without the window background, so pixels the view does not paint stay white. The picture
// is also saved when the environment variable names a folder.
QImage drawn(QWidget* view, const QString& name) {
    QImage image(view->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    if (const QByteArray folder = qgetenv("KAVIRO_TEST_PNG_DIR"); !folder.isEmpty()) {
        image.save(QDir(QString::fromLocal8Bit(folder)).filePath(name + QStringLiteral(".png")));
    }
    return image;
}

// True when one pixel is within 7 of `colour` in red, green and blue; alpha is ignored. For (200,
// 30, 40) a pixel of (207, 23, 40) matches, while (208, 30, 40) does not.
bool holds(const QImage& image, QColor colour) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor at = image.pixelColor(x, y);
            if (std::abs(at.red() - colour.red()) < 8 && std::abs(at.green() - colour.green()) < 8 &&
                std::abs(at.blue() - colour.blue()) < 8) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

TEST(CloseButton, IsThePlainTintedBundleImageAndDismissesItsController) {
    zEREZed::ReaderConfiguration configuration(std::nullopt, false);
    configuration.tintColor = QColor(200, 30, 40);
    auto screen = std::make_shared<Platform::UIViewController>();
    auto navigation = Platform::UINavigationController::withRoot(screen);
    auto presenter = std::make_shared<Platform::UIViewController>();
    presenter->present(navigation, false);

    zEREZed::setCloseButton(*screen, configuration);
    const auto item = screen->navigationItem().leftBarButtonItem();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->style(), Platform::UIBarButtonItem::Style::plain);
    EXPECT_TRUE(item->title().isEmpty());
    EXPECT_EQ(item->image().size(), QSizeF(24, 24));
    EXPECT_EQ(item->image().renderingMode(), Platform::ImageRenderingMode::alwaysOriginal);

    // In the bar it keeps the configuration's colour, not the bar's tint.
    QWidget* root = navigation->view();
    root->resize(320, 200);
    root->show();
    runMainQueue();
    ASSERT_TRUE(item->view());
    const QImage button = drawn(item->view(), QStringLiteral("close-button"));
    EXPECT_TRUE(holds(button, configuration.tintColor));
    // Means something only while the bar's tint is further from the configured colour than the
    // tolerance of `holds`.
    EXPECT_FALSE(holds(button, Platform::tintColor(item->view())));

    item->trigger();
    // The tap has only queued the dismissal, and no event has been processed since.
    EXPECT_EQ(presenter->presentedViewController(), navigation) << "dismissed from the main queue";
    // The dismissal is animated and may need many turns; the loop ends early once the controller
    // is gone and gives up after 20 rounds.
    for (int turn = 0; turn < 20 && presenter->presentedViewController(); ++turn) {
        runMainQueue();
    }
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
    // The button holds its controller weakly: a tap after it is gone does nothing.
    screen.reset();
    // The navigation controller holds `screen` as its root, so both references must go before the
    // button's weak pointer can expire. `item` keeps the button itself alive for the second tap.
    navigation.reset();
    item->trigger();
    runMainQueue();
}

TEST(ReaderAnimation, ChangesMoveOverTheDurationAndResumeAtTheEnd) {
    // Created before the animation starts, so that the animation is timed by it.
    Platform::Testing::TestClock clock;
    QWidget view;
    view.resize(10, 10);
    Platform::setBackgroundColor(&view, QColor(Qt::white));
    bool resumed = false;
    Platform::Task<void>::on(Platform::MainActor::shared(), [&]() -> Platform::Async<void> {
        std::function<void()> changes = [&view] { Platform::setBackgroundColor(&view, QColor(19, 19, 19)); };
        co_await zEREZed::animateChanges(0.6, changes);
        resumed = true;
    });
    // Lets the task start and the animation begin before the clock moves.
    runMainQueue();
    // Half of the 600 ms: red is on its way from 255 to 19, and the strict bounds below hold
    // without assuming a particular easing curve.
    clock.advance(300ms);
    runMainQueue();
    EXPECT_FALSE(resumed);
    EXPECT_GT(Platform::backgroundColor(&view)->red(), 19);
    EXPECT_LT(Platform::backgroundColor(&view)->red(), 255);
    // 300 + 400 = 700 ms, past the end of the 600 ms animation.
    clock.advance(400ms);
    runMainQueue();
    EXPECT_TRUE(resumed);
    EXPECT_EQ(Platform::backgroundColor(&view), QColor(19, 19, 19));
}
