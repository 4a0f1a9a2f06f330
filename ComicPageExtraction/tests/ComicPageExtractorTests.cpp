/*
 * Checks the page extractor against an archive held in memory, so that listing, ordering,
 * extraction and errors can be tested without an archive engine. The fake counts its listings and
 * extractions, which is how the tests tell a reused result from repeated work, and it can be told
 * to throw. Each test builds a fixture with its own temporary folder and calls prepareMetadata()
 * before it asks for pages.
 */
#include <ComicPageExtraction/ComicPageError.h>
#include <ComicPageExtraction/ComicPageExtractor.h>
#include "FakeFileInfo.h"

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/LogCapture.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

using namespace ComicPageExtraction;
using CoreFileSystem::Path;

namespace {

// An error foreign to the extractor; its type, module and code are found again in the wrapped
// error's domain and code.
class EngineFailure : public Platform::Error {
public:
    QString typeName() const override { return QStringLiteral("EngineFailure"); }
    QString moduleName() const override { return QStringLiteral("Tests"); }
    qint64 errorCode() const override { return 42; }
};

// An archive in memory: lists the given names (archive indexes counting down, to show they
// do not decide the order) and writes an entry's name into its file, or throws.
class FakeExtractor final : public CompressedFileExtractor {
public:
    explicit FakeExtractor(const QStringList& names) {
        for (const QString& name : names) {
            // The first name gets index 100, the second 99 and so on, because the size is read
            // before the entry is added.
            m_entries << std::make_shared<FakeFileInfo>(name, std::uint64_t(100 - m_entries.size()));
        }
    }

    CompressedFileFormat format() const override { return CompressedFileFormat::zip; }
    const Path& path() const override { return m_path; }
    const QList<FilePacking::AnyFileInfo>& contentInfo() const override {
        ++listings;
        return m_entries;
    }
    Platform::Async<void> extract(Path) override { co_return; }
    Platform::Async<Path> extractFileWithFileInfo(FilePacking::AnyFileInfo fileInfo, Path destination) override {
        // Counted before the failure check, so failed attempts count too.
        ++extractions;
        if (failure) {
            std::rethrow_exception(failure);
        }
        const Path written = destination.appendingFile(fileInfo->archivePath());
        // An entry such as "Chapter 1/02.jpg" needs its folder first, as QFile does not create it.
        QDir().mkpath(written.deletingLastPathComponent().absolutePath());
        QFile file(written.absolutePath());
        file.open(QIODevice::WriteOnly);
        file.write(fileInfo->archivePath().toUtf8());
        co_return written;
    }

    // Mutable because contentInfo() is const.
    mutable std::atomic<int> listings{0};
    std::atomic<int> extractions{0};
    // Null lets extraction succeed; once set, it is thrown by each extraction until replaced.
    std::exception_ptr failure;

private:
    Path m_path = Path::fromFilePath(QStringLiteral("/comics/fake.cbz"));
    QList<FilePacking::AnyFileInfo> m_entries;
};

struct Fixture {
    explicit Fixture(const QStringList& names)
        : archive(std::make_shared<FakeExtractor>(names))
        , extractor(archive, Path::fromFolderPath(folder.filePath(QStringLiteral("pages")))) {}

    QStringList pageNames() const {
        QStringList names;
        for (const Page& page : extractor.pages()) {
            // Strips the extraction folder and the slash after it: with the folder "/tmp/x/pages"
            // (12 characters), mid(13) turns "/tmp/x/pages/Comic/Page 1.JPG" into "Comic/Page
            // 1.JPG".
            names << page.imagePath.absolutePath().mid(extractor.extractionPath().absolutePath().size() + 1);
        }
        return names;
    }

    // The order of these members matters: the extractor is built from the folder and the archive,
    // so it comes last. Destruction runs the other way, so the extractor is gone before the folder
    // is deleted.
    QTemporaryDir folder;
    std::shared_ptr<FakeExtractor> archive;
    ComicPageExtractor extractor;
};

// Extracts the page and returns the error it throws. Only ComicPageError is caught, so another
// type escapes and fails the test.
ComicPageError comicPageErrorOf(Fixture& fixture, const Page& page) {
    try {
        Platform::blockingWait(fixture.extractor.extractPage(page));
    } catch (const ComicPageError& error) {
        return error;
    }
    ADD_FAILURE() << "no ComicPageError";
    // Only gives the function a value to return after the failure is recorded.
    return ComicPageError::unableToExtract({});
}

} // namespace

TEST(ComicPageExtractor, PagesAreListedOnceInPageOrderWithTheCoverFirst) {
    // Of these eight entries three are pages: the folders, the XML file, the macOS and hidden
    // entries and the path that climbs out with ".." are left out.
    Fixture fixture({"Comic/", "Comic/Page 10.jpg", "Comic/Page 2.jpg", "Comic/ComicInfo.xml",
                     "__MACOSX/Comic/._Page 1.jpg", "Comic/.DS_Store", "Comic/Page 1.JPG", "../escape.jpg"});
    EXPECT_EQ(fixture.extractor.numberOfPages(), 0);
    Platform::blockingWait(fixture.extractor.prepareMetadata());
    EXPECT_EQ(fixture.pageNames(), QStringList({"Comic/Page 1.JPG", "Comic/Page 2.jpg", "Comic/Page 10.jpg"}));
    ASSERT_EQ(fixture.extractor.numberOfPages(), 3);
    const Page cover = *fixture.extractor.pageAtIndex(0);
    EXPECT_EQ(cover.index, 0);
    EXPECT_EQ(cover.fileName, "Page 1.JPG");
    // Lower case and zero-padded numbers make plain text order put page 2 before page 10.
    EXPECT_EQ(cover.sortableName, "comic/page 000000000000001.jpg");
    // "Page 1.JPG" is the seventh name, so its index is 100 - 6 = 94: the page keeps its own
    // archive entry after sorting.
    EXPECT_EQ(cover.fileInfo->index(), 94u);
    EXPECT_EQ(fixture.extractor.pageAtIndex(2)->index, 2);
    EXPECT_FALSE(fixture.extractor.pageAtIndex(3));
    EXPECT_FALSE(fixture.extractor.pageAtIndex(-1));

    // A second call must reuse the pages found, so the archive is still listed once.
    Platform::blockingWait(fixture.extractor.prepareMetadata());
    EXPECT_EQ(fixture.archive->listings, 1);
}

TEST(ComicPageExtractor, AnArchiveWithoutPagesIsListedAgainNextTime) {
    Fixture fixture({"notes.txt", "folder/"});
    Platform::blockingWait(fixture.extractor.prepareMetadata());
    EXPECT_EQ(fixture.extractor.numberOfPages(), 0);
    EXPECT_FALSE(fixture.extractor.pageAtIndex(0));
    // An empty result does not count as prepared, so this call reads the archive again.
    Platform::blockingWait(fixture.extractor.prepareMetadata());
    EXPECT_EQ(fixture.archive->listings, 2);
}

TEST(ComicPageExtractor, CancellingTheWaitDoesNotStopTheListing) {
    Fixture fixture({"1.jpg", "2.jpg", "3.jpg"});
    auto* extractor = &fixture.extractor;
    const auto waiting = Platform::Task<void>::detached([extractor]() -> Platform::Async<void> {
        co_await extractor->prepareMetadata();
    });
    // Cancelled at once, whether or not the listing has begun; all three pages must be there after
    // the wait in either case. That wait also keeps the fixture alive for the task's raw pointer.
    waiting.cancel();
    Platform::blockingWait(waiting);
    EXPECT_EQ(fixture.extractor.numberOfPages(), 3);
}

TEST(ComicPageExtractor, APageIsExtractedOnceAndThenFoundOnDisk) {
    Fixture fixture({"Chapter 1/01.jpg", "Chapter 1/02.jpg"});
    Platform::blockingWait(fixture.extractor.prepareMetadata());
    const Page page = *fixture.extractor.pageAtIndex(1);
    // Starts capturing before the extraction, as its messages are checked below.
    const Platform::LogCapture log(Platform::LogCapture::DebugLevel::Enabled);

    const Path extracted = Platform::blockingWait(fixture.extractor.extractPage(page));
    EXPECT_EQ(extracted, page.imagePath);
    EXPECT_TRUE(QFile::exists(extracted.absolutePath()));
    const QStringList messages = log.messages("ComicPageExtraction.ComicPageExtractor");
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0], "Extraction started 02.jpg");
    EXPECT_TRUE(messages[1].startsWith("Extracted /Chapter 1/02.jpg in ")) << messages[1].toStdString();

    // The file now exists, so the same path comes back with no new extraction and no new log
    // message.
    EXPECT_EQ(Platform::blockingWait(fixture.extractor.extractPage(page)), page.imagePath);
    EXPECT_EQ(fixture.archive->extractions, 1);
    EXPECT_EQ(log.messages("ComicPageExtraction.ComicPageExtractor").size(), 2);
}

TEST(ComicPageExtractor, EngineFailuresArriveAsUnableToExtractAndPageErrorsUnchanged) {
    Fixture fixture({"01.jpg"});
    Platform::blockingWait(fixture.extractor.prepareMetadata());
    const Page page = *fixture.extractor.pageAtIndex(0);

    fixture.archive->failure = std::make_exception_ptr(EngineFailure());
    const ComicPageError wrapped = comicPageErrorOf(fixture, page);
    EXPECT_EQ(wrapped.errorCase(), ComicPageError::Case::unableToExtract);
    // The domain chains the case name, the bridging marker, and the module and type of
    // EngineFailure; the code is the inner error's 42.
    EXPECT_EQ(wrapped.nsError().domain().toStdString(), "ComicPageError.unableToExtract.__SwiftNativeNSError.Tests.EngineFailure");
    EXPECT_EQ(wrapped.nsError().code(), 42);

    // The failed attempt wrote no file, so the page goes to the archive again and meets the new
    // error.
    fixture.archive->failure = std::make_exception_ptr(ComicPageError::invalidFileFormat("/comics/fake.cbz"));
    EXPECT_EQ(comicPageErrorOf(fixture, page).errorCase(), ComicPageError::Case::invalidFileFormat);
}
