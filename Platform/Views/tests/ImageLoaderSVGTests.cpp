#include <Platform/Views/ImageLoader.h>

#include <Platform/Testing/ImageFixtures.h>

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The view layer's loader tells SVG by its content and draws it from its own bytes alone: the
// picture the document names outside itself is not drawn, the rest of it is.
TEST(ImageLoaderSVG, an_svg_is_drawn_without_the_pictures_it_names_outside_itself) {
    QTemporaryDir folder;
    QImage green(30, 40, QImage::Format_RGB32);
    green.fill(Qt::green);
    const QString outside = folder.filePath(QStringLiteral("outside.png"));
    ASSERT_TRUE(green.save(outside, "PNG"));
    const QByteArray svg = Platform::Testing::redSVG(QSize(30, 40), Platform::Testing::svgImage(outside.toUtf8(), QRect(0, 0, 30, 40)));
    const Platform::Views::ImageLoader loader(Platform::Views::ImageLoader::Limits{});
    const QImage drawn = loader.decode(svg).image();
    ASSERT_EQ(drawn.size(), QSize(30, 40));
    EXPECT_EQ(drawn.pixelColor(15, 20), QColor(Qt::red)) << qPrintable(drawn.pixelColor(15, 20).name());
}

} // namespace
