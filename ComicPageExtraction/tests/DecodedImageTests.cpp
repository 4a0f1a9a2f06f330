#include <ComicPageExtraction/UIImageDecoding.h>
#include <ComicPageExtraction/UIImageDecodingError.h>
#include <ComicPageExtraction/WebPData.h>

#include "support/LimitedMemory.h"

#include <Fundrel/ImageMemoryError.h>
#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Testing/ImageFixtures.h>

#include <QPainter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>

using namespace ComicPageExtraction;
using Case = UIImageDecodingError::Case;
namespace fixtures = Platform::Testing;

namespace {

// Every format a page may come in (fixtures by `encodeAs`).
const QStringList pageFormats{"png", "jpeg", "bmp", "tiff", "webp", "webp lossless", "avif", "heic", "jxl"};

bool isRoughly(QColor actual, QColor expected) {
    return std::abs(actual.red() - expected.red()) < 40 && std::abs(actual.green() - expected.green()) < 40 &&
           std::abs(actual.blue() - expected.blue()) < 40;
}

Platform::Image decode(QByteArray data) {
    return Platform::blockingWait(decodedImage(std::move(data)));
}

// The case of the decoding error the call throws; fails the test for anything else.
std::optional<Case> decodingErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const UIImageDecodingError& error) {
        return error.errorCase();
    } catch (const std::exception& error) {
        ADD_FAILURE() << "unexpected error " << error.what();
    }
    return std::nullopt;
}

} // namespace

TEST(DecodedImage, PagesOfEverySupportedFormatDecodeAtScaleOne) {
    const QImage pattern = fixtures::testPattern(QSize(40, 30));
    for (const QString& format : pageFormats) {
        SCOPED_TRACE(format.toStdString());
        const QByteArray data = fixtures::encodeAs(pattern, format);
        ASSERT_FALSE(data.isEmpty()) << "no encoder";
        const Platform::Image image = decode(data);
        EXPECT_EQ(image.pixelSize(), QSize(40, 30));
        EXPECT_EQ(image.scale(), 1.0);
        EXPECT_FALSE(image.isAnimated());
        EXPECT_TRUE(isRoughly(image.image().pixelColor(2, 2), Qt::red));
    }
}

TEST(DecodedImage, AnimatedWebPKeepsItsFramesAndDelays) {
    const QByteArray webp = fixtures::encodeAnimatedWebP(
        {fixtures::testPattern(QSize(12, 10), Qt::red), fixtures::testPattern(QSize(12, 10), Qt::green),
         fixtures::testPattern(QSize(12, 10), Qt::blue)},
        {100, 100, 200});
    ASSERT_FALSE(webp.isEmpty());
    const Platform::Image image = decode(webp);
    ASSERT_EQ(image.frames().size(), 3);
    EXPECT_DOUBLE_EQ(image.frames()[2].duration, 0.2);
    EXPECT_NEAR(image.duration(), 0.4, 1e-9);
    EXPECT_TRUE(isRoughly(image.frames()[1].image.pixelColor(1, 1), Qt::green));
}

TEST(DecodedImage, AnimatedGifKeepsItsFramesAndDelays) {
    const QByteArray gif = fixtures::encodeAnimatedGIF(
        {fixtures::testPattern(QSize(12, 10), Qt::red), fixtures::testPattern(QSize(12, 10), Qt::green),
         fixtures::testPattern(QSize(12, 10), Qt::blue)},
        {10, 10, 20});
    if (gif.isEmpty()) {
        GTEST_SKIP() << "ImageMagick's convert is not available to write the GIF";
    }
    const Platform::Image image = decode(gif);
    ASSERT_EQ(image.frames().size(), 3);
    EXPECT_NEAR(image.duration(), 0.4, 1e-9);
    EXPECT_TRUE(isRoughly(image.frames()[2].image.pixelColor(1, 1), Qt::blue));
}

TEST(DecodedImage, AStillPictureOfAnAnimationIsItsFirstFrameWhateverTheOthersCost) {
    // Frames of 256 × 256: one needs 256 KiB, the twenty together 5 MiB. With 2 MiB free the
    // first frame fits and the animation does not.
    constexpr int frameCount = 20;
    const QSize canvas(256, 256);
    QList<QImage> frames;
    QList<int> delays;
    for (int index = 0; index < frameCount; ++index) {
        frames.append(fixtures::testPattern(canvas, index % 2 == 0 ? Qt::red : Qt::blue));
        delays.append(50);
    }
    const QByteArray webp = fixtures::encodeAnimatedWebP(frames, delays);
    const QByteArray gif = fixtures::animatedGIFOfOnePixelChanges(canvas, frameCount, Qt::red, Qt::blue, 5);
    ASSERT_FALSE(webp.isEmpty());
    for (const auto& [name, data] : {std::pair{"webp", webp}, std::pair{"gif", gif}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(decode(data).frames().size(), frameCount);
        for (const QSize fitting : {QSize(), QSize(64, 64)}) {
            const Platform::Image still = Platform::blockingWait(decodedImage(data, fitting, DecodedFrames::first));
            EXPECT_FALSE(still.isAnimated());
            EXPECT_EQ(still.size(), QSizeF(canvas));
            EXPECT_TRUE(isRoughly(still.image().pixelColor(0, 0), Qt::red));
        }
        const LimitedMemory memory(2);
        EXPECT_TRUE(isRoughly(Platform::blockingWait(decodedImage(data, QSize(64, 64), DecodedFrames::first))
                                  .image()
                                  .pixelColor(0, 0),
                              Qt::red));
    }
    // Every frame asked for: the animation is refused as a whole; a GIF then falls back to
    // its first frame, as any animation that cannot be decoded does.
    const LimitedMemory memory(2);
    EXPECT_THROW(decode(webp), Fundrel::ImageMemoryError);
    const Platform::Image fallback = decode(gif);
    EXPECT_FALSE(fallback.isAnimated());
    EXPECT_TRUE(isRoughly(fallback.image().pixelColor(0, 0), Qt::red));
}

TEST(DecodedImage, GarbageAndTruncatedDataFailWithTheDecodingError) {
    const QByteArray webpHeader = QByteArray("RIFF") + QByteArray(4, '\x7f') + "WEBP";
    struct Sample {
        QString name;
        QByteArray data;
        Case expected;
    };
    const QImage pattern = fixtures::testPattern(QSize(40, 30));
    QList<Sample> samples{
        {"empty", {}, Case::invalidData},
        {"garbage", QByteArray(300, 'g'), Case::invalidData},
        {"webp header only", webpHeader, Case::unableToDecodeWebP},
        {"webp header then garbage", webpHeader + QByteArray(300, 'g'), Case::unableToDecodeWebP},
        {"webp cut in half", fixtures::encodeWebP(pattern).chopped(fixtures::encodeWebP(pattern).size() / 2),
         Case::unableToDecodeWebP},
    };
    for (const QString& format : pageFormats) {
        if (!format.startsWith("webp")) {
            samples.append({format, fixtures::encodeAs(pattern, format).left(16), Case::invalidData});
        }
    }
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.name.toStdString());
        EXPECT_EQ(decodingErrorOf([&] { decode(sample.data); }), sample.expected);
    }
    // Cut anywhere, no format crashes: it fails with the decoding error or gives what it read.
    for (const QString& format : pageFormats) {
        const QByteArray data = fixtures::encodeAs(pattern, format);
        for (qsizetype length = 1; length < data.size(); length += std::max<qsizetype>(1, data.size() / 17)) {
            try {
                decode(data.left(length));
            } catch (const UIImageDecodingError&) {
            }
        }
    }
}

TEST(DecodedImage, DamagedBytesFailCleanly) {
    // Bytes flipped at random (a fixed seed) in every format: each decode gives an image or
    // throws one of the two errors of decoding, never anything else, never a crash.
    QRandomGenerator random(20261216);
    const QImage pattern = fixtures::testPattern(QSize(40, 30));
    for (const QString& format : pageFormats) {
        SCOPED_TRACE(format.toStdString());
        const QByteArray data = fixtures::encodeAs(pattern, format);
        for (int attempt = 0; attempt < 40; ++attempt) {
            QByteArray damaged = data;
            for (int flip = 0; flip < 4; ++flip) {
                const qsizetype at = qsizetype(random.bounded(quint32(damaged.size())));
                damaged[at] = char(damaged[at] ^ char(1 << random.bounded(8)));
            }
            try {
                EXPECT_FALSE(decode(damaged).isNull());
            } catch (const UIImageDecodingError&) {
            } catch (const Fundrel::ImageMemoryError&) {
            }
        }
    }
}

TEST(DecodedImage, BombHeadersFailWithTheMemoryErrorBeforeDecoding) {
    // Headers that claim more pixels than the free memory holds; the images behind them are a
    // few bytes. The guard refuses them from the header, before a decoder allocates.
    const LimitedMemory memory(256);
    const auto vp8x = [](QByteArray flags) {
        // A WebP extended header with a 16384 × 16384 canvas and nothing after it.
        return QByteArray("RIFF") + QByteArray::fromHex("16000000") + "WEBPVP8X" + QByteArray::fromHex("0a000000") +
               flags + QByteArray::fromHex("000000") + QByteArray::fromHex("ff3f00") + QByteArray::fromHex("ff3f00");
    };
    QByteArray avif = fixtures::encodeAVIF(fixtures::testPattern(QSize(16, 16)));
    // The AVIF's image-spatial-extents property claims 12000 × 12000.
    const qsizetype ispe = avif.indexOf("ispe");
    ASSERT_GT(ispe, 0);
    avif.replace(ispe + 8, 8, QByteArray::fromHex("00002ee000002ee0"));
    // (A PNG that fits once read at 1/64 of its sides is read so: see below.)
    const QList<std::pair<const char*, QByteArray>> bombs{
        {"png beyond any memory", fixtures::pngClaimingSize(1000000, 1000000)},
        {"still webp", vp8x(QByteArray::fromHex("00"))},
        {"animated webp", vp8x(QByteArray::fromHex("02"))},
        {"avif", avif},
    };
    for (const auto& [name, data] : bombs) {
        SCOPED_TRACE(name);
        EXPECT_THROW(decode(data), Fundrel::ImageMemoryError);
    }
    // An animation whose frames fit one by one but not together.
    {
        const LimitedMemory tight(1);
        const QSize size(300, 300);
        EXPECT_THROW(decode(fixtures::encodeAnimatedWebP({fixtures::testPattern(size, Qt::red),
                                                          fixtures::testPattern(size, Qt::green),
                                                          fixtures::testPattern(size, Qt::blue)},
                                                         {100, 100, 100})),
                     Fundrel::ImageMemoryError);
    }
    // An ordinary page still fits.
    EXPECT_EQ(decode(fixtures::encodeWithQt(fixtures::testPattern(QSize(100, 100)), "png")).pixelSize(),
              QSize(100, 100));
}

TEST(DecodedImage, APictureOverTheMemoryLeftIsReadReducedWhereItsDecoderCanElseRefusedFromItsHeader) {
    // 1600 × 1200 pixels take 7.5 MiB, and pass the guard with 12 MiB free. With 4 MiB free
    // they do not, their sides halved (1.8 MiB) do, and a thumbnail's small read does too.
    const QSize size(1600, 1200);
    const QList<QColor> quadrants{Qt::red, Qt::green, Qt::blue, Qt::white};
    QImage picture(size, QImage::Format_RGB32);
    {
        QPainter painter(&picture);
        painter.fillRect(0, 0, 800, 600, quadrants[0]);
        painter.fillRect(800, 0, 800, 600, quadrants[1]);
        painter.fillRect(0, 600, 800, 600, quadrants[2]);
        painter.fillRect(800, 600, 800, 600, quadrants[3]);
    }
    struct Sample {
        QString name;
        QByteArray data;
        QList<QColor> quadrants;
        int tolerance;
    };
    QList<Sample> samples{
        {"jpeg", fixtures::encodeWithQt(picture, "jpeg"), quadrants, 40},
        {"webp", fixtures::encodeWebP(picture), quadrants, 40},
        {"png", fixtures::encodeWithQt(picture, "png"), quadrants, 2},
    };
    for (const auto& fixture : fixtures::pngOfEveryColourType(size)) {
        if (fixture.name == "palette 1-bit") {
            samples.append({"png " + fixture.name, fixture.bytes, fixture.quadrants, 2});
        }
    }
    ASSERT_EQ(samples.size(), 4);
    struct Read {
        int mebibytesFree;
        QSize fitting;
        QSize pixels;
    };
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.name.toStdString());
        ASSERT_FALSE(sample.data.isEmpty());
        for (const Read& read : {Read{12, QSize(), size}, Read{4, QSize(), size / 2}, Read{4, QSize(100, 100), QSize()}}) {
            SCOPED_TRACE(read.mebibytesFree);
            const LimitedMemory memory(read.mebibytesFree);
            const Platform::Image image = Platform::blockingWait(decodedImage(sample.data, read.fitting));
            if (read.pixels.isValid()) {
                EXPECT_EQ(image.pixelSize(), read.pixels);
            } else {
                EXPECT_LE(image.pixelSize().width(), size.width() / 2);
                EXPECT_GE(image.pixelSize().width(), 100);
            }
            EXPECT_EQ(image.size(), QSizeF(size));
            EXPECT_EQ(fixtures::quadrantMismatch(image.image(), sample.quadrants, sample.tolerance).toStdString(), "");
        }
    }
    // A picture its decoder reads whole is refused from its header: a BMP cut after its
    // header, which could not be decoded, gives the memory error and not the decoding one.
    const LimitedMemory memory(4);
    const QByteArray bmp = fixtures::encodeWithQt(picture, "bmp");
    EXPECT_THROW(decode(bmp), Fundrel::ImageMemoryError);
    EXPECT_THROW(decode(bmp.left(200)), Fundrel::ImageMemoryError);
    EXPECT_THROW(decode(fixtures::encodeWithQt(picture, "tiff")), Fundrel::ImageMemoryError);
    // As is a PNG too large at 1/64 of its sides, and a header alone that fits so is read so.
    EXPECT_THROW(decode(fixtures::pngClaimingSize(80000, 80000)), Fundrel::ImageMemoryError);
    EXPECT_EQ(decodingErrorOf([] { decode(fixtures::pngClaimingSize(12000, 12000)); }), Case::invalidData);
}

TEST(DecodedImage, AnImageInMemoryIsPreparedWithItsScaleKept) {
    const Platform::Image source(fixtures::testPattern(QSize(20, 10)).convertToFormat(QImage::Format_RGB888), 2);
    const Platform::Image decoded = Platform::blockingWait(decodedImage(source));
    EXPECT_EQ(decoded.scale(), 2);
    EXPECT_EQ(decoded.image().format(), QImage::Format_RGB32);
    EXPECT_EQ(decodingErrorOf([] { Platform::blockingWait(decodedImage(Platform::Image())); }),
              Case::unableToDecode);
}

TEST(WebPData, TheContentTestLooksAtRiffAndWebpOnly) {
    const QByteArray twelve = QByteArray("RIFF") + QByteArray::fromHex("01020304") + "WEBP";
    EXPECT_TRUE(isWebPData(twelve));
    EXPECT_FALSE(isWebPData(twelve.left(11)));
    EXPECT_FALSE(isWebPData(QByteArray("RIFX") + QByteArray::fromHex("01020304") + "WEBP"));
    const QByteArray jpeg = decodeWebPData(fixtures::encodeWebP(fixtures::testPattern(QSize(8, 8))));
    EXPECT_TRUE(jpeg.startsWith("\xff\xd8"));
    EXPECT_THROW(decodeWebPData(twelve), UIImageDecodingError);
}
