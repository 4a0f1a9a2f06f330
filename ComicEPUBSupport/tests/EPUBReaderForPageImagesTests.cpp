/*
 * Opens generated books, packed and as folders, through makeEPUBReader and checks the chosen
 * decompressor, the reader's configuration and the errors for input that is no book. Further tests
 * pin down how a book is told from a ZIP of pictures and a text book from a comic, and that
 * Japanese file names survive reading and unpacking. A freshly opened reader has an empty spine,
 * so tests that need spine or contents load the metadata or the whole book first.
 */
#include "TestArchives.h"
#include "TestBooks.h"
#include "TestEPUB.h"

#include <ComicEPUBSupport/EPUBReaderForPageImages.h>
#include <ComicEPUBSupport/ModuleBundle.h>
#include <ComicEPUBSupport/ePUBFileDecompressor.h>
#include <ComicEPUBSupport/ePUBFolderWrapper.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <zEREZed/ReaderError.h>
#include <Platform/Testing/TestPaths.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace ComicEPUBSupport;
using CoreFileSystem::Path;
using Testing::item;

namespace {

// Folders are passed as file URLs too, so what lies on disk decides between archive and folder.
// Without an extraction path the reader's customUnzipPath stays unset.
std::shared_ptr<zEREZed::EPUBReader> open(const QString& path, std::optional<Path> extraction = std::nullopt) {
    return Platform::blockingWait(makeEPUBReader(Path::fromFileURL(QUrl::fromLocalFile(path)), extraction));
}

// Two pages in the spine and a navigation document that is listed in the manifest only. That is
// why the tests count two spine references for three documents.
Testing::TestBook pagesBook() {
    Testing::TestBook book;
    book.manifest = {item(QStringLiteral("p1"), QStringLiteral("p1.xhtml"), QStringLiteral("application/xhtml+xml")),
                     item(QStringLiteral("p2"), QStringLiteral("p2.xhtml"), QStringLiteral("application/xhtml+xml")),
                     item(QStringLiteral("nav"), QStringLiteral("nav.xhtml"), QStringLiteral("application/xhtml+xml"),
                          QStringLiteral("nav"))};
    book.spine = {QStringLiteral("p1"), QStringLiteral("p2")};
    book.files = {{QStringLiteral("OEBPS/p1.xhtml"), Testing::textPage(QStringLiteral("one"))},
                  {QStringLiteral("OEBPS/p2.xhtml"), Testing::textPage(QStringLiteral("two"))},
                  {QStringLiteral("OEBPS/nav.xhtml"), Testing::navigationDocument({QStringLiteral("p1.xhtml")})}};
    return book;
}

} // namespace

TEST(EPUBReaderForPageImages, OpensFilesAndFoldersWithThePageConfiguration) {
    QTemporaryDir folder;
    // The ending is not that of an EPUB on purpose: the engine is chosen by what the file
    // contains.
    const QString file = folder.filePath(QStringLiteral("named.cbz"));
    const QString unpacked = folder.filePath(QStringLiteral("unpacked"));
    Testing::writeEPUB(file, pagesBook());
    Testing::writeBookFolder(unpacked, pagesBook());
    // Only the path is made here, not the folder, so that its absence after opening proves that
    // nothing was unpacked.
    const Path extraction = Path::fromFolderPath(folder.filePath(QStringLiteral("extraction")));

    const auto zipped = open(file, extraction);
    EXPECT_TRUE(std::dynamic_pointer_cast<ePUBFileDecompressor>(zipped->parser()->decompressor()));
    EXPECT_EQ(zipped->parser()->customUnzipPath(), extraction.absolutePath());
    const auto folderBook = open(unpacked);
    EXPECT_TRUE(std::dynamic_pointer_cast<ePUBFolderWrapper>(folderBook->parser()->decompressor()));
    EXPECT_EQ(folderBook->parser()->customUnzipPath(), std::nullopt);
    // Nothing but the listing is read, and nothing is unpacked.
    EXPECT_EQ(zipped->book()->numberOfSpineReferences(), 0);
    EXPECT_FALSE(QFileInfo::exists(extraction.absolutePath()));

    // The configuration must not depend on how the book is stored, so both readers go through the
    // same checks.
    for (const auto& reader : {zipped, folderBook}) {
        const auto& configuration = *reader->configuration();
        EXPECT_EQ(configuration.identifier, std::nullopt);
        EXPECT_FALSE(configuration.webViewCanBeInspectable());
        EXPECT_EQ(configuration.asyncRenderingTimeoutInterval, 2.0);
        EXPECT_EQ(configuration.asyncRenderingRetries, 2);
        EXPECT_EQ(configuration.onLoadFadeInAnimationDuration, 0.0);
        EXPECT_EQ(configuration.scrollDirection, zEREZed::ScrollDirection::horizontal);
        EXPECT_FALSE(configuration.canChangeScrollDirection);
        EXPECT_EQ(configuration.cssFilePaths,
                  QStringList{*moduleBundle().pathForResource(QStringLiteral("KaviroEpubStyle"), QStringLiteral("css"))});
        EXPECT_EQ(configuration.jsFilePaths,
                  QStringList{*moduleBundle().pathForResource(QStringLiteral("KaviroEpubScripts"), QStringLiteral("js"))});
        // The comparisons above only show that the paths agree with the bundle; these checks show
        // that there are files behind them.
        EXPECT_TRUE(QFile::exists(configuration.cssFilePaths.value(0)));
        EXPECT_TRUE(QFile::exists(configuration.jsFilePaths.value(0)));
        // Opening left the spine empty; loading the metadata fills it with p1 and p2.
        Platform::blockingWait(reader->loadMetadata());
        EXPECT_EQ(reader->book()->numberOfSpineReferences(), 2);
    }
}

TEST(EPUBReaderForPageImages, FailsWithTheDecompressorsErrorForWhatIsNoBook) {
    QTemporaryDir folder;
    QFile text(folder.filePath(QStringLiteral("book.epub")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("plain text");
    text.close();
    // Both ZIP engines refuse plain text, and the error of ePUBFileDecompressor::make reaches the
    // caller with its own type.
    EXPECT_THROW(open(text.fileName()), ePUBFileDecompressor::Error);
    // An empty folder lists nothing: the EPUB module refuses it.
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("empty"))));
    // The folder wrapper accepts any local directory, an empty one included, so the error has a
    // different type from the one above.
    EXPECT_THROW(open(folder.filePath(QStringLiteral("empty"))), zEREZed::ReaderError);
}

TEST(EPUBReaderForPageImages, TellsBooksFromZIPsOfPictures) {
    QTemporaryDir folder;
    struct Case {
        const char* name;
        QList<FilePacking::Testing::TestEntry> entries;
        bool isBook;
    };
    // A container.xml is enough whatever it holds, here just an x. A mimetype entry counts by its
    // text: application/epub+zip with a line break after it passes, application/zip does not.
    const QList<Case> cases = {
        {"container.zip", {{QStringLiteral("META-INF/container.xml"), "x"}}, true},
        {"mimetype.zip", {{QStringLiteral("mimetype"), "application/epub+zip\n"}}, true},
        {"other-mimetype.zip", {{QStringLiteral("mimetype"), "application/zip"}}, false},
        {"pictures.zip", {{QStringLiteral("1.jpg"), "x"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.filePath(QString::fromLatin1(c.name));
        FilePacking::Testing::writeZip(path, c.entries);
        // All four archives open without an error, even the one with a single picture. Whether
        // there is a book inside is left to holdsEPUBBook.
        EXPECT_EQ(Platform::blockingWait(holdsEPUBBook(open(path)->parser()->decompressor())), c.isBook);
    }
}

TEST(EPUBReaderForPageImages, TellsTextBooksFromComicsByTheirContents) {
    const QString xhtml = QStringLiteral("application/xhtml+xml");
    struct Case {
        const char* name;
        QStringList spine;
        QStringList contents; // hrefs of the navigation document; none: no navigation document
        bool text;
    };
    // Text is expected where the contents name every document of the spine. The links p1.xhtml#a
    // and p1.xhtml#b stand for one document and so cover a spine of one. A comic whose contents
    // name one of its three pages does not qualify, nor does a spine of two with no contents.
    const QList<Case> cases = {
        {"each document once", {"p1", "p2", "nav"}, {"p1.xhtml", "p2.xhtml", "nav.xhtml"}, true},
        {"fragments of one document", {"p1"}, {"p1.xhtml#a", "p1.xhtml#b"}, true},
        {"comic naming its first page", {"p1", "p2", "p3"}, {"p1.xhtml"}, false},
        {"spine without contents", {"p1", "p2"}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        Testing::TestBook book;
        book.manifest = {item(QStringLiteral("nav"), QStringLiteral("nav.xhtml"), xhtml, QStringLiteral("nav"))};
        // All three pages are in the manifest and the archive in each case, so the cases differ
        // only in spine and contents.
        for (const QString& id : {QStringLiteral("p1"), QStringLiteral("p2"), QStringLiteral("p3")}) {
            book.manifest.append(item(id, id + QStringLiteral(".xhtml"), xhtml));
            book.files.insert(QStringLiteral("OEBPS/") + id + QStringLiteral(".xhtml"), Testing::textPage(id));
        }
        // Without contents the manifest still names nav.xhtml, but the file is not in the archive;
        // loading the metadata has to succeed all the same.
        if (!c.contents.isEmpty()) {
            book.files.insert(QStringLiteral("OEBPS/nav.xhtml"), Testing::navigationDocument(c.contents));
        }
        book.spine = c.spine;
        Testing::writeEPUB(folder.filePath(QStringLiteral("b.epub")), book);
        const auto reader = open(folder.filePath(QStringLiteral("b.epub")));
        EXPECT_TRUE(possiblyATextEPUB(*reader)); // nothing loaded yet: both sets empty
        // The answer before this call says nothing about the book: the comic cases turn from true
        // to false once spine and contents are loaded.
        Platform::blockingWait(reader->loadMetadata());
        EXPECT_EQ(possiblyATextEPUB(*reader), c.text);
    }
}

TEST(EPUBReaderForPageImages, OpensEveryCorpusBook) {
    const QDir corpus(Platform::Testing::corpusPath(QStringLiteral("epub")));
    const QStringList books = corpus.entryList({QStringLiteral("*.epub")});
    // entryList is also empty for a directory that does not exist, so a machine without the corpus
    // skips the test instead of failing it.
    if (books.isEmpty()) {
        GTEST_SKIP() << "corpus missing";
    }
    for (const QString& name : books) {
        SCOPED_TRACE(qPrintable(name));
        const auto reader = open(corpus.filePath(name));
        Platform::blockingWait(reader->loadMetadata());
        // At least one spine reference is asked for, since a book that opens but yields no pages
        // would otherwise go unnoticed.
        EXPECT_GT(reader->book()->numberOfSpineReferences(), 0);
    }
}

// The archive engines name an entry whose name is not marked UTF-8 from its bytes, as UTF-8:
// a book with Japanese file names, packed either way, opens with its whole contents (its
// NCX's; its navigation document's when the NCX lists nothing), each entry on its chapter and
// heading, read from the archive and again from the unpacked book.
TEST(EPUBReaderForPageImages, ABookWithJapaneseFileNamesHasItsContentsWhetherItsNamesAreMarkedUTF8OrNot) {
    using zEREZed::testbooks::JapaneseNcx;
    // Two kinds of NCX, names marked or not, and two openings each make eight readings, all
    // compared with the contents expected for their NCX.
    for (const JapaneseNcx ncx : {JapaneseNcx::chaptersAndHeadings, JapaneseNcx::nothing}) {
        const QList<zEREZed::testbooks::JapaneseNamesEntry> expected = zEREZed::testbooks::japaneseNamesContents(ncx);
        for (const bool utf8Flag : {false, true}) {
            // A new folder for each way of packing, so the first opening finds no unpacked book
            // from an earlier round.
            QTemporaryDir folder;
            const QString file = folder.filePath(QStringLiteral("kusamakura.epub"));
            zEREZed::testbooks::writeEpub(file, zEREZed::testbooks::japaneseNamesBook(ncx).files(), utf8Flag);
            const Path extraction = Path::fromFolderPath(folder.filePath(QStringLiteral("extraction")));
            // Both openings share one extraction folder: the first fills it, and the second, with
            // a new reader, finds the book there.
            for (int opening = 1; opening <= 2; ++opening) {
                SCOPED_TRACE(std::string(ncx == JapaneseNcx::nothing ? "empty NCX, " : "") +
                             (utf8Flag ? "UTF-8 names, opening " : "unmarked names, opening ") + std::to_string(opening));
                const auto reader = open(file, extraction);
                const zEREZed::ePUB::BookPtr book = Platform::blockingWait(reader->readEpub());
                // Stops the test on a different length, since the loop below uses one index for
                // both lists.
                ASSERT_EQ(book->flatTableOfContents.size(), expected.size());
                for (qsizetype index = 0; index < expected.size(); ++index) {
                    const auto& entry = book->flatTableOfContents[index];
                    EXPECT_EQ(entry->title, expected[index].label);
                    // Expected pages count from 1 and the spine from 0, so page 1 is compared with
                    // spine resource 0. Comparing the resource also catches an entry that has the
                    // right title but leads to another chapter.
                    EXPECT_EQ(entry->resource, book->spineResource(expected[index].page - 1)) << index;
                    // An entry that points to a whole chapter may have no fragment; value_or lets
                    // it be compared with the plain string expected.
                    EXPECT_EQ(entry->fragmentID.value_or(QString()), expected[index].fragment);
                }
                // The name must also be right on disk: the last expected file has to exist under
                // its Japanese path in the extraction folder, not just in the table of contents.
                EXPECT_TRUE(QFile::exists(extraction.absolutePath() + u'/' + expected.back().file));
            }
        }
    }
}
