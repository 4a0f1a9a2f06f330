/*
 * Puts the alert card into a view of known size and checks its header picture, margins, buttons
 * and title as laid out and as drawn. Pictures come from files in a temporary folder and load
 * asynchronously, so tests wait until the header's ratio leaves its starting value before they
 * measure or draw. The button test presents the card from a controller and uses a test clock to
 * finish the dismissal. The title test compares the label with reference labels drawn in known
 * font faces.
 */
#include "UtilitiesUITestSupport.h"

#include <Utilities/CustomAlertViewController.h>

#include <Platform/Concurrency/TestClock.h>
#include <Platform/Concurrency/Testing.h>
#include <Platform/UI/UIView.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>

using namespace Utilities;
using Action = CustomAlertViewController::Action;

namespace {

std::shared_ptr<KaviroUI::DynamicTheme> theme() {
    return KaviroUI::DynamicTheme::default_();
}

// One flat colour, so that a single pixel is enough to recognise the picture. The size is part of
// the name, which keeps pictures of different sizes apart in one folder. The folder deletes its
// files when it goes out of scope, so it has to outlive the load.
QUrl writePicture(const QTemporaryDir& folder, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 120, 40));
    const QString path = folder.filePath(QStringLiteral("header-%1x%2.png").arg(width).arg(height));
    image.save(path);
    return QUrl::fromLocalFile(path);
}

} // namespace

TEST(CustomAlertViewController, TheHeaderFollowsItsPicture) {
    QTemporaryDir folder;
    auto card = std::make_shared<CustomAlertViewController>(theme());
    Platform::setFrame(card->view(), QRectF(0, 0, 800, 900));
    EXPECT_TRUE(card->headerImageView()->isHidden()) << "no URL, no header";
    // 0.6 is the height-to-width ratio before a picture has loaded. The waits below use a change
    // from it as the sign that loading is done, so a test picture must not have this ratio itself.
    EXPECT_DOUBLE_EQ(card->headerImageRatio(), 0.6);

    card->setHeaderImageURL(writePicture(folder, 300, 100));
    // The header appears as soon as there is a URL, before the picture has loaded.
    EXPECT_FALSE(card->headerImageView()->isHidden());
    ASSERT_TRUE(Platform::Testing::eventually([&] { return card->headerImageRatio() != 0.6; }));
    EXPECT_DOUBLE_EQ(card->headerImageRatio(), 1.0 / 3);
    EXPECT_NEAR(card->headerImageView()->height(), 400.0 / 3, 1) << "a third of the card's 400 points";

    card->setHeaderImageURL(QUrl::fromLocalFile(folder.filePath("missing.png")));
    // A failed load hides the header again, but later than the call, hence the wait.
    ASSERT_TRUE(Platform::Testing::eventually([&] { return card->headerImageView()->isHidden(); }));
    card->setHeaderImageURL(writePicture(folder, 100, 100));
    // Clearing the URL hides the header at once, while the load of the square picture may still be
    // under way. Running the main queue gives a late result its chance to bring the header back.
    card->setHeaderImageURL(std::nullopt);
    EXPECT_TRUE(card->headerImageView()->isHidden());
    UtilitiesUITest::runMainQueue();
    EXPECT_TRUE(card->headerImageView()->isHidden()) << "a load overtaken by a newer URL is dropped";
}

TEST(CustomAlertViewController, TheCardKeepsItsMargins) {
    auto card = std::make_shared<CustomAlertViewController>(theme());
    card->setTitle("Welcome");
    card->setMessage("A long message that wraps over several lines of the card, to make it taller than one line.");
    struct Case { QSizeF screen; double width; };
    // The card leaves 40 points on either side until it reaches 400: a 300-point screen gives 300
    // - 80 = 220, a 400-point screen 320, and a 1000-point screen stops at 400. The last screen is
    // just 200 high, so the long message has to fit between 20 and 180.
    for (const Case& c : {Case{{1000, 800}, 400}, Case{{400, 800}, 320}, Case{{300, 200}, 220}}) {
        Platform::setFrame(card->view(), QRectF(QPointF(), c.screen));
        const QRectF frame = Platform::frame(card->containerView());
        EXPECT_DOUBLE_EQ(frame.width(), c.width) << c.screen.width();
        EXPECT_NEAR(frame.center().x(), c.screen.width() / 2, 0.5);
        EXPECT_GE(frame.top(), 20 - 0.5);
        EXPECT_LE(frame.bottom(), c.screen.height() - 20 + 0.5);
    }
}

TEST(CustomAlertViewController, AButtonRunsItsHandlerThenDismissesThenReports) {
    Platform::Testing::TestClock clock;
    auto presenter = std::make_shared<Platform::UIViewController>();
    auto card = std::make_shared<CustomAlertViewController>(theme());
    // The handler and onDismiss write into one list, which records their order as well as their
    // calls.
    QStringList steps;
    card->onDismiss = [&steps] { steps << "onDismiss"; };
    card->addAction({"Upgrade", Action::Style::primary, [&steps] { steps << "handler"; }});
    card->addAction({"Not now", Action::Style::secondary, {}});
    presenter->present(card, false);
    // Lets work queued by the presentation run before the buttons are read.
    UtilitiesUITest::runMainQueue();
    ASSERT_EQ(card->buttons().size(), 2u);
    Platform::UIButton* primary = card->buttons()[0];
    EXPECT_EQ(Platform::backgroundColor(primary), theme()->tintColor().resolvedQColor());
    EXPECT_EQ(primary->titleColor(), theme()->backgroundColor().resolvedQColor());
    EXPECT_FALSE(Platform::backgroundColor(card->buttons()[1])) << "borderless";
    EXPECT_EQ(card->buttons()[1]->titleColor(), theme()->tintColor().resolvedQColor());

    // Gives the button a known size, so that (100, 25) is its centre.
    primary->resize(200, 50);
    UtilitiesUITest::click(primary, QPointF(100, 25));
    // The handler has run by the time the click returns, but onDismiss has not: it waits for the
    // end of the dismissal.
    EXPECT_EQ(steps, QStringList{"handler"});
    clock.advance(std::chrono::seconds(1)); // the dismissal's animation
    UtilitiesUITest::runMainQueue();
    EXPECT_EQ(steps, (QStringList{"handler", "onDismiss"}));
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
}

TEST(CustomAlertViewController, DrawsItsCard) {
    QTemporaryDir folder;
    auto card = std::make_shared<CustomAlertViewController>(theme());
    Platform::setFrame(card->view(), QRectF(0, 0, 520, 640));
    card->setTitle("Kaviro Plus");
    card->setMessage("Read every format, sync your library and support the development of the reader.");
    // 160 / 400 gives a ratio of 0.4. On this 520-point view the card is 400 wide, so the header
    // is 160 points high and a sample 20 points below the top falls well inside it.
    card->setHeaderImageURL(writePicture(folder, 400, 160));
    card->addAction({"Upgrade", Action::Style::primary, {}});
    card->addAction({"Not now", Action::Style::secondary, {}});
    // The grab has to wait for the picture, or it would draw the header without it.
    ASSERT_TRUE(Platform::Testing::eventually([&] { return card->headerImageRatio() != 0.6; }));
    const QImage image = card->view()->grab().toImage();
    if (const QByteArray out = qgetenv("UTILITIES_UI_PNG_DIR"); !out.isEmpty())
        image.save(QDir(QString::fromLocal8Bit(out)).filePath("custom-alert.png"));
    const QRectF frame = Platform::frame(card->containerView());
    // Positions in points are used as pixel positions, which holds for a device pixel ratio of 1.
    EXPECT_EQ(image.pixelColor(int(frame.center().x()), int(frame.top()) + 20).rgb(), QColor(200, 120, 40).rgb())
        << "the header picture at the top of the card";
}

TEST(CustomAlertViewController, TheTitleIsHeavyNotBlack) {
    // In a family with both faces: heavy (800) and black (900) differ on screen.
    const QFont applicationFont = QApplication::font();
    // Set before the card is made, so that its title is built with Lato; put back right after the
    // grab and before the first assertion that could leave the test early.
    QApplication::setFont(QFont(QStringLiteral("Lato")));
    auto card = std::make_shared<CustomAlertViewController>(theme());
    card->setTitle(QStringLiteral("Welcome back"));
    QLabel* title = card->titleLabel();
    title->resize(300, 40);
    // Draws the title's text in a named face of Lato at 20 points. Text, alignment, palette and
    // size are copied from the real label, which leaves the face as the difference to measure.
    const auto drawnIn = [title](const QString& face) {
        QLabel same(title->text());
        QFont font(QStringLiteral("Lato"));
        font.setPointSizeF(20);
        font.setStyleName(face);
        same.setFont(font);
        same.setAlignment(title->alignment());
        same.setPalette(title->palette());
        same.resize(title->size());
        return same.grab().toImage();
    };
    const QImage drawn = title->grab().toImage();
    QApplication::setFont(applicationFont);
    if (const QByteArray folder = qgetenv("UTILITIES_UI_PNG_DIR"); !folder.isEmpty())
        drawn.save(QString::fromLocal8Bit(folder) + QStringLiteral("/alert-title.png"));
    // The ink of the title's text (its darkness against the background of the picture).
    const auto ink = [](const QImage& image) {
        // The corner pixel stands for the background, so the text must not reach it. The absolute
        // difference makes the sum work for dark text on light and light on dark.
        const int background = qGray(image.pixel(0, 0));
        long total = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                total += std::abs(qGray(image.pixel(x, y)) - background);
        return total;
    };
    const long heavy = ink(drawnIn(QStringLiteral("Heavy"))), black = ink(drawnIn(QStringLiteral("Black")));
    // Makes sure that the measure can tell the faces apart before it is trusted. With 10000 for
    // heavy, black has to exceed 10500 and the title has to lie between 9900 and 10100, so a black
    // title cannot pass. If both references came out in the same face, the difference would be 0
    // and the test would stop here.
    ASSERT_GT(black - heavy, heavy / 20) << "the black face is darker";
    EXPECT_NEAR(ink(drawn), heavy, heavy / 100);
}
