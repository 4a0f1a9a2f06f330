#include <ComicPageExtraction/UIImageDecoding.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Testing/ImageFixtures.h>

#include <gtest/gtest.h>

namespace fixtures = Platform::Testing;

namespace {

// Pages and thumbnails read PNG pictures of every colour type with their colours, whole and
// read small for a thumbnail (the small read keeps the picture's size in points).
TEST(DecodedImage, PngOfEveryColourTypeKeepsItsColoursWholeAndReadSmall) {
    for (const auto& fixture : fixtures::pngOfEveryColourType(QSize(1500, 2250))) {
        SCOPED_TRACE(fixture.name.toStdString());
        const Platform::Image whole = Platform::blockingWait(ComicPageExtraction::decodedImage(fixture.bytes));
        EXPECT_EQ(fixtures::quadrantMismatch(whole.image(), fixture.quadrants, 1).toStdString(), "");
        const Platform::Image small =
            Platform::blockingWait(ComicPageExtraction::decodedImage(fixture.bytes, QSize(256, 256)));
        EXPECT_LT(small.pixelSize().width(), 1500);
        EXPECT_EQ(small.size(), QSizeF(1500, 2250));
        EXPECT_EQ(fixtures::quadrantMismatch(small.image(), fixture.quadrants, 2).toStdString(), "");
    }
}

} // namespace
