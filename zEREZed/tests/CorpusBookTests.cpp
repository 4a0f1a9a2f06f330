/*
 * Runs the parser over real EPUB files and compares the results with pinned values. Each book is
 * read through a ZIP decompressor: loadMetadata fills in title, spine, cover and contents, and
 * readBook then puts the package document on disk under the book's folder. Two further tests check
 * media overlays over repeated openings and the page direction of a right-to-left book.
 */
#include "TestBooks.h"

#include "QtPrinters.h"

#include <zEREZed/Parser.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Testing/TestPaths.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zEREZed::ePUB;

namespace {

struct Expected {
    const char* file;
    const char* title;
    int spine;
    const char* coverHref; // "" when the book names no cover
    // Entries at the outermost level; flatEntries also counts nested ones, so the two are equal
    // where nothing is nested, as in "moby-dick-mo" with 141 and 141.
    int topLevelEntries;
    int flatEntries;
};

// What each real book gives, pinned.
const Expected corpus[] = {
    {"childrens-literature", "Children's Literature", 3, "images/cover.png", 1, 18},
    {"cole-voyage-of-life", "Thomas Cole - The Voyage of Life", 10, "images/portrait.jpg", 6, 7},
    {"epub30-spec", "EPUB 3.0 Specification", 11, "img/epub_logo_color.jpg", 11, 45},
    {"georgia-cfi", "Georgia", 2, "images/cover.png", 1, 10},
    // Its NCX writes prefixed names ("ncx:navMap"), read by their local names.
    {"haruko-jpeg", "ハルコさんの彼氏", 13, "", 1, 1},
    {"internallinks", "IDに漢字などを使用したサンプル", 7, "cover.png", 6, 18},
    {"moby-dick-mo", "Moby-Dick", 144, "images/9780316000000.jpg", 141, 141},
    {"page-blanche", "Page Blanche", 10, "Image/cover.jpg", 2, 2},
    {"regime-anticancer-arabic", "Le Vrai Régime anti-cancer", 3, "Image/cover.jpg", 3, 3},
    {"svg-in-spine", "SVG in Spine", 6, "Images/cover.svg", 3, 3},
    // Its navigation document is listed with the properties "nav scripted".
    {"trees", "Trees", 3, "cover.jpg", 2, 2},
    {"wasteland", "The Waste Land", 1, "wasteland-cover.jpg", 6, 6},
};

} // namespace

TEST(CorpusBooks, EveryBookParsesToItsPinnedTitleSpineCoverAndContents) {
    QTemporaryDir dir;
    for (const Expected& expected : corpus) {
        SCOPED_TRACE(expected.file);
        auto decompressor = std::make_shared<zEREZed::testbooks::ZipDecompressor>(
            Platform::Testing::corpusPath(QStringLiteral("epub/%1.epub").arg(QString::fromUtf8(expected.file))));
        // The temporary folder is shared, so each book gets a subfolder named after its file and
        // cannot meet another book's files.
        const auto parser = Parser::make(decompressor, dir.filePath(QString::fromUtf8(expected.file)));
        Platform::blockingWait(parser->loadMetadata());
        const BookPtr book = parser->book();
        EXPECT_EQ(book->title().value_or(QString()), QString::fromUtf8(expected.title));
        EXPECT_EQ(book->numberOfSpineReferences(), expected.spine);
        // A book without a cover compares as an empty string, which matches the "" pinned for
        // "haruko-jpeg".
        EXPECT_EQ(book->coverImage ? *book->coverImage->href : QString(), QString::fromUtf8(expected.coverHref));
        EXPECT_EQ(book->tableOfContents.size(), expected.topLevelEntries);
        EXPECT_EQ(book->flatTableOfContents.size(), expected.flatEntries);
        if (book->coverImage) {
            // Asked for before readBook, so loading the metadata has to be enough to get the
            // picture.
            EXPECT_FALSE(Platform::blockingWait(parser->getCoverImage()).isNull());
        }
        Platform::blockingWait(parser->readBook());
        EXPECT_TRUE(QFile::exists(parser->bookBasePath() + u'/' + *book->opfResource->href));
    }
}

TEST(CorpusBooks, MediaOverlaysAreReadOnTheFirstOpeningAndTheNext) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("moby"));
    auto decompressor = std::make_shared<zEREZed::testbooks::ZipDecompressor>(
        Platform::Testing::corpusPath(QStringLiteral("epub/moby-dick-mo.epub")));
    // The parser is new in each round but the folder stays, so the second opening meets what the
    // first left there.
    for (int opening = 1; opening <= 2; ++opening) {
        const auto parser = Parser::make(decompressor, folder);
        const BookPtr book = Platform::blockingWait(parser->readBook());
        EXPECT_EQ(book->smils->smils.size(), 2) << opening;
        const auto smil = book->smilFileForResource(book->spineResource(6));
        // ASSERT, not EXPECT, because the next lines dereference the result.
        ASSERT_TRUE(smil) << opening;
        const auto par = SmilFile::findParallelElement(smil->data, std::nullopt);
        ASSERT_TRUE(par) << opening;
        EXPECT_EQ(par->name, "par");
    }
}

TEST(CorpusBooks, RightToLeftBookKeepsItsPageProgression) {
    auto decompressor = std::make_shared<zEREZed::testbooks::ZipDecompressor>(
        Platform::Testing::corpusPath(QStringLiteral("epub/regime-anticancer-arabic.epub")));
    // Only loadMetadata runs here, with a folder the test never creates, so direction and language
    // must come from the metadata step alone.
    const auto parser = Parser::make(decompressor, QStringLiteral("/nonexistent/regime"));
    Platform::blockingWait(parser->loadMetadata());
    EXPECT_EQ(parser->book()->spine.pageProgressionDirection, QStringLiteral("rtl"));
    EXPECT_EQ(parser->book()->metadata.language, QStringLiteral("ar"));
}
