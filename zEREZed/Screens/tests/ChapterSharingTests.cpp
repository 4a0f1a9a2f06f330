/*
 * Checks the subject, HTML and plain text made for sharing a chapter or a passage, and then the
 * buttons and bars of a reader on screen. The sharing test needs no reader: it calls the two text
 * functions with a hand-made configuration and book. The bars test sets its configuration before
 * the reader is made, then switches the bars and compares the navigation bar with the status bar.
 */
#include "ReadingSurfaceSupport.h"

#include <zEREZed/Screens/ChapterSharing.h>

#include <Platform/UI/UIBarButtonItem.h>
#include <Platform/UI/UINavigationController.h>

using namespace zEREZed;
using ReadingSurface::waitUntil;

namespace {

TEST(ChapterSharing, SubjectsBodiesAndTextsOfChaptersAndPassages) {
    ReaderConfiguration configuration(std::nullopt, false);
    // Short, distinct words make it plain in the expected strings which setting each part came
    // from.
    configuration.localizedShareChapterSubject = QStringLiteral("S");
    configuration.localizedShareHighlightSubject = QStringLiteral("H");
    configuration.localizedShareAllExcerptsFrom = QStringLiteral("All");
    configuration.localizedShareBy = QStringLiteral("by");
    ePUB::Book book;
    book.metadata.titles = {QStringLiteral("T")};
    ePUB::Metadata::Author ann;
    ann.name = QStringLiteral("Ann");
    book.metadata.creators = {ann};

    // The carriage return and two line feeds become a single <br /> in the HTML, while the plain
    // text keeps them unchanged.
    const ShareTexts chapter = chapterShareTexts(configuration, book, QStringLiteral("One"), QStringLiteral("a\r\n\nb"));
    EXPECT_EQ(chapter.subject, QStringLiteral("S \u201CT\u201D"));
    EXPECT_EQ(chapter.html, QStringLiteral("<html><body><br /><hr> <p>a<br />b</p> <hr><br />"
                                           "<center><p style=\"color:gray\">All</p><b>T</b><br />by <i>Ann</i><br />"
                                           "</center></body></html>"));
    EXPECT_EQ(chapter.text, QStringLiteral("One\n\n\u201Ca\r\n\nb\u201D \n\nT \nby Ann"));

    const ShareTexts passage = passageShareTexts(configuration, book, QStringLiteral("One"), QStringLiteral("x\ny"));
    EXPECT_EQ(passage.subject, QStringLiteral("H \u201CT\u201D"));
    // Unlike a chapter, a passage has its chapter name in the HTML, in a paragraph of its own, and
    // its line break stays as it is.
    EXPECT_TRUE(passage.html.startsWith(QStringLiteral("<html><body><br /><hr> <p>One</p><p>x\ny</p> <hr><br />")));
    EXPECT_TRUE(passage.text.startsWith(QStringLiteral("One\n\n\u201Cx\ny\u201D")));

    // No title, no author, no chapter name, and a web link.
    configuration.localizedShareWebLink = QUrl(QStringLiteral("https://example.org/book"));
    // Missing parts leave their surroundings in place: empty bold and italic tags, a trailing "by
    // ", and two line breaks where the chapter name would stand. The subject alone drops the
    // quotation marks with the title.
    const ShareTexts bare = chapterShareTexts(configuration, ePUB::Book(), std::nullopt, QStringLiteral("z"));
    EXPECT_EQ(bare.subject, QStringLiteral("S"));
    EXPECT_TRUE(bare.html.contains(QStringLiteral("<b></b><br />by <i></i><br />")));
    EXPECT_EQ(bare.html.count(QStringLiteral("<a href=")), 1);
    EXPECT_TRUE(bare.html.contains(QStringLiteral("<a href=\"https://example.org/book\">https://example.org/book</a>")));
    EXPECT_TRUE(bare.text.endsWith(QStringLiteral(" \nby ")));
    EXPECT_TRUE(bare.text.startsWith(QStringLiteral("\n\n\u201Cz")));
}

class BarsTest : public ReadingSurface::ReadingSurfaceTest {};

TEST_F(BarsTest, ButtonsFollowTheConfigurationAndTheBarsToggle) {
    configuration->allowSharing = false;
    configuration->displayTitle = true;
    auto reader = makeReader(ReadingSurface::chaptersBook(2));
    auto container = show(reader);
    const auto center = container->contentViewController();
    auto& item = center->navigationItem();
    // Asserted and not just expected, since the next line dereferences the button.
    ASSERT_NE(item.leftBarButtonItem(), nullptr);
    EXPECT_FALSE(item.leftBarButtonItem()->image().isNull()); // the bundle's close icon
    EXPECT_EQ(item.rightBarButtonItems().size(), 1U); // fonts only: no sharing, no reading aloud
    EXPECT_EQ(item.title(), QStringLiteral("Generated"));

    // The bars start hidden; a toggle shows them and the status bar.
    const auto navigation = container->centerNavigationController();
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_TRUE(container->prefersStatusBarHidden());
    center->toggleBars();
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    EXPECT_FALSE(container->shouldHideStatusBar);
    EXPECT_FALSE(container->prefersStatusBarHidden());
    // Without hiding on tap, a toggle changes nothing.
    configuration->shouldHideNavigationOnTap = false;
    // The bars are showing by now, so a toggle that still worked would hide them and fail the
    // check.
    center->toggleBars();
    EXPECT_FALSE(navigation->isNavigationBarHidden());
}

} // namespace
