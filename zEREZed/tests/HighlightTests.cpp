/*
 * Checks how a highlight is read out of a page's HTML and how its style maps to numbers, class
 * names and colours. The helpers build a highlight element and run the matcher on it, and the
 * tests then compare the content, the context on both sides, the style and the offsets. Most cases
 * concern edges: unknown styles, malformed offsets, ids with pattern characters, and context
 * windows that would cut a character in half. No web view is needed, since the matcher works on
 * plain strings.
 */
#include <zEREZed/EPUBPageView.h>
#include <zEREZed/Highlight.h>
#include <zEREZed/ReaderConfiguration.h>

#include <Platform/Concurrency/BlockingWait.h>

#include <gtest/gtest.h>

using namespace zEREZed;
using namespace zEREZed::HighlightStyles;

namespace {

// Writes the element in the form the matcher looks for, attribute order included. The three values
// go in through a single arg() call, which replaces them in one pass, so a "%2" inside an id or
// text would not be filled in again.
QString element(const QString& id, const QString& className, const QString& inner) {
    return QStringLiteral("<highlight id=\"%1\" onclick=\"callHighlightURL(this);\" class=\"%2\">%3</highlight>")
        .arg(id, className, inner);
}

// The braces fill the matcher's input in the order text, id, start, end, book and page. The result
// is null when no element has the id, so tests assert it before reading fields.
std::shared_ptr<Highlight> match(const QString& text, const QString& id, const QString& start = QStringLiteral("1"),
                                 const QString& end = QStringLiteral("2")) {
    return Highlight::matchHighlight({text, id, start, end, QStringLiteral("book"), 3});
}

} // namespace

TEST(HighlightStyle, RawValuesClassesAndColours) {
    EXPECT_EQ(HighlightStyle{}, HighlightStyle::yellow);
    EXPECT_EQ(highlightStyleFromRawValue(4), HighlightStyle::underline);
    // The raw value lookup reports an unknown number as missing, whereas the class and colour
    // lookups below fall back to yellow for it.
    EXPECT_EQ(highlightStyleFromRawValue(5), std::nullopt);
    EXPECT_EQ(highlightStyleFromRawValue(-1), std::nullopt);

    const std::pair<qint64, const char*> classes[] = {{0, "highlight-yellow"}, {1, "highlight-green"},
                                                      {2, "highlight-blue"},   {3, "highlight-pink"},
                                                      {4, "highlight-underline"}, {7, "highlight-yellow"},
                                                      {-1, "highlight-yellow"}};
    for (const auto& [raw, name] : classes) {
        EXPECT_EQ(classForStyle(raw), QLatin1String(name)) << raw;
    }
    EXPECT_EQ(styleForClass(QStringLiteral("highlight-pink")), HighlightStyle::pink);
    // Class names are compared with case, so a different spelling counts as unknown and gives
    // yellow.
    EXPECT_EQ(styleForClass(QStringLiteral("Highlight-Green")), HighlightStyle::yellow);
    EXPECT_EQ(styleForClass(QString()), HighlightStyle::yellow);

    struct Case {
        qint64 raw;
        bool night;
        int r, g, b;
        double alpha;
    };
    // Night mode changes only the alpha: the underline keeps 240, 40, 20 but drops from 1.0 to
    // 0.6, and the other night rows use 0.9. The unknown value 9 takes the yellow of value 0.
    const Case colours[] = {{0, false, 255, 235, 107, 1.0}, {1, true, 192, 237, 114, 0.9},
                            {2, false, 173, 216, 255, 1.0}, {3, true, 255, 176, 202, 0.9},
                            {4, true, 240, 40, 20, 0.6},    {4, false, 240, 40, 20, 1.0},
                            {9, false, 255, 235, 107, 1.0}};
    for (const Case& c : colours) {
        const QColor colour = colorForStyle(c.raw, c.night);
        EXPECT_EQ(colour.red(), c.r) << c.raw;
        EXPECT_EQ(colour.green(), c.g) << c.raw;
        EXPECT_EQ(colour.blue(), c.b) << c.raw;
        // Alpha is stored in steps of 1/65535. 0.9 falls between two steps (58981.5), so it comes
        // back slightly off, well inside the tolerance.
        EXPECT_NEAR(colour.alphaF(), c.alpha, 1e-4) << c.raw << c.night;
    }
}

TEST(Highlight, ReadsTheElementWithItsContextStyleAndOffsets) {
    // The id h1 appears twice, and the blue element has to win because it comes first. Its context
    // stops at the nearest tag on each side, so neither the earlier paragraph nor "more" gets in.
    const QString page = QStringLiteral("<p>Before the first one</p><p>Start of para ") +
                         element(QStringLiteral("h1"), QStringLiteral("highlight-blue"),
                                 QStringLiteral("line one\n<span class=\"sentence\">line two</span>")) +
                         QStringLiteral(" and after it</p><p>more</p>") +
                         element(QStringLiteral("h1"), QStringLiteral("highlight-pink"), QStringLiteral("second"));
    const auto highlight = match(page, QStringLiteral("h1"), QStringLiteral("+12"), QStringLiteral("-3"));
    ASSERT_TRUE(highlight);
    // Once a sentence wrapper is present, only the wrapped text is kept, so "line one" is dropped.
    EXPECT_EQ(highlight->content, "line two");
    EXPECT_EQ(highlight->contentPre, "Start of para ");
    EXPECT_EQ(highlight->contentPost, " and after it");
    EXPECT_EQ(highlight->type, static_cast<int>(HighlightStyle::blue));
    EXPECT_EQ(highlight->startOffset, 12);
    EXPECT_EQ(highlight->endOffset, -3);
    EXPECT_EQ(highlight->bookId, "book");
    EXPECT_EQ(highlight->highlightId, "h1");
    EXPECT_EQ(highlight->page, 3);
    EXPECT_FALSE(highlight->noteForHighlight);
    EXPECT_TRUE(highlight->date.isValid());

    // The content may run across a line break, and an unknown class reads as type 0. An element
    // with nothing around it has empty context, not a failed match.
    const auto multiline = match(element(QStringLiteral("m"), QStringLiteral("odd"), QStringLiteral("a\nb")),
                                 QStringLiteral("m"));
    ASSERT_TRUE(multiline);
    EXPECT_EQ(multiline->content, "a\nb");
    EXPECT_EQ(multiline->type, 0);
    EXPECT_EQ(multiline->contentPre, "");
    EXPECT_EQ(multiline->contentPost, "");

    EXPECT_FALSE(match(page, QStringLiteral("h2")));
}

TEST(Highlight, OffsetsThatAreNotPlainIntegersAreMissing) {
    const QString page = element(QStringLiteral("x"), QStringLiteral("highlight-yellow"), QStringLiteral("t"));
    // Missing is written as -1. A sign alone, a leading space, trailing letters, a fraction and a
    // number beyond 64 bits all count as missing, and none is read in part: "12ab" does not give
    // 12.
    for (const char* text : {"", "1.5", "12ab", "+", "-", " 4", "99999999999999999999"}) {
        EXPECT_EQ(match(page, QStringLiteral("x"), QString::fromLatin1(text))->startOffset, -1) << text;
    }
    // A real 0 has to stay distinct from the -1 that stands for missing.
    EXPECT_EQ(match(page, QStringLiteral("x"), QStringLiteral("0"))->startOffset, 0);
}

TEST(Highlight, AnIdIsLookedForAsText) {
    // Pattern characters in an id neither break the search nor match other elements.
    const QString page = element(QStringLiteral("a1"), QStringLiteral("highlight-green"), QStringLiteral("one")) +
                         element(QStringLiteral("a(b"), QStringLiteral("highlight-pink"), QStringLiteral("two")) +
                         element(QStringLiteral("x.*"), QStringLiteral("highlight-blue"), QStringLiteral("three"));
    // Read as a pattern, ".*" would match any of the three elements and "a." would match a1. The
    // id "a(b" below would not even compile, because its bracket is never closed.
    EXPECT_FALSE(match(page, QStringLiteral(".*")));
    EXPECT_FALSE(match(page, QStringLiteral("a.")));
    ASSERT_TRUE(match(page, QStringLiteral("a(b")));
    EXPECT_EQ(match(page, QStringLiteral("a(b"))->content, "two");
    ASSERT_TRUE(match(page, QStringLiteral("x.*")));
    EXPECT_EQ(match(page, QStringLiteral("x.*"))->content, "three");
}

TEST(Highlight, ContextWindowsAreThirtyUnitsAndKeepSurrogatePairsWhole) {
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    const QString mark = element(QStringLiteral("s"), QStringLiteral("highlight-yellow"), QStringLiteral("x"));
    struct Case {
        QString before, after, pre, post;
    };
    // With the two units of the emoji in front, 29 letters make 31 units. A window of 30 would
    // begin on the second half of the pair, so that half is dropped and 29 letters remain. The
    // same happens mirrored on the other side.
    const QString a29 = QString(29, QLatin1Char('a'));
    const QString b29 = QString(29, QLatin1Char('b'));
    const Case cases[] = {
        // Plain text: exactly 30 units on either side.
        {QStringLiteral("xx") + a29 + QStringLiteral("a"), QStringLiteral("b") + b29 + QStringLiteral("yy"),
         a29 + QStringLiteral("a"), QStringLiteral("b") + b29},
        // A pair split by the window's edge is left out rather than cut in half.
        {face + a29, b29 + face, a29, b29},
        // A pair inside the window stays, and the markup cut keeps what follows the last tag.
        {QStringLiteral("<p>") + face + QStringLiteral("</p><p>") + face + QStringLiteral(" z"),
         QStringLiteral(" end</p>"), face + QStringLiteral(" z"), QStringLiteral(" end")},
    };
    // In the last row the text before the element is 16 units long and fits the window whole, so
    // only the cut after the last tag shortens it.
    for (const Case& c : cases) {
        const auto highlight = match(c.before + mark + c.after, QStringLiteral("s"));
        ASSERT_TRUE(highlight);
        EXPECT_EQ(highlight->contentPre, c.pre) << c.before.toStdString();
        EXPECT_EQ(highlight->contentPost, c.post) << c.after.toStdString();
    }
}

TEST(Highlight, SentenceWrappersAreRemoved) {
    // Text without a wrapper comes back unchanged. With wrappers, their contents are joined and
    // the text between them is lost, so "two" and "four" become "twofour". An empty wrapper does
    // not count as one, which leaves that text as it was.
    const std::pair<const char*, const char*> cases[] = {
        {"plain text", "plain text"},
        {"one <span class=\"sentence\">two</span> three <span class=\"sentence\">four</span>", "twofour"},
        {"a <span class=\"sentence\"></span> b", "a <span class=\"sentence\"></span> b"},
        {"<span class=\"sentence\">x\ny</span>", "x\ny"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(Highlight::removeSentenceSpam(QString::fromUtf8(text)), QString::fromUtf8(expected)) << text;
    }
}

// (What the store keeps: HighlightStoreTests.)
TEST(Highlight, RemovalWithoutAPageAnswersNone) {
    ::testing::internal::CaptureStdout();
    // The removal is asynchronous, so it is run to its end here before the result is compared.
    // With no page it must answer with no value and print nothing.
    EXPECT_EQ(Platform::blockingWait(Highlight::removeFromHTMLById(nullptr, QStringLiteral("h"))), std::nullopt);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}
