#include <Platform/Views/ImageLoader.h>

#include <Platform/Testing/ImageFixtures.h>

#include <gtest/gtest.h>

namespace fixtures = Platform::Testing;

namespace {

// The view layer's loader shows PNG pictures of every colour type with their colours.
TEST(ImageLoaderColours, png_of_every_colour_type_keeps_its_colours) {
    const Platform::Views::ImageLoader loader(Platform::Views::ImageLoader::Limits{});
    for (const auto& fixture : fixtures::pngOfEveryColourType(QSize(1500, 2250))) {
        SCOPED_TRACE(fixture.name.toStdString());
        const Platform::Image image = loader.decode(fixture.bytes, 2.0);
        EXPECT_EQ(image.size(), QSizeF(750, 1125));
        EXPECT_EQ(fixtures::quadrantMismatch(image.image(), fixture.quadrants, 1).toStdString(), "");
    }
}

} // namespace
