/*
 * Exercises the inner steps of image decoding with hand-made sources in place of whole files. Fake
 * sources hand out chosen frames, while a recording source wraps a real one and notes each read,
 * so the tests can tell what was decoded and not just what came out. Covered are the fallback from
 * preparing to redrawing, the handling of missing or failing frames, the memory guard that runs
 * before decoding, and the stack depth of long animations.
 */
#include "ImageDecodingSteps.h"
#include "support/LimitedMemory.h"

#include <ComicPageExtraction/UIImageDecodingError.h>

#include <Fundrel/ImageMemoryError.h>
#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Testing/ImageFixtures.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

using namespace ComicPageExtraction;
using Case = UIImageDecodingError::Case;
namespace fixtures = Platform::Testing;

namespace {

// Stands in for the preparing step and always fails, which forces the redraw path.
std::optional<Platform::Image> cannotPrepare(const Platform::Image&) {
    return std::nullopt;
}

// The type held by an exception pointer is reachable only by rethrowing it. The pointer must not
// be null, since rethrowing a null one is undefined; an error of another type counts as
// `unexpected`.
Case caseOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const UIImageDecodingError& decoding) {
        return decoding.errorCase();
    } catch (...) {
    }
    return Case::unexpected;
}

// Frames as given; a null image is a frame without bitmap, `throwing` a frame that fails.
class FakeSource final : public Platform::ImageSource {
public:
    explicit FakeSource(QList<std::optional<Platform::ImageFrame>> frames) : m_frames(std::move(frames)) {}
    // Fixed at 4 × 4 whatever the frames really measure, which lets a test declare less than it
    // delivers.
    QSize size() const override { return QSize(4, 4); }
    int frameCount() const override { return int(m_frames.size()); }
    QByteArray format() const override { return "gif"; }
    // `value` gives an empty optional for an index out of range, the same as a frame without
    // bitmap.
    std::optional<Platform::ImageFrame> frame(int index) override { return m_frames.value(index); }

private:
    QList<std::optional<Platform::ImageFrame>> m_frames;
};

// A real source that notes every frame read (by `frame` or `reducedFrame`) and how deep the
// stack was then.
class RecordingSource final : public Platform::ImageSource {
public:
    explicit RecordingSource(const QByteArray& data) : m_source(Platform::ImageSource::create(data)) {}
    QSize size() const override { return m_source->size(); }
    int frameCount() const override { return m_source->frameCount(); }
    QByteArray format() const override { return m_source->format(); }
    std::optional<Platform::ImageFrame> frame(int index) override {
        // Noted before the read, so a read that fails is counted too.
        note(index);
        return m_source->frame(index);
    }
    std::optional<Platform::ImageFrame> reducedFrame(QSize fittingSize) override {
        // A reduced read takes no index and is recorded as frame 0.
        note(0);
        return m_source->reducedFrame(fittingSize);
    }

    // Both lists grow together, one entry per read, in reading order.
    QList<int> framesRead;
    QList<std::uintptr_t> stackAddresses;

private:
    void note(int index) {
        framesRead.append(index);
        // Kept as an integer so that addresses from different calls can be compared and
        // subtracted.
        stackAddresses.append(reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)));
    }

    std::unique_ptr<Platform::ImageSource> m_source;
};

} // namespace

TEST(ImageDecodingSteps, AnImageThatCannotBePreparedIsRedrawnOpaqueAtScaleOne) {
    // Starts with an alpha channel and scale 3, so the checks below fail if the redraw keeps
    // either.
    const Platform::Image translucent(fixtures::testPattern(QSize(6, 4), Qt::red, true), 3);
    const Platform::Image redrawn =
        Platform::blockingWait(detail::decodedImage(translucent, cannotPrepare));
    EXPECT_EQ(redrawn.scale(), 1.0);
    EXPECT_EQ(redrawn.pixelSize(), QSize(6, 4));
    EXPECT_FALSE(redrawn.image().hasAlphaChannel());
    EXPECT_EQ(redrawn.image().pixelColor(0, 0), QColor(Qt::red));
}

TEST(ImageDecodingSteps, WhenBothWaysFailBothErrorsAreCarriedTheRedrawLast) {
    try {
        // A null image has nothing to redraw, so the second way fails after the first.
        Platform::blockingWait(detail::decodedImage(Platform::Image(), cannotPrepare));
        FAIL() << "no error";
    } catch (const UIImageDecodingError& error) {
        EXPECT_EQ(error.errorCase(), Case::unableToDecode);
        // ASSERT stops here on a wrong count, before the list is indexed.
        ASSERT_EQ(error.errors().size(), 2);
        EXPECT_EQ(caseOf(error.errors()[0]), Case::unableToPrepareForDisplay);
        EXPECT_EQ(caseOf(error.errors()[1]), Case::unableToGetCGImage);
    }
}

TEST(ImageDecodingSteps, AnimationFramesWithoutBitmapAreSkippedWithTheirDelays) {
    const QImage frame = fixtures::testPattern(QSize(4, 4));
    // The middle frame is missing, so two remain and the duration is 0.1 + 0.2 = 0.3.
    const auto source = std::make_shared<FakeSource>(QList<std::optional<Platform::ImageFrame>>{
        Platform::ImageFrame{frame, 0.1}, std::nullopt, Platform::ImageFrame{frame, 0.2}});
    const Platform::Image animation = Platform::blockingWait(detail::decodedAnimation(source));
    EXPECT_EQ(animation.frames().size(), 2);
    EXPECT_NEAR(animation.duration(), 0.3, 1e-9);
}

TEST(ImageDecodingSteps, AnAnimationTooLargeAsAWholeIsRefusedBeforeAFrameIsDecoded) {
    // 4 × 4 frames: a hundred million of them claim more than the decoders' limit.
    class ManyFrames final : public Platform::ImageSource {
    public:
        QSize size() const override { return QSize(4, 4); }
        int frameCount() const override { return 100000000; }
        QByteArray format() const override { return "gif"; }
        std::optional<Platform::ImageFrame> frame(int) override {
            ++decoded;
            return std::nullopt;
        }
        int decoded = 0;
    };
    const auto source = std::make_shared<ManyFrames>();
    // Accepts any exception type; the point is the counter below, which shows that no frame was
    // requested.
    EXPECT_ANY_THROW(Platform::blockingWait(detail::decodedAnimation(source)));
    EXPECT_EQ(source->decoded, 0);
}

TEST(ImageDecodingSteps, AnAnimationWithAFailingFrameOrNoFrameFails) {
    const QImage frame = fixtures::testPattern(QSize(4, 4));
    // A frame whose pixels are missing cannot be decoded either way.
    QImage broken(4, 4, QImage::Format_Invalid);
    // The second entry is present but holds a null image, unlike an empty optional. It fails the
    // whole animation instead of being skipped.
    const auto failing = std::make_shared<FakeSource>(QList<std::optional<Platform::ImageFrame>>{
        Platform::ImageFrame{frame, 0.1}, Platform::ImageFrame{broken, 0.1}});
    EXPECT_THROW(Platform::blockingWait(detail::decodedAnimation(failing)), UIImageDecodingError);
    // Skipping every frame leaves nothing to show, which is an error and not an empty animation.
    const auto empty = std::make_shared<FakeSource>(QList<std::optional<Platform::ImageFrame>>{std::nullopt, std::nullopt});
    try {
        Platform::blockingWait(detail::decodedAnimation(empty));
        FAIL() << "no error";
    } catch (const UIImageDecodingError& error) {
        EXPECT_EQ(error.errorCase(), Case::unableToDecodeAnimatedImage);
    }
}

TEST(ImageDecodingSteps, AnAnimationOfThousandsOfFramesIsWalkedAtOneStackDepth) {
    // A stack one level deeper at every frame overflows near 3,000 frames under
    // AddressSanitizer, and sooner or later in any build.
    constexpr int frameCount = 3000;
    const auto source = std::make_shared<RecordingSource>(
        fixtures::animatedGIFOfOnePixelChanges(QSize(8, 8), frameCount, Qt::red, Qt::blue, 2));
    const Platform::Image animation = Platform::blockingWait(detail::decodedAnimation(source));
    ASSERT_EQ(animation.frames().size(), frameCount);
    // Pixel (0, 0) changes from frame to frame while (1, 1) stays red, so the second frame must
    // come out as a full picture and not as the changed pixel alone.
    EXPECT_EQ(animation.frames()[0].image.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(animation.frames()[1].image.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(animation.frames()[1].image.pixelColor(1, 1), QColor(Qt::red));
    // Shows that each frame was read once, and keeps `begin() + 1` below within the list.
    ASSERT_EQ(source->stackAddresses.size(), frameCount);
    // From the second frame on (the first may be read before a hop to another thread).
    const auto [lowest, highest] = std::minmax_element(source->stackAddresses.begin() + 1, source->stackAddresses.end());
    // One extra level of even 16 bytes per frame would spread the 2,999 addresses over about
    // 48,000 bytes, far above the 4,096 allowed for ordinary variation.
    EXPECT_LT(*highest - *lowest, 4096u) << "the stack grew by " << (*highest - *lowest) << " bytes";
}

TEST(ImageDecodingSteps, AStillPictureReadsTheFirstFrameAlone) {
    constexpr int frameCount = 500;
    const QByteArray gif = fixtures::animatedGIFOfOnePixelChanges(QSize(16, 16), frameCount, Qt::red, Qt::blue, 2);
    struct Sample {
        const char* name;
        DecodedFrames frames;
        QSize fittingSize;
        qsizetype framesRead;
    };
    // The same 500-frame GIF costs 500 reads as an animation and a single one as a still, with or
    // without a fitting size.
    for (const Sample& sample : {Sample{"every frame", DecodedFrames::all, QSize(), frameCount},
                                 Sample{"the still picture", DecodedFrames::first, QSize(), 1},
                                 Sample{"the still picture drawn small", DecodedFrames::first, QSize(4, 4), 1}}) {
        SCOPED_TRACE(sample.name);
        const auto source = std::make_shared<RecordingSource>(gif);
        const Platform::Image image =
            Platform::blockingWait(detail::decodedSourceImage(source, sample.fittingSize, sample.frames));
        EXPECT_EQ(source->framesRead.size(), sample.framesRead);
        EXPECT_EQ(image.isAnimated(), sample.frames == DecodedFrames::all);
        EXPECT_EQ(image.image().pixelColor(0, 0), QColor(Qt::red));
    }
}

TEST(ImageDecodingSteps, AnAnimationIsGuardedOnAllItsFramesAsTheyAre) {
    {
        // 3,000 frames of 64 × 64: 16 KiB each, 47 MiB together.
        const LimitedMemory memory(32);
        const auto source = std::make_shared<RecordingSource>(
            fixtures::animatedGIFOfOnePixelChanges(QSize(64, 64), 3000, Qt::red, Qt::blue, 2));
        EXPECT_THROW(Platform::blockingWait(detail::decodedAnimation(source)), Fundrel::ImageMemoryError);
        // The refusal has to come from the header's size and frame count alone, before any read.
        EXPECT_TRUE(source->framesRead.isEmpty());
        // An animated image in memory holds every frame, and preparing it copies each.
        const QList<Platform::ImageFrame> frames(3000, Platform::ImageFrame{fixtures::testPattern(QSize(64, 64)), 0.02});
        EXPECT_THROW(Platform::blockingWait(
                         detail::decodedImage(Platform::Image::animated(frames), detail::preparedForDisplay)),
                     Fundrel::ImageMemoryError);
    }
    // Frames larger than the size the header declares (and the guard counted) are refused.
    const QImage large = fixtures::testPattern(QSize(64, 64));
    // The source declares 4 × 4, or 64 bytes a frame at four bytes a pixel, but delivers 64 × 64,
    // or 16 KiB. The guard passes on the declared size, so the mismatch has to be caught when the
    // frames arrive.
    const auto forged = std::make_shared<FakeSource>(
        QList<std::optional<Platform::ImageFrame>>{Platform::ImageFrame{large, 0.1}, Platform::ImageFrame{large, 0.1}});
    try {
        Platform::blockingWait(detail::decodedAnimation(forged));
        FAIL() << "no error";
    } catch (const UIImageDecodingError& error) {
        EXPECT_EQ(error.errorCase(), Case::unableToDecodeAnimatedImage);
    }
}
