/*
 * Checks the plain functions behind a comic page view: rewriting the viewport tag in a page's
 * HTML, building the scripts sent to the page, reading its size reply and deriving page sizes from
 * it. The last two form a chain: readSizeReply turns a "#"-separated string into PageSizeValues,
 * and derivePageSize turns those into sizes for comic or text mode. Most tests are tables of input
 * and exact expected output. Two others capture the log, whose wording and order are pinned too,
 * so changing a message means changing its test.
 */
#include <ComicEPUBSupport/PageViewport.h>

#include <Platform/LogCapture.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ComicEPUBSupport;

namespace {

// The tag expected when no complete pair of numeric dimensions is found, whether it replaces a
// declaration or is injected.
const QString fixed = QStringLiteral(
    R"(<meta name="viewport" content="initial-scale=1, maximum-scale=1, minimum-scale=1, user-scalable=no"/>)");

// The two-argument arg() fills both places in one pass, so text put in for the width is not
// searched again for markers.
QString withDimensions(const QString& width, const QString& height) {
    return QStringLiteral(R"(<meta name="viewport" content="width=%1, height=%2, initial-scale=1, maximum-scale=1, minimum-scale=1, user-scalable=no"/>)")
        .arg(width, height);
}

// Dimensions survive only as a pair of digits: a lone width=800, or width=device-width beside
// height=900, falls back to the fixed tag. The first declaration found decides what is replaced,
// and its text is then replaced wherever it recurs. So with width=10, width=30, width=10, the
// outer two change and the middle one stays. HTML with neither a viewport nor a head end comes
// back unchanged.
TEST(PageViewportTest, RewritesTheViewportDeclaration) {
    struct Case {
        const char* name;
        QString html;
        QString expected;
    } cases[] = {
        {"capitals keep their dimensions",
         QStringLiteral(R"(<head><META NAME="viewport" CONTENT="WIDTH=800, HEIGHT=1200"></head>)"),
         QStringLiteral("<head>") + withDimensions(QStringLiteral("800"), QStringLiteral("1200")) +
             QStringLiteral("</head>")},
        {"only a width", QStringLiteral(R"(<head><meta name="viewport" content="width=800"/></head>)"),
         QStringLiteral("<head>") + fixed + QStringLiteral("</head>")},
        {"device width", QStringLiteral(R"(<head><meta name="viewport" content="width=device-width, height=900"/></head>)"),
         QStringLiteral("<head>") + fixed + QStringLiteral("</head>")},
        {"only the first declaration, every exact occurrence of it",
         QStringLiteral(R"(<meta name="viewport" content="width=10,height=20"><meta name="viewport" content="width=30"><meta name="viewport" content="width=10,height=20">)"),
         withDimensions(QStringLiteral("10"), QStringLiteral("20")) +
             QStringLiteral(R"(<meta name="viewport" content="width=30">)") +
             withDimensions(QStringLiteral("10"), QStringLiteral("20"))},
        {"spaces and equals signs before the digits",
         QStringLiteral(R"(<meta content="width = 640 height=480" name="viewport">)"),
         withDimensions(QStringLiteral("640"), QStringLiteral("480"))},
        {"injected before every head end", QStringLiteral("<head></head><head></head>"),
         QStringLiteral("<head>") + fixed + QStringLiteral("\n</head><head>") + fixed + QStringLiteral("\n</head>")},
        {"nothing to do", QStringLiteral("<body>page</body>"), QStringLiteral("<body>page</body>")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rewriteViewport(c.html), c.expected) << c.name;
    }
}

// The first call takes the branch that keeps dimensions and the second the branch that injects,
// whose message comes last.
TEST(PageViewportTest, LogsEachBranchOfTheRewrite) {
    Platform::LogCapture capture(Platform::LogCapture::DebugLevel::Enabled);
    rewriteViewport(QStringLiteral(R"(<meta name="viewport" content="width=8, height=9">)"));
    rewriteViewport(QStringLiteral("</head>"));
    const auto messages = capture.messages(QStringLiteral("ComicEPUBSupport.EPUBPageView"));
    // Has to be an ASSERT: the lines below index up to messages[5], which would be out of range in
    // a shorter list.
    ASSERT_EQ(messages.size(), 6);
    EXPECT_EQ(messages[0], QStringLiteral("=== VIEWPORT REPLACEMENT (WITH DIMENSIONS) ==="));
    EXPECT_EQ(messages[3], QStringLiteral("Preserved dimensions: 8x9"));
    EXPECT_EQ(messages[5], QStringLiteral("No existing viewport found, injecting: ") + fixed);
}

// Numbers are written as JavaScript literals with a decimal part, so 500 becomes 500.0, and a
// missing width becomes null. The second argument is true for comic mode and false for text.
TEST(PageViewportTest, ScriptTexts) {
    EXPECT_EQ(resetScript(), QStringLiteral("kaviroResetLogs();"));
    EXPECT_EQ(scaleScript(500, PageRenderingMode::comic), QStringLiteral("kaviroAdjustContentScale(500.0, true);"));
    EXPECT_EQ(scaleScript(412.5, PageRenderingMode::text), QStringLiteral("kaviroAdjustContentScale(412.5, false);"));
    EXPECT_EQ(scaleScript(std::nullopt, PageRenderingMode::text), QStringLiteral("kaviroAdjustContentScale(null, false);"));
    // Pins the length as well as the start, so an edit anywhere in the query that alters its
    // length shows up here. The "#" after the first value is the separator that readSizeReply
    // expects.
    EXPECT_EQ(sizeQueryScript().size(), 139);
    EXPECT_TRUE(sizeQueryScript().startsWith(QStringLiteral("`${kaviroPageContentWidth}#")));
}

// Five fields are needed and later ones are ignored, as in 1#2#3#4#5#junk. The four sizes must be
// finite and not negative, which also rules out 1e400 because it overflows a double. The scale is
// held to less: -2 and Infinity pass, but an empty field does not. A leading space or a unit such
// as 1px makes the whole reply unreadable.
TEST(PageViewportTest, ReadsSizeReplies) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::optional<QString> reply;
        std::optional<PageSizeValues> expected;
    } cases[] = {
        {QStringLiteral("800#1200#400#600#0.5"), PageSizeValues{800, 1200, 400, 600, 0.5}},
        {QStringLiteral("800.9#1200.2#400.7#600.1#0.5"), PageSizeValues{800.9, 1200.2, 400.7, 600.1, 0.5}},
        {QStringLiteral("1#2#3#4#5#junk"), PageSizeValues{1, 2, 3, 4, 5}},
        {QStringLiteral("1#2#3#4#-2"), PageSizeValues{1, 2, 3, 4, -2}},
        {QStringLiteral("1#2#3#4#Infinity"), PageSizeValues{1, 2, 3, 4, inf}},
        {QStringLiteral("0#0#0#0#1e3"), PageSizeValues{0, 0, 0, 0, 1000}},
        {std::nullopt, std::nullopt},
        {QStringLiteral("1#2#3#4"), std::nullopt},
        {QStringLiteral(" 1#2#3#4#5"), std::nullopt},
        {QStringLiteral("1##3#4#5"), std::nullopt},
        {QStringLiteral("1px#2#3#4#5"), std::nullopt},
        {QStringLiteral("NaN#2#3#4#5"), std::nullopt},
        {QStringLiteral("1#Infinity#3#4#5"), std::nullopt},
        {QStringLiteral("1#2#-3#4#5"), std::nullopt},
        {QStringLiteral("1#2#3#1e400#5"), std::nullopt},
        {QStringLiteral("1#2#3#4#"), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto read = readSizeReply(c.reply);
        const QString name = c.reply.value_or(QStringLiteral("(none)"));
        // Stops the test on a mismatch, since the block below dereferences c.expected whenever a
        // value was read.
        ASSERT_EQ(read.has_value(), c.expected.has_value()) << name.toStdString();
        if (read) {
            // Exact comparison also works for the Infinity row, where a difference between the two
            // values would be NaN.
            EXPECT_EQ(read->width, c.expected->width) << name.toStdString();
            EXPECT_EQ(read->height, c.expected->height) << name.toStdString();
            EXPECT_EQ(read->scaledWidth, c.expected->scaledWidth) << name.toStdString();
            EXPECT_EQ(read->scaledHeight, c.expected->scaledHeight) << name.toStdString();
            EXPECT_EQ(read->scale, c.expected->scale) << name.toStdString();
        }
    }
}

// The four-field reply gives the first five messages, including a raw line in which the absent
// scale reads nil. The missing reply gives only four, as it has no fields to list.
TEST(PageViewportTest, LogsAnUnreadableReply) {
    Platform::LogCapture capture(Platform::LogCapture::DebugLevel::Enabled);
    readSizeReply(QStringLiteral("1#2#3#4"));
    readSizeReply(std::nullopt);
    const auto messages = capture.messages(QStringLiteral("ComicEPUBSupport.EPUBPageView"));
    const QStringList expected = {
        QStringLiteral("=== SIZE CALCULATION FROM JS ==="),
        QStringLiteral("Values string: 1#2#3#4"),
        QStringLiteral("❌ Unable to calculate page content size"),
        QStringLiteral(R"(Values: ["1", "2", "3", "4"])"),
        QStringLiteral("Raw values: width=1, height=2, scaledW=3, scaledH=4, scale=nil"),
        QStringLiteral("=== SIZE CALCULATION FROM JS ==="),
        QStringLiteral("Values string: nil"),
        QStringLiteral("❌ Unable to calculate page content size"),
        QStringLiteral("Values: nil"),
    };
    EXPECT_EQ(messages, expected);
}

// Comic mode drops fractions, 800.9 by 1200.2 becoming 800 by 1200, and ignores the size passed
// in. Text mode returns that size untouched, fractions included. Without one it keeps the reported
// width but not the height: 500 by 9000 gives 500 by 800.
TEST(PageViewportTest, DerivesThePageSize) {
    const PageSizeValues fractional{800.9, 1200.2, 400.7, 600.1, 0.5};
    const auto comic = derivePageSize(fractional, PageRenderingMode::comic, QSizeF(10, 10));
    EXPECT_EQ(comic.pageSize, QSizeF(800, 1200));
    EXPECT_EQ(comic.scaledSize, QSizeF(400, 600));
    EXPECT_EQ(comic.scale, 0.5);
    EXPECT_EQ(derivePageSize(fractional, PageRenderingMode::text, QSizeF(320.5, 480.25)).pageSize, QSizeF(320.5, 480.25));
    EXPECT_EQ(derivePageSize({500, 9000, 0, 0, 1}, PageRenderingMode::text, std::nullopt).pageSize, QSizeF(500, 800));
    // Sizes from the page are outside input: huge ones stay within 64-bit integers.
    const double huge = 1e300;
    const auto clamped = derivePageSize({huge, huge, huge, huge, 1}, PageRenderingMode::text, std::nullopt);
    // As a double this literal rounds up to 2^63, the same value that the largest 64-bit integer
    // converts to.
    EXPECT_LE(clamped.pageSize.height(), 9223372036854775807.0);
    EXPECT_EQ(static_cast<long long>(clamped.pageSize.width()), static_cast<long long>(wholeNumber(huge)));
    EXPECT_TRUE(std::isfinite(clamped.scaledSize.width()));
    // NaN needs an answer of its own, because its comparisons with any limit are false and a range
    // check alone would not settle it.
    EXPECT_EQ(wholeNumber(std::nan("")), 0);
}

} // namespace
