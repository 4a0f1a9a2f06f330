/*
 * Checks the book model on objects built by hand: its defaults, the values derived from metadata,
 * the lookups of resources and the path from a page to its media overlay. The helpers make metas
 * of two kinds, by name and by property, and the tests use the difference to show which kind a
 * value is read from. Only the test of cached content needs a real file.
 */
#include <zEREZed/Book.h>
#include <zEREZed/EPUBResource.h>

#include <Platform/Concurrency/BlockingWait.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zEREZed::ePUB;

namespace {

// href and relativeHref get the same value, and fullHref is put under a fixed folder where no file
// is needed. A test that reads content sets fullHref itself.
ResourcePtr resource(const QString& id, const QString& href, std::optional<QString> properties = {}) {
    auto r = std::make_shared<Resource>();
    r->id = id;
    r->href = href;
    r->relativeHref = href;
    r->fullHref = QStringLiteral("/books/b1/") + href;
    r->properties = std::move(properties);
    return r;
}

// The EPUB 2 form of a meta, with its value in the content attribute.
Metadata::Meta namedMeta(const QString& name, const QString& content) {
    Metadata::Meta meta;
    meta.name = name;
    meta.content = content;
    return meta;
}

// The EPUB 3 form, with the property as an attribute and the value as the element's text.
Metadata::Meta propertyMeta(const QString& property, const QString& value) {
    Metadata::Meta meta;
    meta.property = property;
    meta.value = value;
    return meta;
}

} // namespace

TEST(Book, AFreshBookHasTheDocumentedDefaults) {
    Book book;
    EXPECT_FALSE(book.title());
    EXPECT_FALSE(book.authorName());
    EXPECT_FALSE(book.hasAudio());
    EXPECT_EQ(book.layoutMode(), Book::LayoutMode::unknown);
    EXPECT_EQ(book.primaryWritingMode(), WritingMode::horizontalLR);
    EXPECT_FALSE(book.originalResolution());
    EXPECT_TRUE(book.isReflowable());
    EXPECT_EQ(book.metadata.language, "en-US");
    EXPECT_EQ(book.metadata.format, "application/epub+zip");
    EXPECT_EQ(book.numberOfSpineReferences(), 0);
}

TEST(Book, WritingModeAndLayoutComeFromTheirMetasExactly) {
    Book book;
    book.metadata.metaAttributes = {namedMeta("primary-writing-mode", "horizontal-rl")};
    EXPECT_EQ(book.primaryWritingMode(), WritingMode::horizontalRL);
    // The comparison is case-sensitive, so the capitals are not recognised and the default mode
    // stays.
    book.metadata.metaAttributes = {namedMeta("primary-writing-mode", "HORIZONTAL-RL")};
    EXPECT_EQ(book.primaryWritingMode(), WritingMode::horizontalLR);

    // A layout given by name is ignored; only the property form counts.
    book.metadata.metaAttributes = {namedMeta("rendition:layout", "pre-paginated")};
    EXPECT_EQ(book.layoutMode(), Book::LayoutMode::unknown);
    // With two layout metas the first one decides.
    book.metadata.metaAttributes = {propertyMeta("rendition:layout", "pre-paginated"),
                                    propertyMeta("rendition:layout", "reflowable")};
    EXPECT_EQ(book.layoutMode(), Book::LayoutMode::prePaginated);
    EXPECT_FALSE(book.isReflowable());
}

TEST(Book, ReflowableWithoutLayoutMetaComparesSpineAndTopLevelContents) {
    const ResourcePtr a = resource("a", "a.xhtml");
    const ResourcePtr b = resource("b", "b.xhtml");
    const ResourcePtr c = resource("c", "c.xhtml");
    const ResourcePtr nav = resource("nav", "nav.xhtml", QStringLiteral("nav"));
    Book book;
    // Three spine items, one of them the navigation page, against two top-level entries still
    // count as reflowable.
    book.spine.spineReferences = {{true, a}, {true, b}, {true, nav}};
    book.tableOfContents = {std::make_shared<TOCReference>("A", a, ""),
                            std::make_shared<TOCReference>("B", b, "")};
    EXPECT_TRUE(book.isReflowable());

    // Now four spine items stand against a single top-level entry. B and C are nested below A and
    // do not make up the difference.
    book.spine.spineReferences.append({true, c});
    book.tableOfContents = {std::make_shared<TOCReference>(
        "A", a, "", QList<TOCReferencePtr>{std::make_shared<TOCReference>("B", b, ""),
                                           std::make_shared<TOCReference>("C", c, "")})};
    EXPECT_FALSE(book.isReflowable());
}

TEST(Book, OriginalResolutionAcceptsOnlyTwoFinitePositiveNumbers) {
    // The text has to be two numbers joined by one lower-case "x", without spaces or further
    // parts. Infinity and nan are refused although they can be read as numbers, and "1e999" is too
    // large for a double. Zero and negative sizes are refused as well.
    const std::pair<const char*, std::optional<QSizeF>> cases[] = {
        {"1536x2048", QSizeF(1536, 2048)},
        {"1536.5x2048", QSizeF(1536.5, 2048)},
        {"1536X2048", std::nullopt},
        {" 1536x2048", std::nullopt},
        {"1536x2048 ", std::nullopt},
        {"1536x2048x1", std::nullopt},
        {"infx2048", std::nullopt},
        {"1536xnan", std::nullopt},
        {"-1536x2048", std::nullopt},
        {"0x2048", std::nullopt},
        {"1e999x2048", std::nullopt},
    };
    for (const auto& [content, expected] : cases) {
        // A new book for each case, so no value carries over from the one before.
        Book book;
        book.metadata.metaAttributes = {namedMeta("original-resolution", QString::fromUtf8(content))};
        EXPECT_EQ(book.originalResolution(), expected) << content;
    }
}

TEST(Book, SpineResourceOutsideTheSpineIsAbsent) {
    Book book;
    book.spine.spineReferences = {{true, resource("a", "a.xhtml")}};
    EXPECT_TRUE(book.spineResource(0));
    // The only valid index is 0; -1 and 1 are its neighbours on either side, and both give no
    // resource.
    EXPECT_FALSE(book.spineResource(-1));
    EXPECT_FALSE(book.spineResource(1));
}

TEST(Resource, NavAndBasePathFollowTheirFieldsExactly) {
    EXPECT_TRUE(resource("n", "n.xhtml", QStringLiteral("nav"))->isNavResource());
    // The whole properties text has to equal "nav"; a list with "nav" among other words does not
    // count.
    EXPECT_FALSE(resource("n", "n.xhtml", QStringLiteral("nav scripted"))->isNavResource());
    EXPECT_FALSE(resource("n", "n.xhtml")->isNavResource());
    const ResourcePtr chapter = resource("c", "OEBPS/ch1.xhtml");
    // The base path is fullHref without its last part.
    EXPECT_EQ(chapter->basePath(), QStringLiteral("/books/b1/OEBPS"));
    // fullHref is unchanged here, so it is the href that decides whether there is a base path.
    chapter->href = QString();
    EXPECT_FALSE(chapter->basePath());
}

TEST(Resource, HTMLContentIsCachedAfterTheFirstSuccessfulRead) {
    QTemporaryDir dir;
    const ResourcePtr page = resource("p", "p.xhtml");
    page->fullHref = dir.filePath(QStringLiteral("p.xhtml"));
    // The file does not exist yet. This failure must not be cached, or the read after the file is
    // written would fail too.
    EXPECT_FALSE(Platform::blockingWait(getHTMLContent(page)));

    QFile file(*page->fullHref);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<p>é</p>");
    file.close();
    EXPECT_EQ(Platform::blockingWait(getHTMLContent(page)), QStringLiteral("<p>é</p>"));
    // With the file gone, the same answer can only come from the cache.
    QFile::remove(*page->fullHref);
    EXPECT_EQ(Platform::blockingWait(getHTMLContent(page)), QStringLiteral("<p>é</p>"));
    // The image content does not use the cached text, so without the file it is absent.
    EXPECT_FALSE(Platform::blockingWait(getImageContent(page)));
}

TEST(Resources, LookupsAreExactAndScanInManifestOrder) {
    Resources resources;
    const ResourcePtr first = resource("x", "Text/ch1.xhtml", QStringLiteral("nav"));
    const ResourcePtr second = resource("y", "Text/ch2.xhtml", QStringLiteral("nav"));
    // A resource without an href is not kept: three are added, but the count below is 2.
    auto noHref = std::make_shared<Resource>();
    resources.add(first);
    resources.add(second);
    resources.add(noHref);
    EXPECT_EQ(resources.count(), 2);
    EXPECT_EQ(resources.findByHref(QStringLiteral("Text/ch1.xhtml")), first);
    EXPECT_FALSE(resources.findByHref(QStringLiteral("../Text/ch1.xhtml")));
    // Both resources have the property "nav"; the one added first is found.
    EXPECT_EQ(resources.findByProperty(QStringLiteral("nav")), first);
    EXPECT_EQ(resources.findById(QStringLiteral("y")), second);
    EXPECT_FALSE(resources.containsById(std::nullopt));

    // A resource added under an href already in use takes the place of the earlier one. The
    // replacement has no properties, so the search for "nav" now reaches the second resource.
    const ResourcePtr replacement = resource("z", "Text/ch1.xhtml");
    resources.add(replacement);
    EXPECT_EQ(resources.findByHref(QStringLiteral("Text/ch1.xhtml")), replacement);
    EXPECT_EQ(resources.findByProperty(QStringLiteral("nav")), second);
}

TEST(Book, SmilFileForResourceFollowsTheMediaOverlayId) {
    Book book;
    const ResourcePtr page = resource("p", "p.xhtml");
    const ResourcePtr overlay = resource("mo", "p.smil");
    book.resources.add(page);
    book.resources.add(overlay);
    // The lookup goes from the page's overlay id to a resource and from that resource's href to
    // the parsed file. The three refusals break it at each step in turn: no id, an id that no
    // resource has, and a resource without a parsed file.
    EXPECT_FALSE(book.smilFileForResource(page));
    page->mediaOverlay = QStringLiteral("nobody");
    EXPECT_FALSE(book.smilFileForResource(page));
    page->mediaOverlay = QStringLiteral("mo");
    EXPECT_FALSE(book.smilFileForResource(page));
    // The key has to be the overlay's href, not its id.
    book.smils->smils.insert(QStringLiteral("p.smil"), SmilFile{overlay, {}});
    ASSERT_TRUE(book.smilFileForResource(page));
    EXPECT_EQ(book.smilFileForResource(page)->resource, overlay);
    EXPECT_TRUE(book.hasAudio());
}
