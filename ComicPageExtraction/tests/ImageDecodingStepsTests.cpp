#include "ImageDecodingSteps.h"

#include <ComicPageExtraction/UIImageDecodingError.h>

#include <Fundrel/ImageMemoryError.h>
#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Testing/ImageFixtures.h>

#include <gtest/gtest.h>

using namespace ComicPageExtraction;
using Case = UIImageDecodingError::Case;
namespace fixtures = Platform::Testing;

namespace {

std::optional<Platform::Image> cannotPrepare(const Platform::Image&) {
    return std::nullopt;
}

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
    QSize size() const override { return QSize(4, 4); }
    int frameCount() const override { return int(m_frames.size()); }
    QByteArray format() const override { return "gif"; }
    std::optional<Platform::ImageFrame> frame(int index) override { return m_frames.value(index); }

private:
    QList<std::optional<Platform::ImageFrame>> m_frames;
};

} // namespace

TEST(ImageDecodingSteps, AnImageThatCannotBePreparedIsRedrawnOpaqueAtScaleOne) {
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
        Platform::blockingWait(detail::decodedImage(Platform::Image(), cannotPrepare));
        FAIL() << "no error";
    } catch (const UIImageDecodingError& error) {
        EXPECT_EQ(error.errorCase(), Case::unableToDecode);
        ASSERT_EQ(error.errors().size(), 2);
        EXPECT_EQ(caseOf(error.errors()[0]), Case::unableToPrepareForDisplay);
        EXPECT_EQ(caseOf(error.errors()[1]), Case::unableToGetCGImage);
    }
}

TEST(ImageDecodingSteps, AnimationFramesWithoutBitmapAreSkippedWithTheirDelays) {
    const QImage frame = fixtures::testPattern(QSize(4, 4));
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
    EXPECT_ANY_THROW(Platform::blockingWait(detail::decodedAnimation(source)));
    EXPECT_EQ(source->decoded, 0);
}

TEST(ImageDecodingSteps, AnAnimationWithAFailingFrameOrNoFrameFails) {
    const QImage frame = fixtures::testPattern(QSize(4, 4));
    // A frame whose pixels are missing cannot be decoded either way.
    QImage broken(4, 4, QImage::Format_Invalid);
    const auto failing = std::make_shared<FakeSource>(QList<std::optional<Platform::ImageFrame>>{
        Platform::ImageFrame{frame, 0.1}, Platform::ImageFrame{broken, 0.1}});
    EXPECT_THROW(Platform::blockingWait(detail::decodedAnimation(failing)), UIImageDecodingError);
    const auto empty = std::make_shared<FakeSource>(QList<std::optional<Platform::ImageFrame>>{std::nullopt, std::nullopt});
    try {
        Platform::blockingWait(detail::decodedAnimation(empty));
        FAIL() << "no error";
    } catch (const UIImageDecodingError& error) {
        EXPECT_EQ(error.errorCase(), Case::unableToDecodeAnimatedImage);
    }
}
