/*
 * Checks both directions of the talk with a page without running a web engine: the exact text of
 * the calls sent to it, and what is made of the answers that come back. Calls are built with their
 * arguments escaped into string literals, then compared character by character, since a page would
 * only reject a wrong call at run time. Replies pass through textReply first in the reader's way
 * of use, so the parsers take an optional string and have to cope with nothing at all. The cases
 * stand in tables checked with EXPECT, so one wrong row does not hide the others.
 */
#include <zEREZed/PageScripts.h>
#include <zEREZed/ReaderConfiguration.h>
#include <zEREZed/ScriptReplies.h>

#include <gtest/gtest.h>

using namespace zEREZed;

namespace {

TEST(PageScripts, everyCallHasItsExactText) {
    // The listener's name is given as "Tap" and must appear as "tap" in the call, because the
    // schemes of addresses are compared in lower case. The flag is written as the quoted text
    // "false", not as a boolean.
    ClassBasedOnClickListener listener(QStringLiteral("Tap"), QStringLiteral("a.note"), QStringLiteral("href"), false,
                                       nullptr);
    struct Case {
        QString script;
        const char* text;
    };
    // Of the four scroll directions only horizontal gives true; horizontal with vertical content
    // counts as vertical here. The overlay style and the click listener use double quotes where
    // the other calls use single ones. playAudio without an argument and playAudio with an empty
    // list are different calls.
    const Case cases[] = {
        {PageScripts::anchorOffset(QStringLiteral("ch1"), ScrollDirection::horizontal), "getAnchorOffset('ch1', true)"},
        {PageScripts::anchorOffset(QStringLiteral("ch1"), ScrollDirection::vertical), "getAnchorOffset('ch1', false)"},
        {PageScripts::anchorOffset(QStringLiteral("a"), ScrollDirection::horizontalWithVerticalContent), "getAnchorOffset('a', false)"},
        {PageScripts::anchorOffset(QStringLiteral("a"), ScrollDirection::defaultVertical), "getAnchorOffset('a', false)"},
        {PageScripts::showAnchor(QStringLiteral("深い"), true), "showAnchor('深い', true)"},
        {PageScripts::showAnchor(QStringLiteral("it's"), false), "showAnchor('it\\'s', false)"},
        {PageScripts::audioMark(QStringLiteral("playing"), QStringLiteral("f1")), "audioMarkID('playing','f1')"},
        {PageScripts::sentence(QStringLiteral("playing")), "getSentenceWithIndex('playing')"},
        {PageScripts::readingTime(), "getReadingTime()"},
        {PageScripts::nightMode(true), "nightMode(true)"},
        {PageScripts::nightMode(false), "nightMode(false)"},
        {PageScripts::fontName(QStringLiteral("lato")), "setFontName('lato')"},
        {PageScripts::fontSize(QStringLiteral("textSizeTwo")), "setFontSize('textSizeTwo')"},
        {PageScripts::mediaOverlayStyle(QStringLiteral("mediaOverlayStyle1")), "setMediaOverlayStyle(\"mediaOverlayStyle1\")"},
        {PageScripts::removeHighlightById(QStringLiteral("h1")), "removeHighlightById('h1')"},
        {PageScripts::documentHeight(), "document.documentElement.offsetHeight"},
        {PageScripts::selectedText(), "getSelectedText()"},
        {PageScripts::highlightContent(), "getHighlightContent()"},
        {PageScripts::highlight(QStringLiteral("highlight-blue")), "highlightString('highlight-blue')"},
        {PageScripts::highlightWithNote(QStringLiteral("highlight-pink")), "highlightStringWithNote('highlight-pink')"},
        {PageScripts::html(), "getHTML()"},
        {PageScripts::highlightId(), "getHighlightId()"},
        {PageScripts::addClickListener(listener), "addClassBasedOnClickListener(\"tap\", \"a.note\", \"href\", \"false\")"},
        {PageScripts::wrapSentences(), "wrappingSentencesWithinPTags()"},
        {PageScripts::emptyPage(), "document.documentElement.remove()"},
        {PageScripts::removeThisHighlight(), "removeThisHighlight()"},
        {PageScripts::resetCurrentSentenceIndex(), "resetCurrentSentenceIndex()"},
        {PageScripts::bodyText(), "getBodyText()"},
        {PageScripts::playAudio(), "playAudio()"},
        {PageScripts::playAudio({QStringLiteral("t1"), QStringLiteral("it's")}), "playAudio(['t1','it\\'s'])"},
        {PageScripts::playAudio({}), "playAudio([])"},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(testCase.script, QString::fromUtf8(testCase.text));
    }
}

// Text from a book must not be able to end the literal it is put in, whatever it contains.
TEST(PageScripts, argumentsFromBooksStayOneStringLiteral) {
    struct Case {
        const char* text;
        char quote;
        const char* literal;
    };
    const Case cases[] = {
        {"plain", '\'', "'plain'"},
        {"it's", '\'', "'it\\'s'"},
        {"say \"hi\"", '\'', "'say \"hi\"'"},
        {"say \"hi\"", '"', "\"say \\\"hi\\\"\""},
        {"back\\slash", '\'', "'back\\\\slash'"},
        {"');alert(1);('", '\'', "'\\');alert(1);(\\''"},
        {"line\nbreak\r", '\'', "'line\\nbreak\\r'"},
        {"tab\tzero", '\'', "'tab\\u0009zero'"},
        {"sep\u2028arator", '\'', "'sep\\u2028arator'"},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(scriptStringLiteral(QString::fromUtf8(testCase.text), QLatin1Char(testCase.quote)),
                  QString::fromUtf8(testCase.literal))
            << testCase.text;
    }
    // The same rule seen through a whole call: the text tries to supply its own second argument,
    // but stays inside the first, and the real second argument is still false.
    EXPECT_EQ(PageScripts::anchorOffset(QStringLiteral("x', true); steal('"), ScrollDirection::vertical),
              QStringLiteral("getAnchorOffset('x\\', true); steal(\\'', false)"));
}

TEST(PageScripts, playbackActiveClassAndHighlightStyleClass) {
    ePUB::Metadata metadata;
    // Without a matching meta the class has a default name, so a book that sets none can still be
    // marked while it is read aloud. With two matching metas the first one counts.
    EXPECT_EQ(playbackActiveClass(metadata), QStringLiteral("epub-media-overlay-playing"));
    ePUB::Metadata::Meta first;
    first.property = QStringLiteral("media:playback-active-class");
    first.value = QStringLiteral("first");
    ePUB::Metadata::Meta second = first;
    second.value = QStringLiteral("second");
    metadata.metaAttributes = {first, second};
    EXPECT_EQ(playbackActiveClass(metadata), QStringLiteral("first"));

    // Styles 0 to 4 have their own class. A number outside that range, such as 7 or -1, falls back
    // to yellow, so a stored preference with an unknown value still gives a visible mark.
    const std::pair<long long, const char*> styles[] = {{0, "highlight-yellow"}, {1, "highlight-green"},
                                                        {2, "highlight-blue"},   {3, "highlight-pink"},
                                                        {4, "highlight-underline"}, {7, "highlight-yellow"},
                                                        {-1, "highlight-yellow"}};
    for (const auto& [preference, name] : styles) {
        EXPECT_EQ(highlightStyleClass(preference), QString::fromUtf8(name)) << preference;
    }
}

TEST(ScriptReplies, onlyNonEmptyTextCounts) {
    EXPECT_EQ(textReply(QVariant(QStringLiteral("x"))), QStringLiteral("x"));
    // No value is converted: the number 12 does not become "12", and a list holding one string is
    // not that string. A null string counts as no reply, just as an invalid variant does.
    for (const QVariant& reply : {QVariant(), QVariant(QString()), QVariant(12), QVariant(true),
                                  QVariant(QVariantList{QStringLiteral("x")}), QVariant(QVariantMap{})}) {
        EXPECT_FALSE(textReply(reply)) << reply.typeName();
    }
}

TEST(ScriptReplies, readingTimeIsAStrictInteger) {
    // The whole text must be the number, with a sign allowed in front: no spaces, fraction or
    // exponent. The largest 64-bit value is still read, and a number beyond it gives no value
    // instead of wrapping round or stopping at the limit.
    const std::pair<const char*, std::optional<qint64>> cases[] = {
        {"12", 12},   {"+12", 12},         {"-3", -3},           {"0", 0},
        {"12.5", {}}, {"12 ", {}},         {"+", {}},            {"", {}},
        {" 12", {}},  {"1e3", {}},         {"99999999999999999999", {}},
        {"9223372036854775807", 9223372036854775807LL},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(integerReply(QString::fromUtf8(text)), value) << text;
    }
    EXPECT_FALSE(integerReply(std::nullopt));
}

TEST(ScriptReplies, anchorOffsetIsTheLeadingNumber) {
    // Far more lenient than the integer above: leading spaces and trailing text such as "px" are
    // passed over, and 7e1 is read as 70. Where no number leads, or there is no reply, the offset
    // is 0, the top of the page.
    const std::pair<const char*, double> cases[] = {
        {"120.5", 120.5}, {"120.5px", 120.5}, {"  -4", -4}, {"px", 0}, {"", 0}, {".5", 0.5}, {"7e1", 70},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_DOUBLE_EQ(leadingNumber(QString::fromUtf8(text)), value) << text;
    }
    EXPECT_EQ(leadingNumber(std::nullopt), 0);
}

TEST(ScriptReplies, highlightRepliesNeedTheirOffsets) {
    // The reply is a JSON array whose first element is an object, with the rectangle packed into a
    // string as origin and size: {{10, 20}, {30, 40}} is x 10, y 20, width 30, height 40.
    const auto parsed = parseHighlightReply(QStringLiteral(
        R"([{"rect":"{{10, 20}, {30, 40}}","startOffset":"3","endOffset":"9","id":"hl-1"}])"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->rect, QRectF(10, 20, 30, 40));
    EXPECT_EQ(parsed->startOffset, QStringLiteral("3"));
    EXPECT_EQ(parsed->endOffset, QStringLiteral("9"));
    EXPECT_EQ(parsed->id, QStringLiteral("hl-1"));

    // The rectangle and the id may be absent, which gives an empty rectangle and no id; the
    // offsets may not.
    const auto noRect = parseHighlightReply(QStringLiteral(R"([{"startOffset":"1","endOffset":"2"}])"));
    ASSERT_TRUE(noRect);
    EXPECT_EQ(noRect->rect, QRectF());
    EXPECT_FALSE(noRect->id);

    // Turned away in order: a missing end offset, an empty array, an object without its array, an
    // element that is no object, text that is not JSON, a bare object again, and offsets written
    // as numbers instead of strings.
    for (const char* reply : {R"([{"rect":"{{1, 2}, {3, 4}}","startOffset":"1"}])", "[]", "{}", "[1]", "not json",
                              R"({"rect":"x","startOffset":"1","endOffset":"2"})", R"([{"startOffset":1,"endOffset":2}])"}) {
        EXPECT_FALSE(parseHighlightReply(QString::fromUtf8(reply))) << reply;
    }
    EXPECT_FALSE(parseHighlightReply(std::nullopt));
}

TEST(ScriptReplies, rectanglesAndTouchPoints) {
    EXPECT_EQ(rectFromString(QStringLiteral("{{1.5, -2}, {3, 4}}")), QRectF(1.5, -2, 3, 4));
    // The braces are part of the format. Four numbers in a single pair, a missing height or a
    // letter in place of a number all give the empty rectangle.
    for (const char* text : {"", "{{1, 2}, {3}}", "{1, 2, 3, 4}", "{{a, 2}, {3, 4}}"}) {
        EXPECT_EQ(rectFromString(QString::fromUtf8(text)), QRectF()) << text;
    }
    // Both coordinates must be whole numbers, with an optional sign, and nothing may follow them.
    // A fraction, an empty value or a third parameter gives no point.
    EXPECT_EQ(eventTouchPoint(QStringLiteral("/clientX=10&clientY=20")), QPointF(10, 20));
    EXPECT_EQ(eventTouchPoint(QStringLiteral("/clientX=-5&clientY=+7")), QPointF(-5, 7));
    for (const char* text : {"/clientX=10.5&clientY=20", "/clientX=10", "/clientX=1&clientY=2&x=3", "/clientX=&clientY=2"}) {
        EXPECT_FALSE(eventTouchPoint(QString::fromUtf8(text))) << text;
    }
}

} // namespace
