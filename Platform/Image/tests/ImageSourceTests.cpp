/*
 * Checks how encoded bytes become a described source, how frames are decoded from it on request,
 * and how an image is then made ready for the screen. Fixtures encode small test patterns,
 * `ImageSource::create` reads the bytes, and `frame(i)` gives pixels with a duration in seconds,
 * or nothing. The tests keep what a header tells (format, size, frame count) apart from what
 * decoding gives, because a source may be made from data whose frame is then refused. The last
 * test covers the step from pixels to `preparedForDisplay`.
 */
#include <Platform/ImagePreparation.h>
#include <Platform/ImageSource.h>
#include <Platform/Testing/ImageFixtures.h>

#include <gtest/gtest.h>


using Platform::ImageSource;
namespace fixtures = Platform::Testing;

namespace {

// The still formats of the system's decoders, with the format name each source reports.
const QList<std::pair<QString, QByteArray>> stillFormats{
    {"png", "png"}, {"jpeg", "jpeg"}, {"bmp", "bmp"}, {"tiff", "tiff"}, {"webp", "webp"}, {"heic", "heif"}, {"jxl", "jxl"}};

// Lossy formats shift colours, so each channel may be off by up to 39: a red of 216 passes for
// 255, 215 does not. Alpha is not compared.
bool isRoughly(QColor actual, QColor expected) {
    return std::abs(actual.red() - expected.red()) < 40 && std::abs(actual.green() - expected.green()) < 40 &&
           std::abs(actual.blue() - expected.blue()) < 40;
}

} // namespace

TEST(ImageSource, EveryStillFormatIsDescribedFromItsHeaderAndDecodes) {
    const QImage pattern = fixtures::testPattern(QSize(64, 48));
    for (const auto& [name, reported] : stillFormats) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray data = fixtures::encodeAs(pattern, name);
        // An ASSERT ends the whole test, so a format without an encoder also keeps the formats
        // after it in the list from being checked.
        ASSERT_FALSE(data.isEmpty()) << "no encoder";
        const auto source = ImageSource::create(data);
        ASSERT_TRUE(source);
        EXPECT_EQ(source->format(), reported);
        EXPECT_EQ(source->size(), QSize(64, 48));
        EXPECT_EQ(source->frameCount(), 1);
        const auto frame = source->frame(0);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->image.size(), QSize(64, 48));
        EXPECT_TRUE(isRoughly(frame->image.pixelColor(2, 2), Qt::red));
        EXPECT_EQ(frame->duration, 0);
        // The index just past the last frame gives nothing, not the last frame again.
        EXPECT_FALSE(source->frame(1));
    }
}

TEST(ImageSource, AnimatedGifGivesEveryFrameWithItsDelay) {
    const QList<QImage> frames{fixtures::testPattern(QSize(16, 16), Qt::red),
                               fixtures::testPattern(QSize(16, 16), Qt::green),
                               fixtures::testPattern(QSize(16, 16), Qt::blue)};
    // Delays go in as hundredths of a second and come back in seconds: 20 becomes 0.2.
    const QByteArray gif = fixtures::encodeAnimatedGIF(frames, {10, 10, 20});
    if (gif.isEmpty()) {
        GTEST_SKIP() << "ImageMagick's convert is not available to write the GIF";
    }
    const auto source = ImageSource::create(gif);
    ASSERT_TRUE(source);
    ASSERT_EQ(source->frameCount(), 3);
    const QList<double> delays{0.1, 0.1, 0.2};
    const QList<QColor> corners{Qt::red, Qt::green, Qt::blue};
    for (int i = 0; i < 3; ++i) {
        const auto frame = source->frame(i);
        ASSERT_TRUE(frame);
        EXPECT_DOUBLE_EQ(frame->duration, delays[i]);
        EXPECT_TRUE(isRoughly(frame->image.pixelColor(1, 1), corners[i]));
    }
    // Going back starts the reader over.
    const auto first = source->frame(0);
    ASSERT_TRUE(first);
    EXPECT_TRUE(isRoughly(first->image.pixelColor(1, 1), Qt::red));
}

TEST(ImageSource, GarbageAndTruncatedDataFailWithoutCrashing) {
    EXPECT_FALSE(ImageSource::create({}));
    EXPECT_FALSE(ImageSource::create(QByteArray(200, 'x')));
    const QImage pattern = fixtures::testPattern(QSize(64, 48));
    for (const auto& [name, reported] : stillFormats) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray data = fixtures::encodeAs(pattern, name);
        // The cuts fall early, in the middle and one byte before the end; `left` gives all the
        // data when they are shorter than the length asked for.
        for (const qsizetype length : {qsizetype(8), qsizetype(40), data.size() / 2, data.size() - 1}) {
            const auto source = ImageSource::create(data.left(length));
            if (source) {
                // Some decoders give what they could read of a cut image; none may crash.
                const auto frame = source->frame(0);
                if (frame) {
                    EXPECT_FALSE(frame->image.isNull());
                }
            }
        }
        // A header cut short is never an image.
        const auto headerOnly = ImageSource::create(data.left(8));
        EXPECT_TRUE(!headerOnly || !headerOnly->frame(0));
    }
}

TEST(ImageSource, AHeaderClaimingAHugeSizeIsDescribedButNeverDecoded) {
    // A million squared is 10^12 pixels, far over the limit and too large for 32 bits, though each
    // side fits in an int.
    const auto source = ImageSource::create(fixtures::pngClaimingSize(1000000, 1000000));
    ASSERT_TRUE(source);
    EXPECT_EQ(source->size(), QSize(1000000, 1000000));
    EXPECT_FALSE(source->frame(0));
}

TEST(ImageSource, DecodableSizesStopAtTheMaximumPixelCount) {
    // 16384 × 16384 is 268,435,456 pixels; one more row adds 16,384 and is already too much.
    EXPECT_TRUE(Platform::isDecodableSize(16384, 16384));
    EXPECT_FALSE(Platform::isDecodableSize(16384, 16385));
    EXPECT_FALSE(Platform::isDecodableSize(0, 10));
    // The product of -1 and -1 is a plausible count of 1, so the signs of the sides have to be
    // tested on their own.
    EXPECT_FALSE(Platform::isDecodableSize(-1, -1));
    // The limit is inclusive and applies to the product, not to either side.
    EXPECT_TRUE(Platform::isDecodableSize(1, ImageSource::maximumPixelCount));
}

TEST(ImagePreparation, PixelsComeInTheDisplayFormatWithScaleAndFramesKept) {
    const Platform::Image still(fixtures::testPattern(QSize(8, 4)).convertToFormat(QImage::Format_RGB888), 2);
    const auto prepared = Platform::preparedForDisplay(still);
    ASSERT_TRUE(prepared);
    EXPECT_EQ(prepared->image().format(), QImage::Format_RGB32);
    EXPECT_EQ(prepared->scale(), 2);
    // Translucent frames must keep their alpha, so they go to the premultiplied format instead of
    // RGB32.
    const QImage translucent = fixtures::testPattern(QSize(4, 4), Qt::red, true);
    const auto animated = Platform::preparedForDisplay(
        Platform::Image::animated({{translucent, 0.5}, {translucent, 0.25}}));
    ASSERT_TRUE(animated);
    EXPECT_EQ(animated->frames().size(), 2);
    EXPECT_EQ(animated->frames()[1].image.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_DOUBLE_EQ(animated->duration(), 0.75);
    EXPECT_FALSE(Platform::preparedForDisplay(Platform::Image()));
}
