/*
 * Runs the parser over small books put together in memory or in a zip archive and checks what it
 * makes of them. A test fills a BookFiles, open() puts its files behind a decompressor and makes a
 * parser for it, and load() reads the metadata and hands back the book. That reading goes from the
 * container to the package document and on to the contents and media overlays, while readBook
 * unpacks the files into the book's folder. The decompressor counts its calls, so the tests can
 * tell a file that was read again from one that was remembered. A folder that already holds an
 * unpacked book changes where the files come from, and several tests open the same folder twice
 * for that reason.
 */
#include "ExtractionFolder.h"
#include "TestBooks.h"

#include "QtPrinters.h"

#include <zEREZed/EPUBResource.h>
#include <zEREZed/Parser.h>
#include <zEREZed/ReaderError.h>
#include <zEREZed/XMLDocument.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/ImageSource.h>
#include <Platform/Testing/ImageFixtures.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using namespace zEREZed;
using namespace zEREZed::ePUB;
using zEREZed::testbooks::BookFiles;
using zEREZed::testbooks::MemoryDecompressor;

namespace {

// A package that names no contents document ends in opfIsMissingTOC, so tests about other things
// add this item. They often do so without writing the file it names, since a contents document
// that cannot be read does not stop the book from opening.
const QString ncxItem = QStringLiteral("<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>");

// The decompressor is kept beside the parser so that a test can read its counters (dataFileCalls,
// extractCalls) or set failExtraction after the parser has been made.
struct Opened {
    std::shared_ptr<MemoryDecompressor> decompressor;
    std::shared_ptr<Parser> parser;
};

// Without an unzip path the parser chooses the folder itself, from the path of the book. The
// default path names no real file: the content comes from the map.
Opened open(const QMap<QString, QByteArray>& files, std::optional<QString> unzipPath = std::nullopt,
            const QString& path = QStringLiteral("/x/Story.epub")) {
    auto decompressor = std::make_shared<MemoryDecompressor>(path, files);
    return {decompressor, Parser::make(decompressor, std::move(unzipPath))};
}

// An error thrown while loading comes out of blockingWait, so the book is returned only after a
// successful load. Tests that want what a failed load left behind ask the parser for its book, or
// load once more.
BookPtr load(const Opened& opened) {
    Platform::blockingWait(opened.parser->loadMetadata());
    return opened.parser->book();
}

// Catches ReaderError alone; another kind of exception goes through and fails the test by itself.
// When nothing is thrown the failure is recorded first, and the value returned after it only
// satisfies the return type.
template <typename Operation>
ReaderError::Case readerErrorOf(Operation operation) {
    try {
        operation();
    } catch (const ReaderError& error) {
        return error.errorCase();
    }
    ADD_FAILURE() << "no ReaderError thrown";
    return ReaderError::Case::errorInOpf;
}

// The navMap content goes in as markup, so callers escape their own text.
QByteArray ncx(const QString& navMap) {
    return QStringLiteral("<?xml version=\"1.0\"?><ncx><navMap>%1</navMap></ncx>").arg(navMap).toUtf8();
}

// The three arguments go into one arg call on purpose. Chained calls would look for place markers
// in text already put in, and a link such as "part%202/c2.xhtml" contains one.
QString navPoint(const QString& title, const QString& src, const QString& nested = {}) {
    return QStringLiteral("<navPoint><navLabel><text>%1</text></navLabel><content src=\"%2\"/>%3</navPoint>")
        .arg(title, src, nested);
}

} // namespace

// The error comes from making the parser, before anything is loaded, so a parser that exists has
// files to read.
TEST(Parser, AnEmptyOrUnlistableBookMakesNoParser) {
    auto empty = std::make_shared<MemoryDecompressor>(QStringLiteral("/x/a.epub"), QMap<QString, QByteArray>());
    EXPECT_EQ(readerErrorOf([&] { Parser::make(empty); }), ReaderError::Case::bookNotAvailable);
}

TEST(Parser, TheBookFolderIsTheUnzipPathOrAFolderOfItsOwnInTheTemporaryFolder) {
    BookFiles files;
    files.manifest = ncxItem;
    const auto given = open(files.files(), QStringLiteral("/u/b1"));
    EXPECT_EQ(given.parser->bookBasePath(), "/u/b1");
    // Two books with the same file name in different folders must not share an extraction folder,
    // or opening one would show the other. The folder still ends in the book's file name, and it
    // lies strictly below the temporary folder, which the slash in the comparison makes sure of.
    const auto first = open(files.files(), std::nullopt, QStringLiteral("/x/Story.epub"));
    const auto second = open(files.files(), std::nullopt, QStringLiteral("/y/Story.epub"));
    EXPECT_EQ(first.parser->bookName(), "Story.epub");
    EXPECT_TRUE(first.parser->bookBasePath().startsWith(QDir::tempPath() + u'/'));
    EXPECT_TRUE(first.parser->bookBasePath().endsWith(QStringLiteral("/Story.epub")));
    EXPECT_NE(first.parser->bookBasePath(), second.parser->bookBasePath());
}

TEST(Parser, ContainerWithoutUsableFullPathIsCorruptAndIsReadAgainNextTime) {
    // No path at all, a path that climbs out of the book and an absolute path all count as no
    // usable path. The last two would otherwise send the parser to a package document outside the
    // book.
    for (const char* attribute : {"", "full-path=\"../../content.opf\"", "full-path=\"/etc/content.opf\""}) {
        QMap<QString, QByteArray> files{
            {QStringLiteral("META-INF/container.xml"), testbooks::containerXml(QString::fromUtf8(attribute))}};
        const auto opened = open(files);
        EXPECT_EQ(readerErrorOf([&] { load(opened); }), ReaderError::Case::fullPathEmpty) << attribute;
        // The second attempt fails as well but reads the container once more, which shows that
        // this failure is not remembered. A book whose container becomes readable later can then
        // be opened by the same parser.
        const int calls = opened.decompressor->dataFileCalls;
        EXPECT_THROW(load(opened), ReaderError);
        EXPECT_EQ(opened.decompressor->dataFileCalls, calls + 1);
        EXPECT_FALSE(opened.parser->book()->opfResource);
    }
    // XML that breaks off is reported as an XMLDocumentError, a different type from the
    // ReaderError for a container that can be read but names no usable package.
    const auto malformed = open({{QStringLiteral("META-INF/container.xml"), "<container><rootfiles>"}});
    EXPECT_THROW(load(malformed), XMLDocumentError);

    // Elements nested 100,000 deep have to end in an exception. Code that walks the tree by
    // recursion could use up its stack on such a document.
    BookFiles deep;
    deep.metadata = QString(QStringLiteral("<x>")).repeated(100000) + QString(QStringLiteral("</x>")).repeated(100000);
    EXPECT_THROW(load(open(deep.files())), XMLDocumentError);
}

TEST(Parser, MetadataFollowsTheElementRules) {
    BookFiles files;
    files.manifest = ncxItem;
    // Each element comes once with its attributes and, where it matters, once without, so that the
    // value for a missing attribute shows as well. The two languages are there to show which of
    // them is taken.
    files.metadata = QStringLiteral(
        "<dc:title>T1</dc:title><dc:title/>"
        "<dc:identifier id=\"uid\" opf:scheme=\"ISBN\">978</dc:identifier><dc:identifier>x</dc:identifier>"
        "<dc:language>fr</dc:language><dc:language>en</dc:language>"
        "<dc:creator opf:role=\"aut\" opf:file-as=\"Doe, J\">J Doe</dc:creator><dc:contributor>C</dc:contributor>"
        "<dc:date>2020</dc:date><dc:date opf:event=\"publication\">2021</dc:date>"
        "<dc:publisher>P</dc:publisher><dc:rights>R</dc:rights><dc:subject>S</dc:subject>"
        "<meta property=\"dcterms:modified\" id=\"m\">2024</meta>"
        "<meta name=\"cover\" content=\"img\"/><meta name=\"n\" property=\"p\">v</meta>");
    const BookPtr book = load(open(files.files()));
    const Metadata& m = book->metadata;
    // An empty title is kept as an empty string and not dropped, so positions in the list match
    // the elements.
    EXPECT_EQ(m.titles, (QStringList{"T1", ""}));
    ASSERT_EQ(m.identifiers.size(), 2);
    EXPECT_EQ(m.identifiers[0].scheme, QStringLiteral("ISBN"));
    // What is missing does not always look the same: an identifier without an id has no value,
    // while a contributor without a role and a date without an event have empty strings.
    EXPECT_FALSE(m.identifiers[1].id);
    EXPECT_EQ(book->uniqueIdentifier, QStringLiteral("978"));
    EXPECT_EQ(m.language, "fr");
    EXPECT_EQ(m.creators[0].name, "J Doe");
    EXPECT_EQ(m.creators[0].role, "aut");
    EXPECT_EQ(m.creators[0].fileAs, "Doe, J");
    EXPECT_EQ(m.contributors[0].role, "");
    EXPECT_EQ(m.dates[0].event, QString(""));
    EXPECT_EQ(m.dates[1].event, QStringLiteral("publication"));
    EXPECT_EQ(m.metaAttributes.size(), 5); // 2 for property+id, 1 for name, 2 for name+property
    // The meta with a property and an id gives two entries, the first carrying the id and the
    // second the text. That is why 2024 is found at position 1.
    EXPECT_EQ(m.metaAttributes[0].id, QStringLiteral("m"));
    EXPECT_EQ(m.metaAttributes[1].value, QStringLiteral("2024"));
    EXPECT_EQ(book->version, 3.0);
    EXPECT_EQ(book->name, QStringLiteral("Story.epub"));

    BookFiles english;
    english.manifest = ncxItem;
    english.metadata = QStringLiteral("<dc:language>en</dc:language>");
    // The space in front of the number is enough for the version to be left unset, where the first
    // book's 3.0 is read. The language "en" on its own becomes "en-US", while "fr" above stays as
    // it is.
    english.packageAttributes = QStringLiteral("version=\" 3.0\"");
    const BookPtr plain = load(open(english.files()));
    EXPECT_EQ(plain->metadata.language, "en-US");
    EXPECT_FALSE(plain->version);
}

TEST(Parser, ManifestItemsGetPathsInsideTheBookOrAreLeftOut) {
    BookFiles files;
    // Paths count from OEBPS, where the package lies. "../shared/b.png" climbs one level and is
    // still in the book, while "../../etc/passwd" climbs past its top. The %2e forms are dots once
    // decoded, so the check has to work on the decoded path. An href with a leading slash is left
    // out even when, as with i1, it names a plausible picture.
    files.manifest = ncxItem + QStringLiteral(
        "<item id=\"c1\" href=\"Text/ch%201.xhtml\" media-type=\"application/xhtml+xml\" media-overlay=\"mo\"/>"
        "<item id=\"i1\" href=\"/Images/../Images/a.png\" media-type=\"image/png\"/>"
        "<item id=\"up\" href=\"../shared/b.png\" media-type=\"image/png\"/>"
        "<item id=\"evil1\" href=\"../../etc/passwd\" media-type=\"text/plain\"/>"
        "<item id=\"evil2\" href=\"/etc/passwd\" media-type=\"text/plain\"/>"
        "<item id=\"evil3\" href=\"file:///etc/passwd\" media-type=\"text/plain\"/>"
        "<item id=\"evil4\" href=\"%2e%2e/%2e%2e/etc/passwd\" media-type=\"text/plain\"/>"
        "<item id=\"webp\" href=\"img/p1.webp\" media-type=\"image/webp\"/>");
    const auto opened = open(files.files(), QStringLiteral("/u/b1"));
    const BookPtr book = load(opened);
    const ResourcePtr chapter = book->resources.findById(QStringLiteral("c1"));
    ASSERT_TRUE(chapter);
    // The relative href keeps the escape as the manifest wrote it, while the full path is decoded
    // into the name the file has on disk: "ch%201" becomes "ch 1".
    EXPECT_EQ(chapter->relativeHref, QStringLiteral("OEBPS/Text/ch%201.xhtml"));
    EXPECT_EQ(chapter->fullHref, QStringLiteral("/u/b1/OEBPS/Text/ch 1.xhtml"));
    EXPECT_EQ(chapter->mediaOverlay, QStringLiteral("mo"));
    EXPECT_EQ(opened.parser->resourcesBasePath(), "/u/b1/OEBPS");
    EXPECT_EQ(book->smils->basePath, QStringLiteral("/u/b1/OEBPS"));
    for (const char* id : {"evil1", "evil2", "evil3", "evil4", "i1"}) {
        EXPECT_FALSE(book->resources.findById(QString::fromUtf8(id))) << id;
    }
    EXPECT_EQ(book->resources.findById(QStringLiteral("up"))->fullHref, QStringLiteral("/u/b1/shared/b.png"));
    // Images are keyed by their path from the top of the book. The WebP item is found by its id
    // among the resources but does not appear in this list.
    EXPECT_EQ(book->images.keys(), QStringList{QStringLiteral("shared/b.png")});
    EXPECT_EQ(book->resources.findById(QStringLiteral("webp"))->mediaType->defaultExtension(), "webp");
}

TEST(Parser, CoverAndTableOfContentsResourceAreChosenByTheirRules) {
    // Three items for the choices below. The third has a second word beside cover-image in its
    // properties, and that keeps it from being taken as the cover.
    const QString nav = QStringLiteral("<item id=\"nav\" href=\"nav.xhtml\" properties=\"nav\" media-type=\"application/xhtml+xml\"/>");
    const QString coverItem = QStringLiteral("<item id=\"cv\" href=\"c.png\" properties=\"cover-image\" media-type=\"image/png\"/>");
    const QString twoWords = QStringLiteral("<item id=\"cw\" href=\"w.png\" properties=\"cover-image other\" media-type=\"image/png\"/>");

    // One with an NCX chooses the NCX, even when a navigation document is listed first, in
    // an EPUB 3 book as in an older one. When the NCX cannot be read or lists nothing, the
    // contents are the navigation document's; the NCX stays the chosen resource.
    const QByteArray navEntry = testbooks::navDocument(QStringLiteral("<nav><ol><li><a href=\"a.xhtml\">N</a></li></ol></nav>"));
    // ncxWritten tells two cases apart: nullopt leaves the file out although the manifest names
    // it, while an empty navMap is a file that can be read and lists nothing.
    struct Choice {
        const char* version;
        bool navWritten;
        std::optional<QByteArray> ncxWritten;
        const char* title; // of the first entry; empty for none
    };
    // The first three rows have a usable NCX, so the version and the navigation document make no
    // difference. The next four fall back to the navigation document: the NCX is absent, empty,
    // broken off, or has one point that leads nowhere and is dropped. In the last two there is
    // nothing to fall back on and the contents stay empty.
    const Choice choices[] = {
        {"3.0", true, ncx(navPoint("X", "a.xhtml")), "X"},
        {"2.0", true, ncx(navPoint("X", "a.xhtml")), "X"},
        {"3.0", false, ncx(navPoint("X", "a.xhtml")), "X"},
        {"3.0", true, std::nullopt, "N"},
        {"3.0", true, ncx(QString()), "N"},
        {"2.0", true, QByteArray("<ncx><navMap>"), "N"},
        {"3.0", true, ncx(QStringLiteral("<navPoint><navLabel><text>X</text></navLabel></navPoint>")), "N"},
        {"3.0", false, ncx(QString()), ""},
        {"3.0", false, std::nullopt, ""},
    };
    for (const Choice& choice : choices) {
        SCOPED_TRACE(std::string(choice.version) + (choice.navWritten ? " nav " : " ") +
                     (choice.ncxWritten ? choice.ncxWritten->toStdString() : "no ncx"));
        BookFiles withNcx;
        withNcx.packageAttributes = QStringLiteral("version=\"%1\"").arg(QString::fromLatin1(choice.version));
        withNcx.manifest = nav + ncxItem + coverItem;
        // The cover meta names an id that no item has. The cover is then found by the cover-image
        // property instead of being given up.
        withNcx.metadata = QStringLiteral("<meta name=\"cover\" content=\"nobody\"/>");
        if (choice.navWritten) {
            withNcx.extra.insert(QStringLiteral("OEBPS/nav.xhtml"), navEntry);
        }
        if (choice.ncxWritten) {
            withNcx.extra.insert(QStringLiteral("OEBPS/toc.ncx"), *choice.ncxWritten);
        }
        const BookPtr first = load(open(withNcx.files()));
        EXPECT_EQ(first->tocResource->id, QStringLiteral("ncx"));
        EXPECT_EQ(first->tableOfContents.isEmpty() ? QString() : *first->tableOfContents[0]->title,
                  QString::fromLatin1(choice.title));
        EXPECT_EQ(first->coverImage->id, QStringLiteral("cv"));
    }

    // Without an NCX the navigation document is the chosen resource. The only picture has two
    // words in its properties, so the book has no cover.
    BookFiles navOnly;
    navOnly.manifest = nav + twoWords;
    const BookPtr second = load(open(navOnly.files()));
    EXPECT_EQ(second->tocResource->id, QStringLiteral("nav"));
    EXPECT_FALSE(second->coverImage);

    // Unlike the cover, the navigation document is recognised when its properties hold more than
    // one word.
    BookFiles scripted;
    scripted.manifest = QStringLiteral("<item id=\"s\" href=\"nav.xhtml\" properties=\"nav scripted\" media-type=\"application/xhtml+xml\"/>");
    EXPECT_EQ(load(open(scripted.files()))->tocResource->id, QStringLiteral("s"));

    // The media type is not the one an NCX has. The item is still chosen as the contents resource,
    // but its navPoints mean nothing to the code that reads navigation documents.
    BookFiles oddNcx;
    oddNcx.manifest = QStringLiteral("<item id=\"n\" href=\"toc.ncx\" media-type=\"text/x-ncx\"/>");
    oddNcx.extra.insert(QStringLiteral("OEBPS/toc.ncx"), ncx(navPoint("A", "a.xhtml")));
    const BookPtr third = load(open(oddNcx.files()));
    EXPECT_EQ(third->tocResource->id, QStringLiteral("n"));
    EXPECT_TRUE(third->tableOfContents.isEmpty()); // read as a navigation document

    BookFiles none;
    none.manifest = coverItem;
    none.spine = QStringLiteral("<itemref idref=\"cv\"/>");
    const auto opened = open(none.files());
    EXPECT_EQ(readerErrorOf([&] { load(opened); }), ReaderError::Case::opfIsMissingTOC);
    // The second load neither throws nor reads a file, in contrast to a failed container: here the
    // package was read and is remembered. The book it returns has its cover, which is found before
    // the contents resource is looked for, but no spine, which would have come after.
    const int calls = opened.decompressor->dataFileCalls;
    const BookPtr partial = load(opened);
    EXPECT_EQ(opened.decompressor->dataFileCalls, calls);
    EXPECT_TRUE(partial->coverImage);
    EXPECT_TRUE(partial->spine.spineReferences.isEmpty());
}

TEST(Parser, SpineKeepsKnownItemsWithTheirLinearFlag) {
    BookFiles files;
    // An id given twice names the first item of the manifest that has it.
    files.manifest = ncxItem + QStringLiteral("<item id=\"a\" href=\"a.xhtml\" media-type=\"application/xhtml+xml\"/>"
                                              "<item id=\"a\" href=\"b.xhtml\" media-type=\"application/xhtml+xml\"/>");
    files.spineAttributes = QStringLiteral("page-progression-direction=\"rtl\"");
    // Five references give three entries: one names an unknown id and one has no idref. A missing
    // linear attribute means linear, "no" means not, and "YES" in capitals also counts as not
    // linear.
    files.spine = QStringLiteral("<itemref idref=\"a\"/><itemref idref=\"a\" linear=\"no\"/>"
                                 "<itemref idref=\"a\" linear=\"YES\"/><itemref idref=\"ghost\"/><itemref/>");
    const BookPtr book = load(open(files.files()));
    ASSERT_EQ(book->numberOfSpineReferences(), 3);
    EXPECT_TRUE(book->spine.spineReferences[0].linear);
    EXPECT_FALSE(book->spine.spineReferences[1].linear);
    EXPECT_FALSE(book->spine.spineReferences[2].linear);
    for (const auto& reference : book->spine.spineReferences) {
        // The references point to the very resource the book stores, so a change to it is seen
        // from the spine too.
        EXPECT_EQ(reference.resource, book->resources.findById(QStringLiteral("a")));
        EXPECT_EQ(reference.resource->href.value_or(QString()), QStringLiteral("a.xhtml"));
    }
    EXPECT_EQ(book->spine.pageProgressionDirection, QStringLiteral("rtl"));
}

// A manifest that names one file twice keeps the later item under its href; a spine item
// naming the earlier one is still that file, so the book opens at its first page.
TEST(Parser, ASpineItemWhoseFileIsListedAgainIsTheFileNowStored) {
    const QString page = QStringLiteral("<item id=\"page\" href=\"book.xhtml\" media-type=\"application/xhtml+xml\"/>");
    const QString nav =
        QStringLiteral("<item id=\"toc\" href=\"book.xhtml\" properties=\"nav\" media-type=\"application/xhtml+xml\"/>");
    const QString other = QStringLiteral("<item id=\"two\" href=\"two.xhtml\" media-type=\"application/xhtml+xml\"/>");
    struct Case {
        QString manifest;
        QString spine;
        QStringList expected; // the hrefs of the spine, in order
        QString storedId;     // the later item, which the href keeps
    };
    // In the first case both "page" and "toc" name book.xhtml, and "toc", the later one, is what
    // the href keeps. The reference to "page" leads by way of that href to the resource whose id
    // is now "toc". The second case turns the two round, so the result does not depend on which of
    // them is the navigation document.
    const Case cases[] = {
        {page + nav + other, QStringLiteral("<itemref idref=\"page\"/><itemref idref=\"two\"/>"),
         {QStringLiteral("book.xhtml"), QStringLiteral("two.xhtml")}, QStringLiteral("toc")},
        {nav + page + other, QStringLiteral("<itemref idref=\"toc\"/><itemref idref=\"two\"/>"),
         {QStringLiteral("book.xhtml"), QStringLiteral("two.xhtml")}, QStringLiteral("page")},
        // An id nobody had still names nothing.
        {page + nav, QStringLiteral("<itemref idref=\"ghost\"/><itemref idref=\"page\"/>"), {QStringLiteral("book.xhtml")}, QStringLiteral("toc")},
    };
    for (const Case& c : cases) {
        BookFiles files;
        files.manifest = ncxItem + c.manifest;
        files.spine = c.spine;
        const BookPtr book = load(open(files.files()));
        QStringList hrefs;
        for (const auto& reference : book->spine.spineReferences) {
            // Going by pointer and not by content matters here: a second resource for the same
            // file would have equal hrefs but would miss whatever is set on the stored one.
            hrefs << reference.resource->href.value_or(QString());
            // The one resource stored under the href, not a copy.
            EXPECT_EQ(reference.resource, book->resources.findByHref(*reference.resource->href));
        }
        EXPECT_EQ(hrefs, c.expected) << qPrintable(c.manifest);
        const ResourcePtr stored = book->resources.findByHref(QStringLiteral("book.xhtml"));
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->id, c.storedId) << "the later item still replaces the earlier one";
        EXPECT_EQ(book->spineResource(0), stored);
    }
}

TEST(Parser, NcxTableOfContentsKeepsNestingAndDropsEntriesWithoutTarget) {
    BookFiles files;
    files.manifest = ncxItem + QStringLiteral("<item id=\"c\" href=\"Text/ch1.xhtml\" media-type=\"application/xhtml+xml\"/>");
    // "One" carries three nested points and a link that starts with "../", which still leads to
    // the chapter in OEBPS/Text. The last point has a content element without src; it goes
    // together with the point nested in it, so "child" is not moved up and the top level has two
    // entries.
    files.extra.insert(QStringLiteral("OEBPS/toc.ncx"),
                       ncx(navPoint("One", "../Text/ch1.xhtml#p3",
                                    navPoint("1.1", "Text/ch1.xhtml") + navPoint("1.2", "x.xhtml#a#b") +
                                        navPoint("1.3", "#frag", navPoint("deep", "Text/ch1.xhtml"))) +
                           navPoint("Two", "Text/ch1.xhtml") +
                           QStringLiteral("<navPoint><navLabel><text>dropped</text></navLabel><content/>") +
                           navPoint("child", "Text/ch1.xhtml") + QStringLiteral("</navPoint>")));
    const auto opened = open(files.files());
    const BookPtr book = load(opened);
    ASSERT_EQ(book->tableOfContents.size(), 2);
    const TOCReferencePtr one = book->tableOfContents[0];
    EXPECT_EQ(one->title, QStringLiteral("One"));
    EXPECT_EQ(one->resource, book->resources.findById(QStringLiteral("c")));
    EXPECT_EQ(one->fragmentID, QStringLiteral("p3"));
    ASSERT_EQ(one->children.size(), 3);
    // A link without a fragment gives an empty string. Of "x.xhtml#a#b" the part between the two
    // hash signs is the fragment. The file of that link is in no manifest, and its entry is kept
    // without a resource so that its title still shows.
    EXPECT_EQ(one->children[0]->fragmentID, QString(""));
    EXPECT_FALSE(one->children[1]->resource);
    EXPECT_EQ(one->children[1]->fragmentID, QStringLiteral("a"));
    EXPECT_EQ(book->flatTableOfContents.size(), 5);
    EXPECT_EQ(opened.decompressor->dataFileCalls, 3); // container, package, table of contents
}

TEST(Parser, NavigationDocumentIsFoundAtAnyDepthAndFirstNavWins) {
    // The first link wraps its text in a span and has a nested list, and b.xhtml is in no
    // manifest. Both entries must be there whatever surrounds the nav element.
    const QString items = QStringLiteral("<ol><li><a href=\"a.xhtml\"><span>A</span></a>"
                                         "<ol><li><a href=\"a.xhtml#s\">A.1</a></li></ol></li>"
                                         "<li><a href=\"b.xhtml\">B</a></li></ol>");
    const QString manifest = QStringLiteral(
        "<item id=\"nav\" href=\"nav.xhtml\" properties=\"nav\" media-type=\"application/xhtml+xml\"/>"
        "<item id=\"a\" href=\"a.xhtml\" media-type=\"application/xhtml+xml\"/>");
    // The last body has two nav elements, the second marked as the table of contents by its
    // epub:type. The first is used all the same: the choice goes by position, not by that
    // attribute.
    const QString bodies[] = {
        QStringLiteral("<nav>%1</nav>").arg(items),
        QStringLiteral("<section><nav>%1</nav></section>").arg(items),
        QStringLiteral("<div><div><section><nav>%1</nav></section></div></div>").arg(items),
        QStringLiteral("<nav epub:type=\"landmarks\">%1</nav><nav epub:type=\"toc\"><ol><li><a href=\"z\">Z</a></li></ol></nav>").arg(items),
    };
    for (const QString& body : bodies) {
        BookFiles files;
        files.manifest = manifest;
        files.extra.insert(QStringLiteral("OEBPS/nav.xhtml"), testbooks::navDocument(body));
        const BookPtr book = load(open(files.files()));
        ASSERT_EQ(book->tableOfContents.size(), 2) << body.toStdString();
        EXPECT_EQ(book->tableOfContents[0]->title, QStringLiteral("A")); // the link's whole text
        EXPECT_EQ(book->tableOfContents[0]->children.size(), 1);
        EXPECT_EQ(book->tableOfContents[1]->title, QStringLiteral("B"));
    }
}

// A book whose files have Japanese names (the navigation document's escaped in the manifest),
// linked percent-encoded or as they are, with Japanese ids as fragments, escaped or not: its
// contents are its NCX's, whose elements carry a prefix, each entry with its label, on its
// chapter and at its heading; with an NCX that lists nothing, its navigation document's. Read
// from the archive, whose names are marked UTF-8 or not, and again from the unpacked book.
TEST(Parser, ContentsOfABookWithJapaneseFileNamesLeadToTheirChaptersAndHeadings) {
    // Both forms of the NCX must lead to working contents, so the expected entries are made for
    // the form in use.
    for (const auto ncx : {testbooks::JapaneseNcx::chaptersAndHeadings, testbooks::JapaneseNcx::nothing}) {
        const QList<testbooks::JapaneseNamesEntry> expected = testbooks::japaneseNamesContents(ncx);
        for (const bool utf8Flag : {false, true}) {
            // Each combination gets a folder of its own. An unpacked book left by the one before
            // would be read in place of the new archive.
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("kusamakura.epub"));
            testbooks::writeEpub(path, testbooks::japaneseNamesBook(ncx).files(), utf8Flag);
            const auto decompressor = std::make_shared<testbooks::ZipDecompressor>(path);
            const QString folder = dir.filePath(QStringLiteral("book"));
            // The order carries the test: the first pass finds no folder and reads from the
            // archive, then unpacks at its end, and the second pass makes a new parser that finds
            // the folder filled.
            for (const bool unpacked : {false, true}) {
                SCOPED_TRACE(std::string(ncx == testbooks::JapaneseNcx::nothing ? "empty NCX, " : "") +
                             (utf8Flag ? "UTF-8 names" : "unmarked names") + (unpacked ? ", unpacked" : ""));
                const auto parser = Parser::make(decompressor, folder);
                Platform::blockingWait(parser->loadMetadata());
                const BookPtr book = parser->book();
                EXPECT_EQ(book->tocResource->id, QStringLiteral("ncx"));
                ASSERT_EQ(book->flatTableOfContents.size(), expected.size());
                for (qsizetype index = 0; index < expected.size(); ++index) {
                    const TOCReferencePtr entry = book->flatTableOfContents[index];
                    EXPECT_EQ(entry->title, expected[index].label);
                    ASSERT_TRUE(entry->resource) << index;
                    // The expected pages count from 1 and the spine from 0. The entry has to lead
                    // to the same resource object the spine holds, not merely to one with an equal
                    // name.
                    EXPECT_EQ(entry->resource, book->spineResource(expected[index].page - 1)) << index;
                    EXPECT_EQ(entry->resource->fullHref, folder + u'/' + expected[index].file);
                    EXPECT_EQ(entry->fragmentID.value_or(QString()), expected[index].fragment);
                }
                Platform::blockingWait(parser->readBook());
            }
        }
    }
}

// A contents document may write its elements with a prefix of its own: an NCX's "ncx:navPoint"
// and a navigation document's "h:li" are the document's all the same.
TEST(Parser, ContentsDocumentsWhoseElementsCarryAPrefixAreRead) {
    const QString chapter = QStringLiteral("<item id=\"a\" href=\"a.xhtml\" media-type=\"application/xhtml+xml\"/>");
    struct Case {
        QString item;
        QString file;
        QByteArray document;
    };
    // Both documents say the same thing, an entry "One" with "Two" nested in it, so one set of
    // checks serves for both. The flat list puts the nested entry after its parent.
    const Case cases[] = {
        {ncxItem, QStringLiteral("OEBPS/toc.ncx"),
         "<ncx:ncx xmlns:ncx=\"http://www.daisy.org/z3986/2005/ncx/\"><ncx:navMap>"
         "<ncx:navPoint><ncx:navLabel><ncx:text>One</ncx:text></ncx:navLabel><ncx:content src=\"a.xhtml\"/>"
         "<ncx:navPoint><ncx:navLabel><ncx:text>Two</ncx:text></ncx:navLabel><ncx:content src=\"a.xhtml#b\"/>"
         "</ncx:navPoint></ncx:navPoint></ncx:navMap></ncx:ncx>"},
        {QStringLiteral("<item id=\"nav\" href=\"nav.xhtml\" properties=\"nav\" media-type=\"application/xhtml+xml\"/>"),
         QStringLiteral("OEBPS/nav.xhtml"),
         "<h:html xmlns:h=\"http://www.w3.org/1999/xhtml\"><h:body><h:nav><h:ol><h:li><h:a href=\"a.xhtml\">One</h:a>"
         "<h:ol><h:li><h:a href=\"a.xhtml#b\">Two</h:a></h:li></h:ol></h:li></h:ol></h:nav></h:body></h:html>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        BookFiles files;
        files.manifest = c.item + chapter;
        files.extra.insert(c.file, c.document);
        const BookPtr book = load(open(files.files()));
        ASSERT_EQ(book->flatTableOfContents.size(), 2);
        EXPECT_EQ(book->flatTableOfContents[0]->title, QStringLiteral("One"));
        EXPECT_EQ(book->flatTableOfContents[1]->title, QStringLiteral("Two"));
        EXPECT_EQ(book->flatTableOfContents[1]->resource, book->resources.findById(QStringLiteral("a")));
        EXPECT_EQ(book->flatTableOfContents[1]->fragmentID, QStringLiteral("b"));
    }
}

// The container and the package document may write their elements with a prefix too
// ("opf:item"): the book opens with its manifest, spine and metadata all the same.
TEST(Parser, PackageDocumentsWhoseElementsCarryAPrefixAreRead) {
    // Starts from a generated book and replaces its container and its package document with
    // prefixed ones, so the files agree on where the package lies.
    QMap<QString, QByteArray> files = BookFiles().files();
    files.insert(QStringLiteral("META-INF/container.xml"),
                 "<?xml version=\"1.0\"?><c:container version=\"1.0\" "
                 "xmlns:c=\"urn:oasis:names:tc:opendocument:xmlns:container\"><c:rootfiles>"
                 "<c:rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>"
                 "</c:rootfiles></c:container>");
    files.insert(QStringLiteral("OEBPS/content.opf"),
                 "<?xml version=\"1.0\"?><opf:package xmlns:opf=\"http://www.idpf.org/2007/opf\" version=\"2.0\" "
                 "unique-identifier=\"uid\"><opf:metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                 "<dc:title>Prefixed</dc:title></opf:metadata><opf:manifest>"
                 "<opf:item id=\"a\" href=\"a.xhtml\" media-type=\"application/xhtml+xml\"/>"
                 "<opf:item id=\"b\" href=\"b.xhtml\" media-type=\"application/xhtml+xml\"/>"
                 "<opf:item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/></opf:manifest>"
                 "<opf:spine><opf:itemref idref=\"b\"/><opf:itemref idref=\"a\"/></opf:spine></opf:package>");
    // An NCX without entries is enough, since this test asks only that it is the chosen resource.
    files.insert(QStringLiteral("OEBPS/toc.ncx"), "<ncx><navMap/></ncx>");
    const BookPtr book = load(open(files));
    EXPECT_EQ(book->metadata.titles, QStringList{QStringLiteral("Prefixed")});
    EXPECT_EQ(book->tocResource, book->resources.findById(QStringLiteral("ncx")));
    ASSERT_EQ(book->spine.spineReferences.size(), 2);
    // The spine names b before a, the reverse of the manifest. Had the prefixed itemref elements
    // been passed over and the manifest's order used, the two would be the other way round.
    EXPECT_EQ(book->spineResource(0), book->resources.findById(QStringLiteral("b")));
    EXPECT_EQ(book->spineResource(1), book->resources.findById(QStringLiteral("a")));
}

// Contents links are relative to the document that holds them: a navigation document or an
// NCX in a folder of its own names its chapters from there. A link that leaves the book, is
// absolute or has a scheme leads nowhere, even where a manifest href looks like it.
TEST(Parser, ContentsLinksResolveAgainstTheirOwnDocumentAndStayInTheBook) {
    // The item "leak" lies in the book, at OEBPS/etc/passwd. A link that leaves the book would hit
    // it if its leading dots or slash were merely cut off, and the rows below that expect nothing
    // would then fail.
    const QString chapters = QStringLiteral(
        "<item id=\"c1\" href=\"xhtml/c1.xhtml\" media-type=\"application/xhtml+xml\"/>"
        "<item id=\"c2\" href=\"xhtml/part%202/c2.xhtml\" media-type=\"application/xhtml+xml\"/>"
        "<item id=\"top\" href=\"top.xhtml\" media-type=\"application/xhtml+xml\"/>"
        "<item id=\"leak\" href=\"etc/passwd\" media-type=\"application/xhtml+xml\"/>");
    struct Case {
        QString link;
        QString id; // of the resource the entry leads to; empty for none
    };
    // The contents document lies in OEBPS/xhtml. From there "c1.xhtml" is OEBPS/xhtml/c1.xhtml and
    // "../top.xhtml" is OEBPS/top.xhtml. The folder "part 2" is found whether the link escapes its
    // space or not, although the manifest does escape it.
    const Case cases[] = {
        {QStringLiteral("c1.xhtml"), QStringLiteral("c1")},
        {QStringLiteral("./c1.xhtml#s2"), QStringLiteral("c1")},
        {QStringLiteral("part%202/c2.xhtml"), QStringLiteral("c2")},
        {QStringLiteral("part 2/c2.xhtml"), QStringLiteral("c2")},
        {QStringLiteral("../top.xhtml"), QStringLiteral("top")},
        {QStringLiteral("../xhtml/c1.xhtml"), QStringLiteral("c1")},
        // Written from the package's folder instead: still found, as before.
        {QStringLiteral("xhtml/c1.xhtml"), QStringLiteral("c1")},
        {QStringLiteral("../../../etc/passwd"), QString()},
        {QStringLiteral("/etc/passwd"), QString()},
        {QStringLiteral("file:///etc/passwd"), QString()},
        {QStringLiteral("http://example.invalid/c1.xhtml"), QString()},
        {QStringLiteral("c3.xhtml"), QString()},
    };
    // The same links are tried in both kinds of contents document, because both have to follow one
    // rule.
    for (const bool ncxForm : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE((ncxForm ? "ncx " : "nav ") + c.link.toStdString());
            BookFiles files;
            if (ncxForm) {
                files.manifest = QStringLiteral("<item id=\"ncx\" href=\"xhtml/toc.ncx\" "
                                                "media-type=\"application/x-dtbncx+xml\"/>") + chapters;
                files.extra.insert(QStringLiteral("OEBPS/xhtml/toc.ncx"), ncx(navPoint("Entry", c.link)));
            } else {
                files.manifest = QStringLiteral("<item id=\"nav\" href=\"xhtml/nav.xhtml\" properties=\"nav\" "
                                                "media-type=\"application/xhtml+xml\"/>") + chapters;
                files.extra.insert(QStringLiteral("OEBPS/xhtml/nav.xhtml"),
                                   testbooks::navDocument(QStringLiteral("<nav><ol><li><a href=\"%1\">Entry</a></li></ol></nav>")
                                                              .arg(c.link)));
            }
            const BookPtr book = load(open(files.files()));
            // An entry whose link leads nowhere stays in the list, so the size is 1 in every case
            // and only its resource is missing.
            ASSERT_EQ(book->tableOfContents.size(), 1);
            const ResourcePtr resource = book->tableOfContents[0]->resource;
            EXPECT_EQ(resource ? resource->id.value_or(QString()) : QString(), c.id);
        }
    }
}

// A row is named by its label's whole text as a page shows it (white space collapsed, markup
// inside the link read through, entities read as the characters they stand for), or, when the
// label has no text, by the alt texts of its pictures.
TEST(Parser, ContentsEntriesAreNamedByTheirWholeLabel) {
    struct Case {
        QString label; // markup inside the link, or inside the NCX text
        QString title;
        bool ncx = false;
    };
    // Alt texts count only when the label has no text of its own, so "ignored" does not appear.
    // Two pictures give "Map" and " of  Town ", which are joined before white space is collapsed
    // and the ends are trimmed. A picture without alt text leaves an entry with an empty title.
    // Escaped angle brackets are text and stay visible in the title.
    const Case cases[] = {
        {QStringLiteral("<span>Chapter One</span>"), QStringLiteral("Chapter One")},
        {QStringLiteral("Part <em>One</em>: <span>the <b>start</b></span>"), QStringLiteral("Part One: the start")},
        {QStringLiteral("<span class=\"n\">1</span> <span>Intro</span>"), QStringLiteral("1 Intro")},
        {QStringLiteral("\n   Spread\n   over   lines\n"), QStringLiteral("Spread over lines")},
        {QStringLiteral("<img src=\"cover.png\" alt=\"The Cover\"/>"), QStringLiteral("The Cover")},
        {QStringLiteral("<span><img src=\"a.png\" alt=\"Map\"/><img src=\"b.png\" alt=\" of  Town \"/></span>"),
         QStringLiteral("Map of Town")},
        {QStringLiteral("Text <img src=\"a.png\" alt=\"ignored\"/>"), QStringLiteral("Text")},
        {QStringLiteral("<img src=\"a.png\"/>"), QString()},
        {QStringLiteral("&lt;b&gt;Bold&lt;/b&gt; &amp; more"), QStringLiteral("<b>Bold</b> & more")},
        {QStringLiteral("  Two \n words "), QStringLiteral("Two words"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        BookFiles files;
        // An NCX label takes another way through the parser than a link's, yet its line ends and
        // double spaces are collapsed by the same rule.
        if (c.ncx) {
            files.manifest = ncxItem;
            files.extra.insert(QStringLiteral("OEBPS/toc.ncx"), ncx(navPoint(c.label, "a.xhtml")));
        } else {
            files.manifest = QStringLiteral("<item id=\"nav\" href=\"nav.xhtml\" properties=\"nav\" "
                                            "media-type=\"application/xhtml+xml\"/>");
            files.extra.insert(QStringLiteral("OEBPS/nav.xhtml"),
                               testbooks::navDocument(QStringLiteral("<nav><ol><li><a href=\"a.xhtml\">%1</a></li></ol></nav>")
                                                          .arg(c.label)));
        }
        const BookPtr book = load(open(files.files()));
        ASSERT_EQ(book->tableOfContents.size(), 1);
        EXPECT_EQ(book->tableOfContents[0]->title, c.title);
    }
}

TEST(Parser, UnreadableTableOfContentsPrintsItsLineAndTheBookStillOpens) {
    // An empty array here means that the file is not written at all; the other document breaks off
    // in the middle. Both are reported with the same line and neither throws.
    for (const QByteArray& document : {QByteArray(), QByteArray("<ncx><navMap>")}) {
        BookFiles files;
        files.manifest = ncxItem;
        if (!document.isEmpty()) {
            files.extra.insert(QStringLiteral("OEBPS/toc.ncx"), document);
        }
        ::testing::internal::CaptureStdout();
        const BookPtr book = load(open(files.files()));
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Cannot find Table of Contents.\n");
        EXPECT_TRUE(book->tableOfContents.isEmpty());
    }
}

TEST(Parser, MediaOverlaysAreReadBeforeAndAfterTheBookIsUnpacked) {
    QTemporaryDir dir;
    BookFiles files;
    // The chapter names its overlay by the manifest id "mo". The item "gone" names a file that is
    // not among the book's files, to see that one missing overlay does not take the other with it.
    files.manifest = ncxItem + QStringLiteral(
        "<item id=\"mo\" href=\"Audio/ch1.smil\" media-type=\"application/smil+xml\"/>"
        "<item id=\"gone\" href=\"Audio/gone.smil\" media-type=\"application/smil+xml\"/>"
        "<item id=\"c\" href=\"ch1.xhtml\" media-type=\"application/xhtml+xml\" media-overlay=\"mo\"/>");
    files.extra.insert(QStringLiteral("OEBPS/Audio/ch1.smil"),
                       "<smil><body><seq epub:textref=\"ch1.xhtml\"><par id=\"p1\"><text src=\"ch1.xhtml#a\"/>"
                       "<audio src=\"a.mp3\" clipBegin=\"0:00:01.000\" clipEnd=\"2s\"/></par></seq>"
                       "<seq><par><text src=\"ch1.xhtml#b\"/></par></seq></body></smil>");
    // The NCX is written, though empty, so that reading it prints nothing. The checks below
    // compare the whole output, and a missing file would add the line about the table of contents.
    files.extra.insert(QStringLiteral("OEBPS/toc.ncx"), ncx(QString()));
    // Used for both readings, from the archive and from the folder. The ASSERTs end this lambda
    // only, so the output captured around it is still collected afterwards.
    const auto check = [](const BookPtr& book) {
        ASSERT_TRUE(book->hasAudio());
        const auto smil = book->smilFileForResource(book->resources.findById(QStringLiteral("c")));
        ASSERT_TRUE(smil);
        ASSERT_EQ(smil->data.size(), 2);
        const SmilElementPtr par = smil->data[0]->children[0];
        EXPECT_EQ(smil->data[0]->getAttribute(QStringLiteral("epub:textref")), QStringLiteral("ch1.xhtml"));
        // The clip times are kept as the document writes them and are not turned into seconds
        // here.
        EXPECT_EQ(par->children[1]->getAttribute(QStringLiteral("clipBegin")), QStringLiteral("0:00:01.000"));
    };
    // A first opening reads the package before the book is unpacked: from the archive.
    ::testing::internal::CaptureStdout();
    const auto notExtracted = open(files.files(), dir.filePath(QStringLiteral("book")));
    check(load(notExtracted));
    // A document the book names but lacks is left out, with a line.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Cannot read .smil file: Audio/gone.smil\n");

    // Fills the folder that the parser below is given. That one is new, so it cannot answer from
    // what the first one remembers.
    Platform::blockingWait(notExtracted.parser->readBook());
    ::testing::internal::CaptureStdout();
    check(load(open(files.files(), dir.filePath(QStringLiteral("book")))));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Cannot read .smil file: Audio/gone.smil\n");
}

TEST(Parser, ReadBookExtractsOnceAndNeverTakesAHalfExtractedFolder) {
    QTemporaryDir dir;
    BookFiles files;
    files.manifest = ncxItem;
    files.extra.insert(QStringLiteral("OEBPS/a.xhtml"), "<html/>");
    // The parent folder does not exist yet, so the test also sees what a failed extraction leaves
    // next to the book's folder.
    const QString folder = dir.filePath(QStringLiteral("nested/book"));

    const auto failing = open(files.files(), folder);
    failing.decompressor->failExtraction = true;
    EXPECT_THROW(Platform::blockingWait(failing.parser->readBook()), Platform::NSErrorException);
    // After the failure the book's folder is empty and stands alone in its parent: no partial
    // files in it and no working folder beside it. If either remained, a later run could take it
    // for a finished book.
    EXPECT_TRUE(QDir(folder).isEmpty());
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("nested"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{QStringLiteral("book")});

    // The empty folder left by the failure does not count as an extracted book, so this parser
    // does extract.
    const auto working = open(files.files(), folder);
    Platform::blockingWait(working.parser->readBook());
    EXPECT_EQ(working.decompressor->extractCalls, 1);
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/OEBPS/a.xhtml")));

    // A new parser on the filled folder finds the book there and leaves the decompressor alone.
    const auto again = open(files.files(), folder);
    Platform::blockingWait(again.parser->readBook());
    EXPECT_EQ(again.decompressor->extractCalls, 0);
}

// What a person reads is nobody else's business: the extraction folders are 0700 and the
// files 0600, also where an earlier run left them open (the folder is reused, not extracted
// again).
TEST(Parser, TheExtractedBookIsPrivateToItsReader) {
    BookFiles files;
    files.manifest = ncxItem;
    files.extra.insert(QStringLiteral("OEBPS/Text/a.xhtml"), "<html/>");
    // Qt also reports what the current user may do, in flags of their own. They are masked out,
    // which leaves the nine bits for owner, group and others to compare with 0700 and 0600.
    const auto modeOf = [](const QString& path) {
        return static_cast<int>(QFileInfo(path).permissions() &
                                (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                 QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                                 QFile::ExeOther));
    };
    const int privateFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const int privateFile = QFile::ReadOwner | QFile::WriteOwner;
    for (const bool leftOpenBefore : {false, true}) {
        // The folder is derived from the book's path, so a random part in that path gives a folder
        // no other run has used. No unzip path is passed, since only then does the parser choose
        // the folder itself.
        const QString bookPath = QStringLiteral("/x/%1/Story.epub").arg(QUuid::createUuid().toString(QUuid::Id128));
        const auto opened = open(files.files(), std::nullopt, bookPath);
        // The layout has three levels: a root shared by all books, a folder for this book's path,
        // and in it the folder with the book's file name. All three must be private, not just the
        // innermost.
        const QString folder = opened.parser->bookBasePath();
        const QString keyFolder = QFileInfo(folder).path();
        const QString root = QFileInfo(keyFolder).path();
        // The first of the roots that is the user's own: a root another user holds (left by
        // an earlier run of theirs) is passed over.
        const QStringList roots = detail::extractionRootCandidates(
            QDir::tempPath(), QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation));
        const qsizetype at = roots.indexOf(root);
        ASSERT_GE(at, 0) << qPrintable(root);
        for (qsizetype before = 0; before < at; ++before) {
            EXPECT_FALSE(detail::isPrivateFolder(roots[before])) << qPrintable(roots[before]);
        }
        if (leftOpenBefore) {
            // As an earlier run left it: everything readable by all.
            const auto readable = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
            const auto readableFolder = readable | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
            // The folder is filled by hand before the parser unpacks anything. One page is enough
            // for it to be taken as an extracted book, which is why no extraction is expected
            // further down.
            ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/OEBPS/Text")));
            QFile page(folder + QStringLiteral("/OEBPS/Text/a.xhtml"));
            ASSERT_TRUE(page.open(QIODevice::WriteOnly));
            page.close();
            ASSERT_TRUE(page.setPermissions(readable));
            for (const QString& path : {root, keyFolder, folder, folder + QStringLiteral("/OEBPS"),
                                        folder + QStringLiteral("/OEBPS/Text")}) {
                // Root and key folder are opened up as well, because the tightening has to reach
                // the folders above the book and not only what lies in it.
                ASSERT_TRUE(QFile::setPermissions(path, readableFolder));
            }
        }
        Platform::blockingWait(opened.parser->readBook());
        EXPECT_EQ(opened.decompressor->extractCalls, leftOpenBefore ? 0 : 1);
        for (const QString& path : {root, keyFolder, folder, folder + QStringLiteral("/OEBPS"),
                                    folder + QStringLiteral("/OEBPS/Text")}) {
            EXPECT_EQ(modeOf(path), privateFolder) << qPrintable(path);
        }
        EXPECT_EQ(modeOf(folder + QStringLiteral("/OEBPS/Text/a.xhtml")), privateFile);
        // The book made by hand has no container file, so its mode can be checked only after a
        // real extraction.
        if (!leftOpenBefore) {
            EXPECT_EQ(modeOf(folder + QStringLiteral("/META-INF/container.xml")), privateFile);
        }
        // Removes this book's folder and leaves the root, which other books may be using.
        QDir(keyFolder).removeRecursively();
    }
}

TEST(Parser, SecondLoadDoesNotTouchTheDecompressor) {
    BookFiles files;
    files.manifest = ncxItem;
    const auto opened = open(files.files());
    load(opened);
    // The counter is taken after the first load; title, author and a further load must all be
    // answered from the book in memory.
    const int calls = opened.decompressor->dataFileCalls;
    load(opened);
    EXPECT_EQ(Platform::blockingWait(opened.parser->getTitle()), "Generated");
    EXPECT_EQ(Platform::blockingWait(opened.parser->getAuthorName()), "Ann");
    EXPECT_EQ(opened.decompressor->dataFileCalls, calls);

    // Without metadata the book still loads. What is missing is reported only when it is asked
    // for, by an error of its own for the title and for the author.
    BookFiles anonymous;
    anonymous.manifest = ncxItem;
    anonymous.metadata = QString();
    const auto nameless = open(anonymous.files());
    EXPECT_EQ(readerErrorOf([&] { Platform::blockingWait(nameless.parser->getTitle()); }),
              ReaderError::Case::titleNotAvailable);
    EXPECT_EQ(readerErrorOf([&] { Platform::blockingWait(nameless.parser->getAuthorName()); }),
              ReaderError::Case::authorNameNotAvailable);
}

TEST(Parser, CoverImageIsReadThroughTheDecompressor) {
    BookFiles files;
    files.manifest = ncxItem + QStringLiteral(
        "<item id=\"cv\" href=\"Images/cover.png\" properties=\"cover-image\" media-type=\"image/png\"/>");
    // Width and height differ so that swapped sides would show. The cover is asked for without
    // loading first, so the call has to read the metadata by itself.
    files.extra.insert(QStringLiteral("OEBPS/Images/cover.png"), testbooks::pngBytes(5, 7));
    const auto opened = open(files.files(), QStringLiteral("/u/b1"));
    EXPECT_EQ(Platform::blockingWait(opened.parser->getCoverImage()).pixelSize(), QSize(5, 7));

    files.extra.insert(QStringLiteral("OEBPS/Images/cover.png"), "not an image");
    const auto broken = open(files.files(), QStringLiteral("/u/b1"));
    // Written out instead of using readerErrorOf, because the message is checked and not the case
    // alone: it must name the full path of the picture.
    try {
        Platform::blockingWait(broken.parser->getCoverImage());
        ADD_FAILURE();
    } catch (const ReaderError& error) {
        EXPECT_EQ(error.errorDescription(), "Invalid image at path: /u/b1/OEBPS/Images/cover.png");
    }

    BookFiles coverless;
    coverless.manifest = ncxItem;
    EXPECT_EQ(readerErrorOf([&] { Platform::blockingWait(open(coverless.files()).parser->getCoverImage()); }),
              ReaderError::Case::coverNotAvailable);
}

// Each scan of a JPEG passes over the whole picture, and Qt's reader reads any number of them:
// a cover of more scans than the system's decoders read is refused from its markers, as they
// refuse it, before any is decoded.
TEST(Parser, ACoverOfMoreScansThanAnyDecoderReadsIsAnInvalidImage) {
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QByteArray progressive = Platform::Testing::progressiveJPEG(picture);
    // Everything below is built from this picture, and an empty array would turn each case into an
    // invalid image for the wrong reason.
    ASSERT_FALSE(progressive.isEmpty());
    const int scans = 10; // libjpeg's progressive script for colour
    const int limit = Platform::ImageSource::maximumScanCount;
    struct Case {
        int scans;
        bool decodes;
    };
    // The picture as encoded, the last count allowed, the first one refused, and one far beyond.
    // The two in the middle fix the limit from both sides.
    for (const Case& c : {Case{scans, true}, Case{limit, true}, Case{limit + 1, false}, Case{2000, false}}) {
        SCOPED_TRACE(c.scans);
        // The helper adds repeats to the scans already there, so 10 are subtracted: for the first
        // case nothing is repeated. Repeating the last scan keeps the picture decodable, so a
        // refusal can come only from the count.
        const QByteArray jpeg = Platform::Testing::withLastScanRepeated(progressive, c.scans - scans);
        // Also with bytes between markers, which libjpeg steps over to the scans behind them.
        QList<Platform::Testing::NamedJpeg> ways = {{QStringLiteral("as written"), jpeg}};
        ways += Platform::Testing::withBytesBetweenMarkers(jpeg);
        // Each way must give the same answer. A count that stopped at the first byte it did not
        // expect would miss the scans behind it and let a long file through.
        for (const auto& [way, bytes] : ways) {
            SCOPED_TRACE(way.toStdString());
            BookFiles files;
            files.manifest = ncxItem + QStringLiteral(
                "<item id=\"cv\" href=\"Images/cover.jpg\" properties=\"cover-image\" media-type=\"image/jpeg\"/>");
            files.extra.insert(QStringLiteral("OEBPS/Images/cover.jpg"), bytes);
            const auto opened = open(files.files(), QStringLiteral("/u/b1"));
            if (c.decodes) {
                EXPECT_EQ(Platform::blockingWait(opened.parser->getCoverImage()).pixelSize(), QSize(40, 30));
            } else {
                EXPECT_EQ(readerErrorOf([&] { Platform::blockingWait(opened.parser->getCoverImage()); }),
                          ReaderError::Case::invalidImage);
            }
        }
    }
}

// Qt's SVG reader draws every picture a document names: an SVG cover is read from its own
// bytes alone, without the picture it names outside the book or one it embeds that the
// system's decoders refuse alone.
TEST(Parser, AnSVGCoverIsDrawnFromItsOwnBytesAlone) {
    QTemporaryDir folder;
    // The picture named by the SVG is green and the SVG itself is red, with the picture laid over
    // its whole area. The colour in the middle therefore tells whether it was drawn.
    QImage green(30, 40, QImage::Format_RGB32);
    green.fill(Qt::green);
    const QString outside = folder.filePath(QStringLiteral("outside.png"));
    ASSERT_TRUE(green.save(outside, "PNG"));
    // With the ten scans of the encoded picture, 1990 repeats make 2000, the count that is refused
    // above when the picture is a cover by itself.
    const QByteArray scans = Platform::Testing::withLastScanRepeated(Platform::Testing::progressiveJPEG(green), 1990);
    for (const QByteArray& href : {QFile::encodeName(outside), Platform::Testing::dataURI(scans, "image/jpeg")}) {
        BookFiles files;
        files.manifest = ncxItem + QStringLiteral(
            "<item id=\"cv\" href=\"Images/cover.svg\" properties=\"cover-image\" media-type=\"image/svg+xml\"/>");
        files.extra.insert(QStringLiteral("OEBPS/Images/cover.svg"),
                           Platform::Testing::redSVG(QSize(30, 40), Platform::Testing::svgImage(href, QRect(0, 0, 30, 40))));
        const auto opened = open(files.files(), QStringLiteral("/u/b1"));
        const QImage cover = Platform::blockingWait(opened.parser->getCoverImage()).image();
        ASSERT_EQ(cover.size(), QSize(30, 40));
        // Red in the middle means that the green picture was left out, while the size shows that
        // the SVG was still drawn in full.
        EXPECT_EQ(cover.pixelColor(15, 20), QColor(Qt::red)) << qPrintable(cover.pixelColor(15, 20).name());
    }
}

TEST(Parser, PageImageIsTheFirstOneLineImageTagResolvedAgainstThePage) {
    BookFiles files;
    // Four pages and one picture. The picture's link is written from the page's folder:
    // "../Images/1.png" in OEBPS/Text is OEBPS/Images/1.png.
    files.manifest = ncxItem + QStringLiteral(
        "<item id=\"p1\" href=\"Text/p1.xhtml\" media-type=\"application/xhtml+xml\"/>"
        "<item id=\"p2\" href=\"Text/p2.xhtml\" media-type=\"application/xhtml+xml\"/>"
        "<item id=\"p3\" href=\"Text/p3.xhtml\" media-type=\"application/xhtml+xml\"/>"
        "<item id=\"p4\" href=\"Text/p4.xhtml\" media-type=\"application/xhtml+xml\"/>"
        "<item id=\"img\" href=\"Images/1.png\" media-type=\"image/png\"/>");
    // The tag is written in capitals, stands inside an svg element and uses xlink:href, so neither
    // the case nor an img tag with src may be required.
    files.extra.insert(QStringLiteral("OEBPS/Text/p1.xhtml"),
                       "<html><body>\n<svg><IMAGE width=\"1\" xlink:href=\"../Images/1.png\" /></svg></body></html>");
    // The line break inside the tag is the point of this page: a tag spread over two lines is not
    // found, and the answer is no image rather than an error.
    files.extra.insert(QStringLiteral("OEBPS/Text/p2.xhtml"), "<html><body><img\nsrc=\"../Images/1.png\" /></body></html>");
    // A tag is found here but names a picture the book does not have, which is an error and not
    // the same as having no picture.
    files.extra.insert(QStringLiteral("OEBPS/Text/p3.xhtml"), "<html><body><img alt=\"\" src=\"../Images/none.png\" /></body></html>");
    // The bytes FF and FE never occur in UTF-8, so the page cannot be read as text at all.
    files.extra.insert(QStringLiteral("OEBPS/Text/p4.xhtml"), QByteArray("<p>\xff\xfe</p>"));
    files.extra.insert(QStringLiteral("OEBPS/Images/1.png"), testbooks::pngBytes(2, 9));
    const auto opened = open(files.files(), QStringLiteral("/u/b1"));
    const BookPtr book = load(opened);
    auto page = [&](const char* id) { return book->resources.findById(QString::fromUtf8(id)); };

    const auto image = Platform::blockingWait(opened.parser->getImage(page("p1")));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelSize(), QSize(2, 9));
    EXPECT_FALSE(Platform::blockingWait(opened.parser->getImage(page("p2"))));
    EXPECT_EQ(readerErrorOf([&] { Platform::blockingWait(opened.parser->getImage(page("p3"))); }),
              ReaderError::Case::invalidImage);
    EXPECT_EQ(readerErrorOf([&] { Platform::blockingWait(opened.parser->getImage(page("p4"))); }),
              ReaderError::Case::cannotLoadHTML);
}

TEST(Parser, ConcurrentFirstLoadsReadThePackageOnce) {
    BookFiles files;
    files.manifest = ncxItem;
    files.extra.insert(QStringLiteral("OEBPS/toc.ncx"), ncx(navPoint("A", "a.xhtml")));
    const auto opened = open(files.files());
    QList<Platform::Task<void>> loads;
    for (int i = 0; i < 8; ++i) {
        // Each task takes its own copy of the shared pointer, so the parser lives as long as the
        // last task does. Detached tasks may run at the same time, and the first load is then
        // entered by several of them at once.
        loads.append(Platform::Task<void>::detached([parser = opened.parser] { return parser->loadMetadata(); }));
    }
    // All eight are waited for before the counter is read; one still running could otherwise raise
    // it afterwards.
    for (const auto& load : loads) {
        Platform::blockingWait(load);
    }
    // Three reads for eight loads: the container, the package and the NCX, once each. One entry in
    // the contents shows that no second load added to the list.
    EXPECT_EQ(opened.decompressor->dataFileCalls, 3);
    EXPECT_EQ(opened.parser->book()->tableOfContents.size(), 1);
}

TEST(Parser, LinksInAnExtractedBookDoNotLeadOutOfIt) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("book"));
    // The folder is made before the parser sees it, so it is taken for a book unpacked earlier and
    // its files are looked for on disk.
    QDir().mkpath(folder + QStringLiteral("/OEBPS"));
    QFile secret(dir.filePath(QStringLiteral("secret.xhtml")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    // The file outside is a valid NCX with an entry. If the link were followed, the contents would
    // list "secret" instead of being empty.
    secret.write(ncx(navPoint("secret", "a.xhtml")));
    secret.close();
    // One link stands where the contents document belongs and the other where a page does, since
    // the two are read by different calls.
    ASSERT_TRUE(QFile::link(secret.fileName(), folder + QStringLiteral("/OEBPS/toc.ncx")));
    ASSERT_TRUE(QFile::link(secret.fileName(), folder + QStringLiteral("/OEBPS/page.xhtml")));

    BookFiles files;
    files.manifest = ncxItem + QStringLiteral("<item id=\"p\" href=\"page.xhtml\" media-type=\"application/xhtml+xml\"/>");
    ::testing::internal::CaptureStdout();
    const auto opened = open(files.files(), folder);
    const BookPtr book = load(opened);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Cannot find Table of Contents.\n");
    EXPECT_TRUE(book->tableOfContents.isEmpty());
    const ResourcePtr page = book->resources.findById(QStringLiteral("p"));
    // The page is in the manifest and its path lies in the book, so the resource is found; it is
    // reading through the link that gives nothing.
    EXPECT_FALSE(Platform::blockingWait(getHTMLContent(page)));
}
