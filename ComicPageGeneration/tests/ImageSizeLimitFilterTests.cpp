#include <ComicPageGeneration/ImageSizeLimitFilter.h>

#include <Platform/Concurrency/BlockingWait.h>

#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using ComicPageGeneration::ImageSizeLimitFilter;

namespace {
constexpr quint64 eightGiB = quint64(8) << 30;
} // namespace

TEST(ImageSizeLimitFilter, ShrinksOnlyBeyondTheShareOfPhysicalMemory) {
    // 8000 × 6000 pixels is a ratio of about 0.0224: unchanged.
    EXPECT_FALSE(ImageSizeLimitFilter::shrinkFactor(8000.0 * 6000 * 4, eightGiB).has_value());
    // Exactly the share passes; only a larger ratio shrinks.
    EXPECT_FALSE(ImageSizeLimitFilter::shrinkFactor(0.025 * 4000, 4000).has_value());
    // 12000 × 9000 pixels shrinks to 5966 × 4474.
    const auto factor = ImageSizeLimitFilter::shrinkFactor(12000.0 * 9000 * 4, eightGiB);
    ASSERT_TRUE(factor.has_value());
    EXPECT_EQ(std::ceil(12000 * *factor), 5966);
    EXPECT_EQ(std::ceil(9000 * *factor), 4474);
    // Without a memory figure nothing is shrunk (the factor would be 0).
    EXPECT_FALSE(ImageSizeLimitFilter::shrinkFactor(1e12, 0).has_value());
}

TEST(ImageSizeLimitFilter, RewritesTheShrunkImageOverItsFileAsJPEG) {
    QTemporaryDir folder;
    const QString filePath = folder.filePath(QStringLiteral("page.png"));
    QImage pixels(100, 80, QImage::Format_RGB32);
    pixels.fill(Qt::darkGreen);
    ASSERT_TRUE(pixels.save(filePath, "PNG"));
    const Platform::Image image(pixels);
    // 32,000 bytes against 320,000 bytes of memory: ratio 0.1, each side times 0.25.
    ImageSizeLimitFilter::PhysicalMemoryOverride memory(320000);

    const Platform::Image unwritten = Platform::blockingWait(ImageSizeLimitFilter::limitImageMemory(image, std::nullopt));
    EXPECT_EQ(unwritten.pixelSize(), QSize(25, 20));
    EXPECT_EQ(QImageReader(filePath).format(), QByteArray("png"));

    const Platform::Image written = Platform::blockingWait(
        ImageSizeLimitFilter::limitImageMemory(image, CoreFileSystem::Path::fromFilePath(filePath)));
    EXPECT_EQ(written.pixelSize(), QSize(25, 20));
    QImageReader reader(filePath);
    reader.setDecideFormatFromContent(true);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    EXPECT_EQ(reader.size(), QSize(25, 20));

    // A second pass finds it within the share.
    const Platform::Image again = Platform::blockingWait(ImageSizeLimitFilter::limitImageMemory(written, std::nullopt));
    EXPECT_EQ(again.image().cacheKey(), written.image().cacheKey());
}
