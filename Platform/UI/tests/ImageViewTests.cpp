/*
 * Renders image views and counts coloured pixels to check when an image is tinted, and compares
 * size hints and stroke widths under different symbol configurations. The drawn ring serves all
 * the tests, because tint, size and line weight each show in it.
 */
#include "UITestSupport.h"

#include <Platform/UI/UIImageView.h>
#include <Platform/UI/UINavigationController.h>

#include <QPainter>

#include <gtest/gtest.h>

using namespace Platform;

namespace {

// A black ring on transparent ground: its outline grows and shrinks with the weight.
Image ring(int side) {
    // Proportions follow the side: at 32 pixels the circle is 16 across with a 4-pixel stroke.
    QImage pixels(side, side, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    QPainter painter(&pixels);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, side / 8.0));
    painter.drawEllipse(QRectF(side / 4.0, side / 4.0, side / 2.0, side / 2.0));
    // The painter has to let go of the pixels before they are handed to Image.
    painter.end();
    return Image(pixels);
}

} // namespace

TEST(ImageViews, TheImagesOwnRenderingModeDecidesUnlessTheViewSetsOne) {
    QWidget root;
    setTintColor(&root, QColor(Qt::red));
    auto* view = new UIImageView({}, &root);
    view->resize(32, 32);
    const Image shape = ring(32);
    // A view mode other than automatic wins; otherwise the image's mode applies, and automatic on
    // both sides draws the original colours.
    struct Case {
        ImageRenderingMode image;
        ImageRenderingMode view;
        bool tinted;
    };
    for (const Case& c : {Case{ImageRenderingMode::automatic, ImageRenderingMode::automatic, false},
                          Case{ImageRenderingMode::alwaysOriginal, ImageRenderingMode::automatic, false},
                          Case{ImageRenderingMode::alwaysTemplate, ImageRenderingMode::automatic, true},
                          Case{ImageRenderingMode::alwaysTemplate, ImageRenderingMode::alwaysOriginal, false},
                          Case{ImageRenderingMode::alwaysOriginal, ImageRenderingMode::alwaysTemplate, true}}) {
        view->setImage(shape.withRenderingMode(c.image));
        view->setRenderingMode(c.view);
        EXPECT_EQ(view->drawsAsTemplate(), c.tinted);
        const QImage image = UITest::drawn(view, QStringLiteral("image-view-mode"));
        // Checks both colours, so the tint must replace the black entirely and not just appear
        // beside it.
        EXPECT_EQ(UITest::countNear(image, Qt::red) > 0, c.tinted);
        EXPECT_EQ(UITest::countNear(image, Qt::black) > 0, !c.tinted);
    }
}

TEST(ImageViews, ASymbolConfigurationSizesSymbolImagesOnly) {
    UIImageView view(ring(20).asSymbolImage());
    EXPECT_EQ(view.sizeHint(), QSize(20, 20));
    struct Case {
        UIImageSymbolConfiguration configuration;
        QSize size;
    };
    // The point size sets the base and the scale multiplies it: small gives 30 × 0.8 = 24, large
    // gives 30 × 1.3 = 39. With no point size the image's own 20 is the base, so large gives 26.
    // Bold does not change the size.
    for (const Case& c : {Case{{30.0, UIImageSymbolWeight::unspecified, UIImageSymbolScale::unspecified}, {30, 30}},
                          Case{{30.0, UIImageSymbolWeight::bold, UIImageSymbolScale::small}, {24, 24}},
                          Case{{30.0, UIImageSymbolWeight::unspecified, UIImageSymbolScale::large}, {39, 39}},
                          Case{{std::nullopt, UIImageSymbolWeight::unspecified, UIImageSymbolScale::large}, {26, 26}}}) {
        view.setPreferredSymbolConfiguration(c.configuration);
        EXPECT_EQ(view.sizeHint(), c.size);
    }
    // A picture that is no symbol keeps its own size.
    view.setImage(ring(20));
    EXPECT_EQ(view.sizeHint(), QSize(20, 20));

    UIImageSymbolConfiguration base{17.0, UIImageSymbolWeight::light, UIImageSymbolScale::unspecified};
    // Fields given in the argument win and unspecified ones keep the base's value, so 17 points
    // and light survive while the scale becomes large.
    const auto merged = base.applying({std::nullopt, UIImageSymbolWeight::unspecified, UIImageSymbolScale::large});
    EXPECT_EQ(merged, (UIImageSymbolConfiguration{17.0, UIImageSymbolWeight::light, UIImageSymbolScale::large}));
}

TEST(ImageViews, HeavierSymbolWeightsDrawWiderStrokes) {
    QWidget root;
    setTintColor(&root, QColor(Qt::blue));
    // Drawn as a template in blue, so counting blue pixels measures how much the stroke covers.
    auto* view = new UIImageView(ring(64).asSymbolImage().withRenderingMode(ImageRenderingMode::alwaysTemplate), &root);
    view->resize(64, 64);
    std::vector<int> inked;
    for (const auto weight : {UIImageSymbolWeight::ultraLight, UIImageSymbolWeight::regular, UIImageSymbolWeight::black}) {
        view->setPreferredSymbolConfiguration(UIImageSymbolConfiguration{std::nullopt, weight, UIImageSymbolScale::unspecified});
        inked.push_back(UITest::countNear(UITest::drawn(view, QStringLiteral("image-view-weight-%1").arg(int(weight))),
                                          Qt::blue));
    }
    EXPECT_LT(inked[0], inked[1]);
    EXPECT_LT(inked[1], inked[2]);
    // The same image without the symbol mark ignores the weight.
    view->setImage(ring(64).withRenderingMode(ImageRenderingMode::alwaysTemplate));
    // The view still carries the black weight from the last round, yet the count equals the
    // regular one. So a plain image ignores the weight, and regular leaves a symbol's strokes as
    // drawn.
    EXPECT_EQ(UITest::countNear(UITest::drawn(view, QStringLiteral("image-view-plain")), Qt::blue), inked[1]);
}
