/*
 * Pins the text each listed reader error reports, both directly and through its NSError form, and
 * the limits within which raw integers convert to display enum cases.
 */
#include <zEREZed/DisplayEnums.h>
#include <zEREZed/ReaderError.h>

#include <gtest/gtest.h>

using zEREZed::ReaderError;

TEST(ReaderError, EveryCaseDescribesItselfWithItsFixedText) {
    // The two path-carrying errors end their text with the given path. Container and OPF errors
    // share one text, so the text alone can't tell them apart.
    const std::pair<ReaderError, const char*> cases[] = {
        {ReaderError::invalidImage(QStringLiteral("/b/cover.jpg")), "Invalid image at path: /b/cover.jpg"},
        {ReaderError::cannotLoadHTML(QStringLiteral("/b/p.xhtml")), "Invalid html resource at path: /b/p.xhtml"},
        {ReaderError::bookNotAvailable(), "Book not found"},
        {ReaderError::errorInContainer(), "Invalid book format"},
        {ReaderError::errorInOpf(), "Invalid book format"},
        {ReaderError::authorNameNotAvailable(), "Author name not available"},
        {ReaderError::coverNotAvailable(), "Cover image not available"},
        {ReaderError::titleNotAvailable(), "Book title not available"},
        {ReaderError::fullPathEmpty(), "Book corrupted"},
        {ReaderError::opfIsMissingTOC(), "OPDF is missing the TOC"},
    };
    for (const auto& [error, text] : cases) {
        EXPECT_EQ(error.errorDescription(), QString::fromUtf8(text));
        EXPECT_EQ(error.toNSError().localizedDescription(), QString::fromUtf8(text));
    }
}

TEST(DisplayEnums, RawValuesOutsideTheCasesGiveNoCase) {
    using namespace zEREZed;
    // The conversions return an optional, so this comparison also fails on an empty result. Here 2
    // still converts and 3 no longer does.
    EXPECT_EQ(mediaOverlayStyle(2), MediaOverlayStyle::textColor);
    EXPECT_FALSE(mediaOverlayStyle(3));
    EXPECT_EQ(scrollDirection(3), ScrollDirection::defaultVertical);
    EXPECT_FALSE(scrollDirection(4));
    // A check of the upper limit alone would let this negative value through.
    EXPECT_FALSE(scrollDirection(-1));
    EXPECT_EQ(readerFont(3), ReaderFont::raleway);
    // Not the neighbour of the 3 above: this pair leaves 4 to 8 untested.
    EXPECT_FALSE(readerFont(9));
    EXPECT_EQ(readerFontSize(4), ReaderFontSize::xl);
    EXPECT_FALSE(readerFontSize(5));
}
