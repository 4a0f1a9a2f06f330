// The page script and style sheet of the module's bundle, run in the real web engine through
// the calls and reply parsing the reader uses.
#include <zEREZed/Highlight.h>
#include <zEREZed/NavigationDecision.h>
#include <zEREZed/PageHTML.h>
#include <zEREZed/PageScripts.h>
#include <zEREZed/ReaderConfiguration.h>
#include <zEREZed/ScriptReplies.h>

#include <Platform/Testing/TestPaths.h>
#include <Platform/Web/Schemes.h>
#include <Platform/Web/WebProfile.h>
#include <Platform/Web/WebView.h>

#include <Platform/Concurrency/BlockingWait.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zEREZed;
using Platform::blockingWait;
using Platform::Web::NavigationPolicy;
using Platform::Web::NavigationRequest;
using Platform::Web::WebProfile;
using Platform::Web::WebView;

namespace {

// Each test gets its own profile and web view, and the two work through the navigation policy: the
// page script sends its messages as navigations, the policy writes every request into m_requests
// before deciding, and the tests read the messages from there. Page-side state such as the
// sentence counter or the current mark therefore starts afresh with each test.
class PageScriptEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The roots are registered before the view is built on the profile, so the page's first
        // request for Style.css or Bridge.js already finds the bundle. The book root is an empty
        // temporary folder, because the page itself comes from a string and not from a file.
        m_profile = std::make_unique<WebProfile>();
        m_profile->addRoot(QStringLiteral("book"), m_book.path());
        m_profile->addRoot(QStringLiteral("bundle"),
                           Platform::Testing::sourceDir() + QStringLiteral("/zEREZed/resources/zEREZed_zEREZed.bundle"));
        m_view = std::make_unique<WebView>(*m_profile);
        // A request is recorded even when it is refused. Pages under the book scheme may load; a
        // message such as highlight-with-note is cancelled, which leaves the loaded page and its
        // script state in place for the next call.
        m_view->setNavigationPolicy([this](const NavigationRequest& request) {
            m_requests.push_back(request);
            return request.url.scheme() == Platform::Web::bookScheme() ? NavigationPolicy::allow : NavigationPolicy::cancel;
        });
        // The view is shown although no one sees it, since the tests measure laid-out positions
        // and wait for drawn frames. A height of 300 is less than the 500px block used below, so
        // that page is taller than the view.
        m_view->showOffScreen(QSize(400, 300));
    }
    // The view goes first because it was built on a reference to the profile. Its policy also
    // appends to m_requests, which is declared last and so would be destroyed before the view if
    // this were left to the destructor.
    void TearDown() override {
        m_view.reset();
        m_profile.reset();
    }

    // The body is wrapped in a minimal XHTML document and goes through pageDocument, as a chapter
    // would. The ASSERT inside ends only this helper when loading fails; the calling test goes on
    // with its next statement.
    void load(const QString& body, bool nightMode = false) {
        PageHTMLInputs inputs;
        inputs.cssFilePaths = {WebProfile::url(QStringLiteral("bundle"), QStringLiteral("Style.css")).toString()};
        inputs.jsFilePaths = {WebProfile::url(QStringLiteral("bundle"), QStringLiteral("Bridge.js")).toString()};
        inputs.mediaOverlayColor = QColor(0x6A, 0xCC, 0x50);
        inputs.nightMode = nightMode;
        const QString text = QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\"><head></head><body>%1</body></html>").arg(body);
        ASSERT_TRUE(blockingWait(m_view->loadHtml(pageDocument(text, inputs),
                                                  WebProfile::url(QStringLiteral("book"), QStringLiteral("OEBPS/one.xhtml")))));
    }
    // A reply passes only if it is non-empty text. A script that answers with a number or a
    // boolean gives nullopt here, so such results are either wrapped in String() or read from
    // evaluate() directly.
    std::optional<QString> js(const QString& script) { return textReply(blockingWait(m_view->evaluate(script))); }

    QTemporaryDir m_book;
    std::unique_ptr<WebProfile> m_profile;
    std::unique_ptr<WebView> m_view;
    std::vector<NavigationRequest> m_requests;
};

TEST_F(PageScriptEngineTest, displayClassesAndPositions) {
    load(QStringLiteral("<div style=\"height:500px\"></div><p id=\"target\">Here.</p>"), true);
    // Only nightMode was asked for by load(); the font, text size and overlay style are the
    // defaults of PageHTMLInputs. The computed background then shows that a style rule for the
    // class takes effect, which the class name alone would not.
    EXPECT_EQ(js(QStringLiteral("document.documentElement.className")),
              QStringLiteral("andada mediaOverlayStyle0 nightMode textSizeThree"));
    EXPECT_EQ(js(QStringLiteral("getComputedStyle(document.documentElement).backgroundColor")),
              QStringLiteral("rgb(19, 19, 19)"));
    js(PageScripts::nightMode(false));
    js(PageScripts::fontName(QStringLiteral("lato")));
    js(PageScripts::fontSize(QStringLiteral("textSizeFive")));
    js(PageScripts::mediaOverlayStyle(QStringLiteral("mediaOverlayStyle2")));
    // The order of the names follows the order of the calls. Turning night mode off drops its
    // class, and each setter takes out the old name of its kind and puts the new one last, so
    // andada becomes lato, then textSizeFive follows, then mediaOverlayStyle2.
    EXPECT_EQ(js(QStringLiteral("document.documentElement.className")),
              QStringLiteral("lato textSizeFive mediaOverlayStyle2"));
    EXPECT_EQ(js(QStringLiteral("getComputedStyle(document.documentElement).getPropertyValue('--media-overlay-color').trim()")),
              QStringLiteral("#6ACC50"));
    // The paragraph lies below a block of 500px, and page margins may add to that, hence a lower
    // bound. The missing id contains an apostrophe, so it also has to pass through the literal
    // escaping before the script can answer 0.
    EXPECT_GE(leadingNumber(js(PageScripts::anchorOffset(QStringLiteral("target"), ScrollDirection::vertical))), 500);
    EXPECT_EQ(leadingNumber(js(PageScripts::anchorOffset(QStringLiteral("it's missing"), ScrollDirection::vertical))), 0);
}

TEST_F(PageScriptEngineTest, sentencesReadingTimeAndMarks) {
    QString words;
    for (int i = 0; i < 450; ++i) {
        words += QStringLiteral("word ");
    }
    load(QStringLiteral("<p id=\"f1\">First one. Second one!</p><p id=\"f2\">%1</p>").arg(words));
    // The page holds 454 words, 450 from the loop and four in f1, and the script answers 3 as
    // text, which integerReply turns into a number.
    EXPECT_EQ(integerReply(js(PageScripts::readingTime())), 3);
    js(PageScripts::wrapSentences());
    const QString active = QStringLiteral("epub-media-overlay-playing");
    // The same call gives a different answer each time because the page keeps a sentence index and
    // moves it on. The sentences must have been wrapped first. The space after a full stop belongs
    // to the sentence before it, so the first ends in a space and the second does not.
    EXPECT_EQ(js(PageScripts::sentence(active)), QStringLiteral("First one. "));
    EXPECT_EQ(js(PageScripts::sentence(active)), QStringLiteral("Second one!"));
    // The length is a number, so js() drops it; the direct evaluate() below reads it. One marked
    // element after two calls means the mark moved from the first sentence to the second instead
    // of being added.
    EXPECT_EQ(js(QStringLiteral("document.querySelectorAll('.epub-media-overlay-playing').length")), std::nullopt);
    EXPECT_EQ(blockingWait(m_view->evaluate(QStringLiteral("document.querySelectorAll('.epub-media-overlay-playing').length"))).toInt(), 1);
    js(PageScripts::resetCurrentSentenceIndex());
    EXPECT_EQ(js(PageScripts::sentence(active)), QStringLiteral("First one. "));
    js(PageScripts::audioMark(QStringLiteral("my-class"), QStringLiteral("f2")));
    EXPECT_EQ(js(QStringLiteral("document.getElementById('f2').className")), QStringLiteral("my-class"));
}

TEST_F(PageScriptEngineTest, highlightsAnswerWhatTheReaderParses) {
    load(QStringLiteral("<p id=\"p\">Some words to keep.</p>"));
    // Range offsets count characters of the text node: in "Some words to keep." the word starts at
    // 5 and ends before 10. The same two numbers come back in the reply as strings.
    js(QStringLiteral("var range = document.createRange(); var text = document.getElementById('p').firstChild;"
                      "range.setStart(text, 5); range.setEnd(text, 10);"
                      "window.getSelection().removeAllRanges(); window.getSelection().addRange(range);"));
    EXPECT_EQ(js(PageScripts::selectedText()), QStringLiteral("words"));
    const auto reply = parseHighlightReply(js(PageScripts::highlight(QStringLiteral("highlight-blue"))));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->startOffset, QStringLiteral("5"));
    EXPECT_EQ(reply->endOffset, QStringLiteral("10"));
    // The page makes up the id, so the test takes it from the reply and has to stop here if there
    // is none. The calls without an argument below answer for the mark just made, which the page
    // holds as its current one.
    ASSERT_TRUE(reply->id);
    EXPECT_GT(reply->rect.width(), 0);
    EXPECT_EQ(js(PageScripts::highlightContent()), QStringLiteral("words"));
    EXPECT_EQ(js(PageScripts::highlightId()), *reply->id);
    EXPECT_EQ(js(PageScripts::removeHighlightById(*reply->id)), QStringLiteral("words"));
    // Removing the mark leaves the paragraph's markup as it was, with no empty element or
    // attribute behind.
    EXPECT_EQ(js(QStringLiteral("document.getElementById('p').innerHTML")), QStringLiteral("Some words to keep."));
    // Nothing selected: no reply, which the reader ignores.
    EXPECT_FALSE(parseHighlightReply(js(PageScripts::highlight(QStringLiteral("highlight-blue")))));
}

// The mark the script writes is what the reader reads back out of the page's HTML, and a
// click on it is a message that opens the menu at the mark.
TEST_F(PageScriptEngineTest, aMarkWithANoteIsReadBackFromThePageAndAClickOnItOpensTheMenu) {
    load(QStringLiteral("<p id=\"p\">Keep these <em>marked</em> words.</p>"));
    // The range starts in the text node before the em and ends in the one after it: 5 skips "Keep
    // ", and 6 takes in " words" but not the full stop. The mark therefore has to enclose an
    // element as well as text.
    js(QStringLiteral("var range = document.createRange(); var p = document.getElementById('p');"
                      "range.setStart(p.firstChild, 5); range.setEnd(p.lastChild, 6);"
                      "window.getSelection().removeAllRanges(); window.getSelection().addRange(range);"));
    const auto reply = parseHighlightReply(js(PageScripts::highlightWithNote(QStringLiteral("highlight-pink"))));
    ASSERT_TRUE(reply && reply->id);
    const auto html = js(PageScripts::html());
    ASSERT_TRUE(html);
    // The mark is looked up in the whole page's HTML by its id, and the offsets are handed over as
    // the strings the reply gave.
    Highlight::MatchingHighlight matching;
    matching.text = *html;
    matching.id = *reply->id;
    matching.startOffset = reply->startOffset;
    matching.endOffset = reply->endOffset;
    matching.bookId = QStringLiteral("book");
    matching.currentPage = 3;
    const auto highlight = Highlight::matchHighlight(matching);
    ASSERT_NE(highlight, nullptr) << html->toStdString();
    // The content keeps its markup, while the offsets count text only: "these marked words" has 18
    // characters, so a mark that starts at 5 ends at 23. Type 3 is the number highlightStyleClass
    // maps to highlight-pink.
    EXPECT_EQ(highlight->content, QStringLiteral("these <em>marked</em> words"));
    EXPECT_EQ(highlight->type, 3);
    EXPECT_EQ(highlight->contentPre, QStringLiteral("Keep "));
    EXPECT_EQ(highlight->startOffset, 5);
    EXPECT_EQ(highlight->endOffset, 23);

    // Selected again later, the mark becomes the current one and the menu opens at it.
    js(QStringLiteral("getSelection().removeAllRanges(); thisHighlight = null;"));
    // Requests from loading the page may be in the list already. Without clearing them the wait
    // below could end before the click's message has arrived.
    m_requests.clear();
    js(QStringLiteral("document.querySelector('highlight').click()"));
    // The coroutine reaches m_requests through the lambda's capture, and captures live in the
    // lambda object, not in the coroutine's frame. The lambda therefore has a name and outlives
    // the blockingWait that runs it.
    auto messageSeen = [this](WebView* view) -> Platform::Async<void> {
        while (m_requests.empty()) {
            co_await view->frameDrawn();
        }
    };
    blockingWait(messageSeen(m_view.get()));
    NavigationInput input;
    input.url = m_requests.back().url;
    input.hasReader = true;
    input.bookScheme = Platform::Web::bookScheme();
    const NavigationDecision decision = decideNavigation(input);
    EXPECT_EQ(input.url.scheme(), QStringLiteral("highlight-with-note"));
    EXPECT_EQ(decision.action, NavigationDecision::Action::showMenu);
    // The click sends the same rectangle the reply gave when the mark was made, and it makes the
    // clicked mark the current one again, so highlightId answers although thisHighlight had been
    // set to null.
    EXPECT_EQ(decision.rect, reply->rect);
    EXPECT_EQ(js(PageScripts::highlightId()), *reply->id);
}

// Kept marks go back into a page at their offsets, or where their passage is found again when
// the text there is not theirs; a passage the page no longer has is left out, and a passage's
// markup is only read, never run.
TEST_F(PageScriptEngineTest, keptMarksGoBackIntoThePage) {
    load(QStringLiteral("<p>Keep these <em>marked</em> words, then these <em>marked</em> words.</p>"));
    // The end is put 18 characters after the start, the length of "these marked words". The note
    // decides what a click sends: with one it is highlight-with-note, with nullopt it is
    // highlight.
    auto mark = [](const QString& id, int type, qint64 start, const QString& content, std::optional<QString> note) {
        return std::make_shared<Highlight>(QStringLiteral("book"), content, QString(), QString(), QDateTime(), id, 1,
                                           type, start, start + 18, std::move(note));
    };
    // In the paragraph's text the passage stands at 5 and at 30. The mark "second" says 36 and
    // lands on the one at 30, after "then". "moved" says 2 but its word is found at 25, and
    // "script" has only "Keep" as its text. "gone" is found nowhere, so three of the four are put
    // back.
    const QList<std::shared_ptr<Highlight>> marks{
        mark(QStringLiteral("second"), 2, 36, QStringLiteral("these <em>marked</em> words"), QStringLiteral("n")),
        mark(QStringLiteral("moved"), 4, 2, QStringLiteral("then"), std::nullopt),
        mark(QStringLiteral("gone"), 0, 5, QStringLiteral("nowhere"), std::nullopt),
        mark(QStringLiteral("script"), 1, 0, QStringLiteral("<img src=x onerror=\"document.title='ran'\">Keep"),
             std::nullopt),
    };
    EXPECT_EQ(js(PageScripts::restoreHighlights(marks)), QStringLiteral("3"));
    // The elements come in document order, which is why the list starts with "script" and not with
    // "second". The em inside the last passage does not split it: one element covers all three
    // words.
    EXPECT_EQ(js(QStringLiteral(
                  "Array.prototype.map.call(document.querySelectorAll('highlight'), function (h) {"
                  " return h.id + ':' + h.className + ':' + h.textContent + ':' + h.getAttribute('onclick'); }).join('|')")),
              QStringLiteral("script:highlight-green:Keep:return highlightClicked(this, 'highlight');|"
                             "moved:highlight-underline:then:return highlightClicked(this, 'highlight');|"
                             "second:highlight-blue:these marked words:return highlightClicked(this, 'highlight-with-note');"));
    // Put back again (the page's own load twice), nothing is marked twice.
    EXPECT_EQ(js(PageScripts::restoreHighlights(marks)), QStringLiteral("3"));
    EXPECT_EQ(js(QStringLiteral("String(document.querySelectorAll('highlight').length)")), QStringLiteral("3"));
    EXPECT_NE(js(QStringLiteral("document.title")), QStringLiteral("ran"));
}

TEST_F(PageScriptEngineTest, aListenedClickComesBackAsAMessageTheDecisionHears) {
    // The attribute's value has a space and an apostrophe, both of which must survive the way
    // through the message's address and back.
    load(QStringLiteral("<a class=\"note\" data-note=\"a note's text\" href=\"#\" "
                        "style=\"position:absolute;left:10px;top:20px\">n</a>"));
    const ClassBasedOnClickListener listener(QStringLiteral("note"), QStringLiteral("a.note"), QStringLiteral("data-note"),
                                             true, nullptr);
    js(PageScripts::addClickListener(listener));
    js(QStringLiteral("document.querySelector('a.note').dispatchEvent("
                      "new MouseEvent('click', {clientX: 12, clientY: 25, bubbles: true, cancelable: true}))"));
    // Here the list is not cleared, and it may hold requests of the page itself, so the wait looks
    // for the scheme of the newest request instead of for any request at all.
    auto messageSeen = [this](WebView* view) -> Platform::Async<void> {
        while (m_requests.empty() || m_requests.back().url.scheme() != QLatin1String("note")) {
            co_await view->frameDrawn();
        }
    };
    blockingWait(messageSeen(m_view.get()));
    NavigationInput input;
    input.url = m_requests.back().url;
    input.bookScheme = Platform::Web::bookScheme();
    // The decision is told which schemes belong to listeners; the name must match the one the
    // listener was made with. The point it returns is the clientX and clientY of the dispatched
    // event.
    input.listenerSchemes = {QStringLiteral("note")};
    const NavigationDecision decision = decideNavigation(input);
    ASSERT_EQ(decision.action, NavigationDecision::Action::clickListeners);
    ASSERT_EQ(decision.hits.size(), 1);
    EXPECT_EQ(decision.hits[0].content, QStringLiteral("a note's text"));
    EXPECT_EQ(decision.hits[0].point, QPointF(12, 25));
}

} // namespace
