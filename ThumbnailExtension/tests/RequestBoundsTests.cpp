/*
 * Checks what a thumbnail request may cost and leave behind: no trace in the temporary folder, no
 * wait on a special file, no endless walk through a page tree, no extraction of an entry declared
 * far too large. The tests build inputs in a QTemporaryDir, hand the path to thumbnailOf and read
 * the outcome, which holds either a picture or an NSError. The temporary folder is shared state:
 * listings from before and after a request are compared, so nothing else may write there
 * meanwhile.
 */
#include "CoverFixtures.h"
#include "TestArchives.h"
#include "TestPDF.h"

#include <ArchiveEngines/ArchiveLibraryError.h>
#include <ComicPageGeneration/ComicPageImageGeneratorFactory.h>
#include <ComicPageGeneration/ComicPageLoadError.h>
#include <Platform/Concurrency/BlockingWait.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using namespace VisperoTesting;
using FilePacking::Testing::TestEntry;

namespace {

// Every item under the temporary folder, with its size for files.
QStringList temporaryFolderContents() {
    QStringList items;
    // Hidden and System bring in dot files, FIFOs and broken links, which a plain listing would
    // leave out and so miss as leftovers.
    QDirIterator walk(QDir::tempPath(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        walk.next();
        const QFileInfo info = walk.fileInfo();
        // The size makes a file that grew or shrank under the same name show up as a difference; a
        // folder is listed by its path alone.
        items.append(info.filePath() + (info.isFile() ? QStringLiteral(" %1").arg(info.size()) : QString()));
    }
    // The iterator promises no order, so two listings of the same folder compare equal only once
    // sorted.
    items.sort();
    return items;
}

// ADD_FAILURE records the failure without ending the test, so a loop over several inputs goes on
// to the next one with a default error.
Platform::NSError expectError(const Platform::ThumbnailHost::Outcome& outcome) {
    if (!std::holds_alternative<Platform::NSError>(outcome)) {
        ADD_FAILURE() << "a picture instead of an error";
        return {};
    }
    return std::get<Platform::NSError>(outcome);
}

QByteArray pdfOf(const QList<QByteArray>& objects) {
    return ComicPageGeneration::Testing::pdfOfObjects(objects);
}

// Sets the unpacked size that both headers of the archive's only entry declare.
QByteArray declaringSize(QByteArray zip, quint32 size) {
    // The ASSERT inside needs a function that returns void, which this lambda is. It leaves only
    // the lambda: after a missing signature the test is marked failed and declaringSize still
    // returns the bytes.
    const auto patch = [&zip, size](const QByteArray& signature, qsizetype fieldOffset) {
        const qsizetype at = zip.indexOf(signature);
        ASSERT_GE(at, 0);
        // ZIP stores numbers with the low byte first: 0x80000000 is written as 00 00 00 80.
        for (int i = 0; i < 4; ++i) {
            zip[at + fieldOffset + i] = char((size >> (8 * i)) & 0xff);
        }
    };
    // The unpacked size sits 22 bytes into the local header and 24 bytes into the central
    // directory's. Both are set so that a reader finds the same size whichever header it trusts.
    patch(QByteArray("PK\x03\x04", 4), 22);
    patch(QByteArray("PK\x01\x02", 4), 24);
    return zip;
}

// A file that cannot be opened gives empty bytes, in which declaringSize then finds no signature
// and fails the test.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(ThumbnailProvider, LeavesTheTemporaryFolderAsItFoundIt) {
    QTemporaryDir folder;
    const QList<TestEntry> pages = {{QStringLiteral("1.jpg"), solidPage(Qt::red)}, {QStringLiteral("2.jpg"), solidPage(Qt::blue)}};
    const QString cbz = folder.filePath(QStringLiteral("comic.cbz"));
    FilePacking::Testing::writeZip(cbz, pages);
    const QString cb7 = folder.filePath(QStringLiteral("comic.cb7"));
    FilePacking::Testing::write7z(cb7, pages);
    const QString cbr = folder.filePath(QStringLiteral("comic.cbr"));
    FilePacking::Testing::writeRar4(cbr, pages);
    const QString disguised = folder.filePath(QStringLiteral("zip.cbr"));
    FilePacking::Testing::writeZip(disguised, pages);
    const QString pdf = folder.filePath(QStringLiteral("book.pdf"));
    writeFile(pdf, ComicPageGeneration::Testing::makePDF({{QRectF(0, 0, 100, 150), std::nullopt, 0}}));
    const QString image = folder.filePath(QStringLiteral("cover.png"));
    writeFile(image, solidPage(Qt::red, QSize(20, 30), "png"));
    const QString damaged = folder.filePath(QStringLiteral("damaged.cbz"));
    // Begins with the signature of a ZIP local header but has no valid header or directory after
    // it, so the request fails partway instead of at the file name.
    writeFile(damaged, QByteArray("PK\x03\x04 this archive ends here"));

    for (const QString& path : {cbz, cb7, cbr, disguised, pdf, image, damaged}) {
        SCOPED_TRACE(qPrintable(path));
        // Taken anew for each path. The test's own folder and its inputs may lie under the
        // temporary folder too; they are then in both listings and cancel out.
        const QStringList before = temporaryFolderContents();
        // The outcome is ignored on purpose: the damaged archive must leave the folder as clean as
        // the ones that draw.
        thumbnailOf(path, QSizeF(64, 64));
        EXPECT_EQ(temporaryFolderContents(), before);
    }

    // Another request's folder in the shared container: both stay.
    const QString other = QDir::tempPath() + QStringLiteral("/ComicPageImageGenerator/OTHER");
    ASSERT_TRUE(QDir().mkpath(other));
    writeFile(other + QStringLiteral("/1.jpg"), solidPage(Qt::red));
    const QStringList before = temporaryFolderContents();
    EXPECT_TRUE(std::holds_alternative<QImage>(thumbnailOf(cbz, QSizeF(64, 64))));
    EXPECT_EQ(temporaryFolderContents(), before);
    // Removes the planted folder with its container, so that later tests do not find it in the
    // temporary folder.
    EXPECT_TRUE(QDir(QDir::tempPath() + QStringLiteral("/ComicPageImageGenerator")).removeRecursively());
}

TEST(ThumbnailProvider, RefusesWhatIsNotARegularFileWithoutOpeningIt) {
    QTemporaryDir folder;
    // Opening a FIFO waits for a writer that never comes; /dev/zero never ends.
    const QString fifo = folder.filePath(QStringLiteral("pipe.cbz"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString endless = folder.filePath(QStringLiteral("zero.png"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), endless));

    // Both names carry extensions of supported formats, so the refusal has to come from the check
    // of the file's type. A host that opened either one would hang here instead of failing an
    // expectation.
    for (const QString& path : {fifo, endless}) {
        SCOPED_TRACE(qPrintable(path));
        const Platform::NSError error = expectError(thumbnailOf(path));
        EXPECT_EQ(error.domain(), QStringLiteral("ComicPageGeneration.ComicPageLoadError"));
        EXPECT_EQ(error.code(), 2); // unableToReadFromDisk
    }
}

TEST(ThumbnailProvider, AFolderThatIsNoBookFailsInTheFormats) {
    // Folders pass the file check (an unpacked book is one); any other folder is no comic.
    QTemporaryDir folder;
    const QString folderNamedLikeAComic = folder.filePath(QStringLiteral("folder.cbz"));
    // The inner folder keeps the outer one from being empty while still giving it no page.
    ASSERT_TRUE(QDir().mkpath(folderNamedLikeAComic + QStringLiteral("/inner")));
    const Platform::NSError error = expectError(thumbnailOf(folderNamedLikeAComic));
    EXPECT_FALSE(error.domain().isEmpty());
}

TEST(ThumbnailProvider, RefusesAPDFWhosePageTreeLoops) {
    QTemporaryDir folder;
    const QByteArray page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>";
    // Objects are numbered by their place in the list, from 1: "2 0 R" is the second string. In
    // self.pdf node 2 lists itself; in mutual.pdf node 2 leads to 3 and 3 back to 2; in late.pdf
    // page 4 comes first and node 3 then lists itself.
    const QList<std::pair<const char*, QList<QByteArray>>> cases = {
        {"self.pdf", {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [2 0 R 3 0 R] /Count 2 >>", page}},
        {"mutual.pdf",
         {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
          "<< /Type /Pages /Kids [2 0 R 4 0 R] /Parent 2 0 R /Count 1 >>", page}},
        // The loop below the first page: found although the cover itself is reachable.
        {"late.pdf",
         {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [4 0 R 3 0 R] /Count 2 >>",
          "<< /Type /Pages /Kids [3 0 R] /Parent 2 0 R /Count 1 >>", page}},
    };
    for (const auto& [name, objects] : cases) {
        SCOPED_TRACE(name);
        const QString path = folder.filePath(QString::fromLatin1(name));
        writeFile(path, pdfOf(objects));
        EXPECT_FALSE(expectError(thumbnailOf(path)).domain().isEmpty());
    }
    // The same tree without the loop draws.
    const QString sound = folder.filePath(QStringLiteral("sound.pdf"));
    // Uses the same page object, so the errors above come from the loops and not from the page or
    // the way the file is built.
    writeFile(sound, pdfOf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", page}));
    EXPECT_TRUE(std::holds_alternative<QImage>(thumbnailOf(sound)));
}

TEST(ThumbnailProvider, RefusesAnEntryTooLargeToBeAPageBeforeExtractingIt) {
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("source.zip"));
    FilePacking::Testing::writeZip(source, {{QStringLiteral("1.jpg"), solidPage(Qt::red)}}, false);
    const QString bomb = folder.filePath(QStringLiteral("bomb.cbz"));
    // The entry really holds one small page; only its declared size is large, so a refusal has to
    // rest on the header.
    writeFile(bomb, declaringSize(readFile(source), 0x80000000u)); // 2 GiB declared

    const QStringList before = temporaryFolderContents();
    const Platform::NSError error = expectError(thumbnailOf(bomb));
    EXPECT_EQ(error.domain(), QStringLiteral("ComicPageGeneration.ComicPageLoadError"));
    EXPECT_EQ(error.code(), 3); // unableToExtract
    EXPECT_EQ(temporaryFolderContents(), before);

    // The cause, as the model reads the chain of errors.
    const Platform::NSError chain = Platform::blockingWait([](QString path) -> Platform::Async<Platform::NSError> {
        auto generator = co_await ComicPageGeneration::ComicPageImageGeneratorFactory::pageImageGenerator(
            CoreFileSystem::Path::fromFilePath(path));
        // Stands outside the try: a failure to read the archive's metadata must not pass for the
        // refusal of the cover.
        co_await generator->prepareMetadata();
        try {
            co_await generator->loadComicCover(true);
        } catch (const ComicPageGeneration::ComicPageLoadError& failure) {
            co_return failure.nsError();
        }
        // Reached only when the cover loads, which the two expectations on the chain are there to
        // catch.
        co_return Platform::NSError();
    }(bomb));
    // Compares the end of the domain, since the innermost cause stands last in it.
    EXPECT_TRUE(chain.domain().endsWith(QStringLiteral("FilePacking.ArchiveLibraryError"))) << qPrintable(chain.domain());
    EXPECT_EQ(chain.code(), qint64(FilePacking::ArchiveLibraryError::Kind::tooLarge));
    // removeRecursively also returns true for a folder that does not exist, so this holds whether
    // or not the generator made it.
    ASSERT_TRUE(QDir(QDir::tempPath() + QStringLiteral("/ComicPageImageGenerator")).removeRecursively());
}
