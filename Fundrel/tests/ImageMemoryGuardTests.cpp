/*
 * These tests check the guard that compares an image's estimated bitmap size with the memory the
 * system reports. A helper points the process information at a temporary root with a made-up
 * proc/meminfo, so the limits can be tested to the byte. The throwing check and its boolean
 * counterparts are run against the same figures. Three situations are kept apart: a known amount,
 * a known zero and no figure at all.
 */
#include <Fundrel/ImageMemoryGuard.h>

#include <Platform/ProcessInfo.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Fundrel;

namespace {

// Makes the process report `available` bytes (no figure at all when nullopt).
class ReportedMemory {
public:
    // The override is installed before the file exists, so the figure must be read after
    // construction. The QFile is local and is flushed and closed when the constructor returns,
    // which makes the text complete by then.
    explicit ReportedMemory(std::optional<quint64> available) : m_override(m_root.path())
    {
        // Without a figure the root stays empty, so there is no meminfo to read.
        if (!available)
            return;
        // QFile does not create missing directories, so the write below would fail without this.
        QDir(m_root.path()).mkpath(QStringLiteral("proc"));
        QFile meminfo(m_root.filePath(QStringLiteral("proc/meminfo")));
        if (meminfo.open(QIODevice::WriteOnly))
            meminfo.write("MemTotal: 99999999999\nMemAvailable: " + QByteArray::number(*available) + "\n");
    }

private:
    // Must stay declared before the override, which is built from its path. Members are destroyed
    // in reverse order, so the override also ends before the folder is removed.
    QTemporaryDir m_root;
    Platform::ProcessInfo::FileSystemRootOverride m_override;
};

} // namespace

// The estimate is width * scale times height * scale times 4: 2000 * 2000 * 4 = 16000000. A
// quarter of a pixel counts as a whole one, hence 4 bytes. Zero and negative sides cost nothing,
// while NaN and results beyond 64 bits, such as 4e20, become the largest quint64 so that they can
// never look small.
TEST(ImageMemoryGuard, EstimatesFourBytesPerPixelRoundedUp)
{
    EXPECT_EQ(estimatedImageSize(QSizeF(1000, 1000), 2), 16000000u);
    EXPECT_EQ(estimatedImageSize(QSizeF(0.5, 0.5), 1), 4u);
    EXPECT_EQ(estimatedImageSize(QSizeF(0, 0), 1), 0u);
    EXPECT_EQ(estimatedImageSize(QSizeF(-10, 10), 1), 0u);
    EXPECT_EQ(estimatedImageSize(QSizeF(std::nan(""), 10), 1), std::numeric_limits<quint64>::max());
    EXPECT_EQ(estimatedImageSize(QSizeF(1e10, 1e10), 1), std::numeric_limits<quint64>::max());
    // The bitmap already holds its 20 x 10 real pixels, so the scale of 2 must not be multiplied
    // in again: 20 * 10 * 4 = 800.
    EXPECT_EQ(estimatedSizeInBytes(Platform::Image(QImage(20, 10, QImage::Format_ARGB32), 2)), 800u);
}

// The limit is strict: 1.5 * 16000000 = 24000000 bytes must be exceeded, so one byte more passes
// and the exact amount is refused. The blocks end one override before the next begins.
TEST(ImageMemoryGuard, PassesOnlyWhenMemoryExceedsOneAndAHalfEstimates)
{
    {
        ReportedMemory memory(24000001);
        EXPECT_NO_THROW(checkImageFitsInMemory(QSizeF(1000, 1000), 2));
        EXPECT_TRUE(imageFitsInMemory(QSizeF(1000, 1000), 2));
    }
    {
        ReportedMemory memory(24000000);
        try {
            checkImageFitsInMemory(QSizeF(1000, 1000), 2);
            FAIL() << "the image fitted";
        } catch (const ImageMemoryError& error) {
            EXPECT_EQ(error.estimatedSize(), 16000000u);
            EXPECT_EQ(error.freeMemory(), 24000000u);
            EXPECT_EQ(error.toNSError().domain(), QStringLiteral("Fundrel.ImageMemoryError"));
            EXPECT_EQ(error.toNSError().code(), 0);
        }
        EXPECT_FALSE(imageFitsInMemory(QSizeF(1000, 1000), 2));
        // 2000 x 2000 pixels give the same 16000000 bytes as the point size above.
        EXPECT_FALSE(fitsInMemory(Platform::Image(QImage(2000, 2000, QImage::Format_ARGB32), 2)));
        EXPECT_TRUE(imageFitsInMemory(QSizeF(0, 0), 1));
    }
}

// A known 0 is "none left", unlike "no figure": every image is refused.
TEST(ImageMemoryGuard, NoMemoryLeftRefusesEveryImage)
{
    ReportedMemory memory(0);
    // Confirms that the zero arrives as a known value; if it were read as "no figure", the checks
    // below would test a different case.
    ASSERT_EQ(Platform::ProcessInfo::availableMemory(), 0u);
    try {
        checkImageFitsInMemory(QSizeF(100, 100), 1);
        FAIL() << "the image fitted";
    } catch (const ImageMemoryError& error) {
        EXPECT_EQ(error.estimatedSize(), 40000u);
        EXPECT_EQ(error.freeMemory(), 0u);
    }
    EXPECT_FALSE(fitsInMemory(Platform::Image(QImage(4000, 3000, QImage::Format_ARGB32))));
}

// With no figure there is nothing to compare with, so even (3e6)^2 * 4 = 3.6e13 bytes pass. Sizes
// whose estimate is saturated or not finite are still refused.
TEST(ImageMemoryGuard, WithoutAFigureOnlyImpossibleImagesFail)
{
    ReportedMemory memory(std::nullopt);
    ASSERT_EQ(Platform::ProcessInfo::availableMemory(), std::nullopt);
    EXPECT_TRUE(imageFitsInMemory(QSizeF(1e6, 1e6), 3));
    EXPECT_FALSE(imageFitsInMemory(QSizeF(1e10, 1e10), 1));
    EXPECT_FALSE(imageFitsInMemory(QSizeF(std::nan(""), 1), 1));
    EXPECT_THROW(checkImageFitsInMemory(QSizeF(std::numeric_limits<double>::infinity(), 1), 1), ImageMemoryError);
}
