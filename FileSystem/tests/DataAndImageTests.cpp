/*
 * Runs whole-file data reads and writes, and image loading and saving, against real files in a
 * temporary folder that each test gets for itself. Data tests look at the disk and also at the
 * recording coordinator, which shows how many writes were coordinated and with which options.
 * Image tests save or plant a file and then load it through imageWithContentsOfFile, imageAtPath
 * or the awaited image function. Those loaders agree on missing, undecodable and oversized files
 * but differ on a path that exists and cannot be read.
 */
#include "FailingFileManager.h"
#include "FileSystemTestSupport.h"

#include <FileSystem/DataAtPath.h>
#include <FileSystem/ImageFiles.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/ProcessInfo.h>

#include <Fundrel/URLResources.h>

#include <QImage>
#include <QTemporaryDir>

using namespace CoreFileSystem;
using namespace CoreFileSystem::Testing;

class DataAtPathTest : public FileSystemTest {};

TEST_F(DataAtPathTest, ReadsAndWritesWholeFiles)
{
    EXPECT_TRUE(write(QByteArray(), file("empty"), false));
    EXPECT_TRUE(exists("empty"));
    EXPECT_EQ(read("empty"), "");

    write(QByteArray("bytes"), file("a"), NSDataWritingOptions{});
    EXPECT_EQ(dataWithContentsOf(file("a")), "bytes");
    // Comparing the whole vector pins the count as well as the value: one coordinated write for
    // this path, with raw options 8.
    EXPECT_EQ(coordinator->writeOptionsFor(at("a")), std::vector<quint64>{8});
}

TEST_F(DataAtPathTest, MissingFileIsThePlatformsNotFoundError)
{
    const auto error = thrownError([&] { dataWithContentsOf(file("missing")); });
    EXPECT_EQ(error.domain(), Platform::NSCocoaErrorDomain);
    EXPECT_EQ(error.code(), Platform::NSFileReadNoSuchFileError);
}

TEST_F(DataAtPathTest, IntermediateFoldersOnlyWhenAsked)
{
    // This overload reports the missing parent by returning false. The refused call has to come
    // first, because the next one creates new/dir and would let it succeed.
    EXPECT_FALSE(write(QByteArray("x"), file("new/dir/f"), true, false));
    EXPECT_TRUE(write(QByteArray("x"), file("new/dir/f"), true, true));
    EXPECT_EQ(read("new/dir/f"), "x");
}

TEST_F(DataAtPathTest, AFailedWriteKeepsTheOldFileAndLeavesNoTemporary)
{
    makeFile("f", "old");
    // The file already exists, so withoutOverwriting makes the write fail and the old bytes must
    // survive.
    EXPECT_THROW(write(QByteArray("new"), file("f"), NSDataWritingOptions::withoutOverwriting), Platform::NSErrorException);
    EXPECT_EQ(read("f"), "old");
    // Hidden entries are listed too, so a leftover temporary with a leading dot would show up
    // beside "f".
    EXPECT_EQ(QDir(root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"f"});
}

TEST_F(DataAtPathTest, FlagsAreWrittenOnlyWhenTheyChange)
{
    makeFile("a");
    file("a").setHidden(false);
    // makeFile writes through QFile and bypasses the coordinator, so an empty record means that
    // setting a flag to the value it already has wrote nothing.
    EXPECT_TRUE(coordinator->calls().empty());
    file("a").setExcludedFromBackup(true);
    // Reading the flag back tells whether the file system stored it. If it did not, the counts
    // below would prove nothing, so the test is skipped.
    if (!file("a").isExcludedFromBackup())
        GTEST_SKIP() << "the temporary folder's file system has no user attributes";
    EXPECT_EQ(coordinator->writeOptionsFor(at("a")), std::vector<quint64>{16});
    file("a").setExcludedFromBackup(true);
    // Still one write after the second identical call, which found the flag already set.
    EXPECT_EQ(coordinator->writeOptionsFor(at("a")).size(), 1u);
}

class ImageFilesTest : public FileSystemTest {
protected:
    static Platform::Image sample()
    {
        // Width and height differ, so a size check on the loaded image also catches swapped
        // dimensions.
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::red);
        return Platform::Image(image);
    }
};

TEST_F(ImageFilesTest, JPEGWriteMakesTheFolderAndReadsBack)
{
    write(sample(), file("thumbs/a/cover.jpg"));
    const auto image = imageWithContentsOfFile(file("thumbs/a/cover.jpg"));
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->pixelSize(), QSize(4, 3));
    // FF D8 is the marker that opens a JPEG stream; the file's name alone would not prove the
    // format.
    EXPECT_TRUE(read("thumbs/a/cover.jpg").startsWith("\xFF\xD8"));
}

TEST_F(ImageFilesTest, UnencodableImageCreatesNothing)
{
    try {
        write(Platform::Image(), file("thumbs/x.jpg"));
        FAIL();
    } catch (const UIImageDiskWriteError& error) {
        EXPECT_EQ(error.value(), UIImageDiskWriteError::Case::invalidImageData);
        EXPECT_EQ(error.toNSError().domain(), "CoreFileSystem.UIImageDiskWriteError");
        EXPECT_EQ(error.toNSError().code(), 1);
    }
    // Not even the parent folder may be left behind when the image has no data to encode.
    EXPECT_FALSE(exists("thumbs"));
}

TEST_F(ImageFilesTest, RefusedWriteNamesTheTarget)
{
    makeFolder("thumbs/x.jpg"); // A folder where the file should go.
    try {
        write(sample(), file("thumbs/x.jpg"));
        FAIL();
    } catch (const UIImageDiskWriteError& error) {
        EXPECT_EQ(error.value(), UIImageDiskWriteError::Case::unableToWriteThumbnailToDisk);
        EXPECT_EQ(error.path(), at("thumbs/x.jpg"));
        EXPECT_EQ(error.toNSError().code(), 0);
    }
}

TEST_F(ImageFilesTest, MissingOrUndecodableFilesGiveNoImage)
{
    makeFile("text.jpg", "not an image");
    for (const char* name : {"missing.jpg", "text.jpg"}) {
        EXPECT_FALSE(imageWithContentsOfFile(file(name)).has_value()) << name;
        EXPECT_FALSE(imageAtPath(file(name)).has_value()) << name;
        // The awaited form gives an empty result here as well; an exception would surface from
        // blockingWait and fail the test.
        EXPECT_FALSE(Platform::blockingWait(image(file(name))).has_value()) << name;
    }
}

// The header's size is guarded against the memory left before anything is decoded.
TEST_F(ImageFilesTest, ImagesThatDoNotFitInTheMemoryLeftGiveNoImage)
{
    QImage picture(100, 100, QImage::Format_RGB32); // 40,000 bytes decoded
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(at("page.png")));
    // The two values lie one below and one above 60,000, which is one and a half times the 40,000
    // decoded bytes. With 59,999 all three loaders must give nothing, with 60,001 all three must
    // give the image.
    for (const quint64 available : {quint64(59999), quint64(60001)}) {
        QTemporaryDir system;
        QDir(system.path()).mkpath(QStringLiteral("proc"));
        QFile meminfo(system.filePath(QStringLiteral("proc/meminfo")));
        ASSERT_TRUE(meminfo.open(QIODevice::WriteOnly));
        meminfo.write("MemAvailable: " + QByteArray::number(available) + "\n");
        // Closing flushes the buffered text, so the loaders below find the complete line in the
        // file.
        meminfo.close();
        // Declared after the temporary folder and therefore destroyed before it, so the override
        // does not outlive the folder it points to.
        Platform::ProcessInfo::FileSystemRootOverride memory(system.path());
        const bool fits = available > 60000;
        EXPECT_EQ(imageWithContentsOfFile(file("page.png")).has_value(), fits) << available;
        EXPECT_EQ(imageAtPath(file("page.png")).has_value(), fits) << available;
        EXPECT_EQ(Platform::blockingWait(image(file("page.png"))).has_value(), fits) << available;
    }
}

TEST_F(ImageFilesTest, PNGWriteReplacesAndReadsBackAsynchronously)
{
    // The old content is no PNG, so a successful load below proves that it was replaced.
    makeFile("p/a.png", "old");
    Platform::blockingWait(writePNG(sample(), file("p/a.png")));
    const auto back = Platform::blockingWait(image(file("p/a.png")));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->pixelSize(), QSize(4, 3));
    EXPECT_THROW(Platform::blockingWait(writePNG(Platform::Image(), file("p/b.png"))), UIImageDiskWriteError);
}

TEST_F(ImageFilesTest, UnreadableFileThrowsOnlyInTheAsynchronousForm)
{
    makeFolder("dir.png"); // Exists, but cannot be read as a file.
    // Going to the parent and appending a file name gives a path of the file kind for something
    // that is a folder on disk. The awaited form throws for it, while imageAtPath below returns
    // nothing.
    EXPECT_THROW(Platform::blockingWait(image(folder("dir.png").deletingLastPathComponent().appendingFile("dir.png"))),
                 Platform::NSErrorException);
    EXPECT_FALSE(imageAtPath(file("dir.png")).has_value());
}
