/*
 * Checks the backgrounds offered for a quote card and the choice of item for each sharing
 * activity. The backgrounds are judged by the pixels of the images they carry as well as by their
 * colours and alpha. The sharing cases run through a table that pairs a provider with an activity
 * and the expected item.
 */
#include "ScreensTestSupport.h"

#include <zEREZed/Screens/QuoteBackgrounds.h>

#include <Platform/UI/UIWindowScene.h>

#include <gtest/gtest.h>

using namespace zEREZed;

TEST(QuoteBackgrounds, TheEightBuiltInBackgrounds) {
    const QList<QuoteImage> backgrounds = builtInQuoteBackgrounds();
    ASSERT_EQ(backgrounds.size(), 8);
    const double screenWidth = Platform::UIScreen::main().bounds().width();
    // The first five backgrounds are plain colours, each a single pixel; the remaining three are
    // gradients and are checked by their corners further down.
    const char* firstColours[] = {"#fa7b67", "#78cab6", "#71b630", "#4d5b49", "#959d92"};
    for (int i = 0; i < 8; ++i) {
        const QuoteImage& background = backgrounds[i];
        ASSERT_TRUE(background.image && background.alpha && background.textColor && background.backgroundColor);
        EXPECT_EQ(*background.alpha, 1.0);
        EXPECT_EQ(*background.backgroundColor, QColor(Qt::white));
        // The fifth background, at index 4, is the one with dark text. Its text colour is the same
        // value as the fill of the fourth.
        EXPECT_EQ(*background.textColor, i == 4 ? QColor(0x4D, 0x5B, 0x49) : QColor(Qt::white)) << i;
        const QImage pixels = background.image->image();
        if (i < 5) {
            EXPECT_EQ(background.image->size(), QSizeF(1, 1)) << i;
            EXPECT_EQ(pixels.pixelColor(0, 0).name(), QLatin1String(firstColours[i])) << i;
        } else {
            EXPECT_EQ(background.image->size(), QSizeF(screenWidth, screenWidth)) << "a square as wide as the screen";
        }
    }
    // The first gradient runs from the bottom-left corner to the top-right one; the others
    // from top to bottom.
    const QImage diagonal = backgrounds[5].image->image();
    ScreensTest::keep(diagonal.scaled(64, 64), QStringLiteral("QuoteGradient"));
    // The image is square, so one index serves as the last column and the last row. Row 0 is the
    // top, which makes (0, last) the bottom-left corner.
    const int last = diagonal.width() - 1;
    // The tolerance of 3 allows for an edge pixel lying a little inside the gradient's end.
    EXPECT_NEAR(diagonal.pixelColor(0, last).blue(), 0xC9, 3);
    EXPECT_NEAR(diagonal.pixelColor(last, 0).blue(), 0xC2, 3);
    const QImage downwards = backgrounds[6].image->image();
    EXPECT_NEAR(downwards.pixelColor(last / 2, 0).green(), 0xD9, 3);
    EXPECT_NEAR(downwards.pixelColor(last / 2, last).green(), 0x6B, 3);
    // Equal colours at both ends of the top row show that this gradient has no sideways part.
    EXPECT_EQ(downwards.pixelColor(0, 0), downwards.pixelColor(last, 0));

    // A fully transparent colour has to stay transparent in the one-pixel image and not be filled
    // in with the background colour.
    const QuoteImage clear = quoteImageWithColor(QColor(0, 0, 0, 0), 0.5, Qt::white, Qt::black);
    EXPECT_EQ(clear.image->size(), QSizeF(1, 1));
    EXPECT_EQ(clear.image->image().pixelColor(0, 0).alpha(), 0);

    const QuoteImage photo = photoQuoteBackground(Platform::Image(QImage(4, 4, QImage::Format_RGB32)));
    // Over the black background this dims a photo to six tenths: a blue of 250 comes out as 150.
    EXPECT_EQ(*photo.alpha, 0.6);
    EXPECT_EQ(*photo.textColor, QColor(Qt::white));
    EXPECT_EQ(*photo.backgroundColor, QColor(Qt::black));
}

// Mail takes the HTML and Facebook the image when the provider has them. Printing, an unnamed
// activity, and a provider without HTML or image get the plain text.
TEST(SharingProvider, EachActivityGetsItsItem) {
    const Platform::Image image(QImage(2, 2, QImage::Format_RGB32));
    const SharingProvider withHTML(QStringLiteral("Subject"), QStringLiteral("Text"), QStringLiteral("<p>Html</p>"),
                                   image);
    const SharingProvider plain(QStringLiteral("Subject"), QStringLiteral("Text"));
    // Turns either kind of item into a string, with a marker for an image, so one table can hold
    // the expectations for both.
    auto text = [](const std::variant<QString, Platform::Image>& item) {
        return std::holds_alternative<QString>(item) ? std::get<QString>(item) : QStringLiteral("<image>");
    };
    const std::tuple<const SharingProvider*, std::optional<QString>, const char*> cases[] = {
        {&withHTML, SharingProvider::mailActivity, "<p>Html</p>"},
        {&withHTML, SharingProvider::postToFacebookActivity, "<image>"},
        {&withHTML, SharingProvider::printActivity, "Text"},
        {&withHTML, std::nullopt, "Text"},
        {&plain, SharingProvider::mailActivity, "Text"},
        {&plain, SharingProvider::postToFacebookActivity, "Text"},
    };
    for (const auto& [provider, type, item] : cases) {
        EXPECT_EQ(text(provider->itemForActivityType(type)), QString::fromLatin1(item)) << type.value_or("none").toStdString();
        EXPECT_EQ(provider->subjectForActivityType(type), "Subject");
    }
}
