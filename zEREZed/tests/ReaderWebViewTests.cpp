/*
 * Runs the web view's menu actions (highlight, note, share, define, play) against a fake page. An
 * action asks the page a question by script, the test's reply function answers it, and the action
 * then turns to the recording center, the dictionary or the audio player. The fakes log what
 * reaches them: scripts, menu rectangles, selection toggles, notes and shares, and the tests
 * compare those logs. The logs grow through a test, so a count covers all earlier calls unless the
 * test clears the log first.
 */
#include "ReaderFakes.h"
#include "TestBooks.h"

#include <zEREZed/EditMenu.h>
#include <zEREZed/PageWebView.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Testing.h>
#include <Platform/UserDefaults.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zEREZed;
using namespace zEREZed::testbooks;
using Platform::blockingWait;
using Platform::Testing::eventually;

namespace {

// Stands in for the cell type that the recording center needs as its template argument. Code that
// asks it for a page view gets null.
struct NoCell final : ReaderPageCell {
    std::shared_ptr<ReaderPageView> pageView() override { return nullptr; }
};
using Center = RecordingCenter<NoCell>;

struct Player final : ReaderAudioPlayer {
    void stop(bool) override {}
    void play() override { ++plays; }
    int plays = 0;
};

struct Dictionary final : ReaderDictionaryPresenter {
    // Term and tint are joined into one entry, such as "word #6acc50", so a single comparison
    // checks both.
    void showDefinition(const QString& term, const QColor& tint) override { shown << term + u' ' + tint.name(); }
    QStringList shown;
};

// The dictionary is null until a test sets it, so by default there is nobody to present a
// definition.
struct WebViewDelegate final : EPUBReaderWebViewDelegate {
    std::shared_ptr<ReaderDictionaryPresenter> viewControllerForPresentingUIReferenceLibrary() override {
        return dictionary;
    }
    std::shared_ptr<Dictionary> dictionary;
};

// The page as getHTML() returns it. The id h1 must match the id in the scripted replies, since the
// mark is looked up by it, and the class highlight-pink is where the expected type 3 comes from.
const QString highlightPage = QStringLiteral(
    "<p>Before the words <highlight id=\"h1\" onclick=\"callHighlightURL(this);\" class=\"highlight-pink\">"
    "marked words</highlight> after.</p>");

// Joins a reader, its configuration, a container with a recording center and a fake web view. The
// standard preferences go to a file in a fresh folder, so settings made in one test do not reach
// another.
class ReaderWebViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::UserDefaults::setStandardStorageFile(m_folder.filePath(QStringLiteral("defaults.dat")));
        auto decompressor = std::make_shared<MemoryDecompressor>(
            QStringLiteral("/books/book.epub"), QMap<QString, QByteArray>{{QStringLiteral("mimetype"), "x"}});
        m_configuration = std::make_shared<ReaderConfiguration>(std::nullopt, false);
        m_configuration->localizedShareImageQuote = QStringLiteral("Image");
        m_configuration->localizedShareTextQuote = QStringLiteral("Text");
        m_configuration->localizedCancel = QStringLiteral("Cancel");
        m_configuration->tintColor = QColor(QStringLiteral("#6acc50"));
        m_reader = EPUBReader::make(decompressor, m_configuration);
        // The tests expect the book id "The.Book": only the last suffix is dropped and the inner
        // dot stays.
        m_reader->book()->name = QStringLiteral("The.Book.epub");
        m_container->held = m_reader;
        m_reader->setReaderContainer(m_container);
        m_view->setReader(m_reader);
        m_view->setReaderDelegate(m_delegate);
    }
    std::shared_ptr<Center> center() const { return m_container->center; }
    // Runs whatever the web view's actions started on the main actor.
    static void settle() {
        // Each turn queues an empty task on the main actor and blocks until it has run, which
        // gives work queued earlier its chance to run. Several turns are taken because an action
        // that waits for a script continues in a later turn; an action with a longer chain of
        // waits could need more of them.
        for (int turn = 0; turn < 3; ++turn) {
            blockingWait(Platform::Task<void>::on(Platform::MainActor::shared(), [] {}));
        }
    }

    QTemporaryDir m_folder;
    std::shared_ptr<ReaderConfiguration> m_configuration;
    std::shared_ptr<EPUBReader> m_reader;
    std::shared_ptr<FakeContainer<Center>> m_container = std::make_shared<FakeContainer<Center>>();
    std::shared_ptr<FakePageWebView> m_view = std::make_shared<FakePageWebView>();
    std::shared_ptr<WebViewDelegate> m_delegate = std::make_shared<WebViewDelegate>();
};

TEST(EditMenu, theTableOfActionsByState) {
    EXPECT_EQ(editMenuAction(QStringLiteral("highlightWithNote:")), EditMenuAction::highlightWithNote);
    // The trailing colon is part of the selector, so the bare name matches no action.
    EXPECT_EQ(editMenuAction(QStringLiteral("highlightWithNote")), std::nullopt);
    for (const auto action : {EditMenuAction::share, EditMenuAction::highlight, EditMenuAction::highlightWithNote,
                              EditMenuAction::updateHighlightNote, EditMenuAction::define, EditMenuAction::play,
                              EditMenuAction::copy}) {
        EXPECT_EQ(editMenuAction(editMenuSelector(action)), action);
    }

    EditMenuState on;
    on.useReaderMenuController = true;
    // Captures the base state by value and changes a copy, so each state below differs from the
    // base only in the flags its own line sets.
    auto with = [on](auto change) {
        EditMenuState state = on;
        change(state);
        return state;
    };
    const EditMenuState oneWord = with([](EditMenuState& s) { s.isOneWord = true; });
    const EditMenuState sharing = with([](EditMenuState& s) { s.allowSharing = true; });
    const EditMenuState audio = with([](EditMenuState& s) { s.bookHasMediaOverlays = true; });
    const EditMenuState speech = with([](EditMenuState& s) { s.enableTTS = true; });
    // The share state also sets the one-word and sharing flags, and the colour state also sets
    // speech. Each of those flags offers actions on its own, so the all-false rows show that the
    // two modes override them.
    const EditMenuState share = with([](EditMenuState& s) { s.isShare = s.isOneWord = s.allowSharing = true; });
    const EditMenuState colours = with([](EditMenuState& s) { s.isColors = s.enableTTS = true; });
    struct Row {
        const char* name;
        EditMenuState state;
        // highlight, highlightWithNote, updateHighlightNote, define, play, share, copy
        std::array<bool, 7> offered;
    };
    const Row rows[] = {
        {"two words", on, {true, true, true, false, false, false, false}},
        {"one word", oneWord, {true, true, true, true, false, false, false}},
        {"sharing", sharing, {true, true, true, false, false, true, true}},
        {"media overlays", audio, {true, true, true, false, true, false, false}},
        {"speech", speech, {true, true, true, false, true, false, false}},
        {"share mode", share, {false, false, false, false, false, false, false}},
        {"colour mode", colours, {false, false, false, false, false, false, false}},
    };
    // Must keep the order of the columns in Row::offered, because the loop pairs the two by index.
    const EditMenuAction order[] = {EditMenuAction::highlight, EditMenuAction::highlightWithNote,
                                    EditMenuAction::updateHighlightNote, EditMenuAction::define,
                                    EditMenuAction::play, EditMenuAction::share, EditMenuAction::copy};
    for (const Row& row : rows) {
        for (std::size_t index = 0; index < 7; ++index) {
            // The last argument is the web view's own answer. It is true throughout, so each false
            // in the table shows that the reader's menu does not fall back on it.
            EXPECT_EQ(canPerformEditMenuAction(order[index], row.state, true), row.offered[index])
                << row.name << " " << index;
        }
        EXPECT_FALSE(canPerformEditMenuAction(std::nullopt, row.state, true)) << row.name; // e.g. "paste:"
    }
    // Without the reader's menu, the web view answers for itself.
    const EditMenuState off = with([](EditMenuState& s) { s.useReaderMenuController = false; s.isShare = true; });
    EXPECT_TRUE(canPerformEditMenuAction(EditMenuAction::highlight, off, true));
    EXPECT_FALSE(canPerformEditMenuAction(EditMenuAction::copy, off, false));
}

TEST_F(ReaderWebViewTest, theMenuCheckReadsTheReaderAndTheFlags) {
    m_configuration->allowSharing = false;
    m_configuration->enableTTS = false;
    m_view->setIsOneWord(true);
    EXPECT_TRUE(m_view->canPerformAction(QStringLiteral("define:")));
    EXPECT_FALSE(m_view->canPerformAction(QStringLiteral("play:")));
    EXPECT_FALSE(m_view->canPerformAction(QStringLiteral("copy:")));
    // Speech is still off, so this one overlay document is what makes "play:" available.
    m_reader->book()->smils->smils.insert(QStringLiteral("one.smil"), ePUB::SmilFile{});
    EXPECT_TRUE(m_view->canPerformAction(QStringLiteral("play:")));
    m_view->setIsOneWord(false);
    EXPECT_FALSE(m_view->canPerformAction(QStringLiteral("define:")));
    m_configuration->useReaderMenuController = false;
    // With the reader's menu off the view's own answer applies, and here that is yes for "copy:"
    // and no for "highlight:".
    EXPECT_TRUE(m_view->canPerformAction(QStringLiteral("copy:")));
    EXPECT_FALSE(m_view->canPerformAction(QStringLiteral("highlight:")));
}

TEST_F(ReaderWebViewTest, aHighlightShowsTheMenuAtTheMarkedText) {
    QString answer;
    // The answer is captured by reference, so each case below can change what the page says
    // without installing a new function.
    m_view->reply = [&answer](const QString& script) -> QVariant {
        return script == QLatin1String("getHTML()") ? highlightPage : answer;
    };
    // The page sends offsets as strings and the rectangle as text, origin first and then size:
    // "{{10, 20}, {30, 40}}" has to become QRectF(10, 20, 30, 40).
    const QString complete = QStringLiteral(
        R"([{"rect":"{{10, 20}, {30, 40}}","startOffset":"3","endOffset":"9","id":"h1"}])");
    struct Case {
        qint64 style;
        QString reply;
        const char* script;
        QList<QRectF> menu;
        bool saysNoJSON;
        bool kept = false; // the mark read back from the page and kept
    };
    const Case cases[] = {
        {2, complete, "highlightString('highlight-blue')", {QRectF(10, 20, 30, 40)}, false, true},
        {7, complete, "highlightString('highlight-yellow')", {QRectF(10, 20, 30, 40)}, false, true},
        {0, QStringLiteral(R"([{"rect":"{{10, 20}, {30, 40}}","startOffset":"3"}])"),
         "highlightString('highlight-yellow')", {}, false},
        {0, QStringLiteral(R"([{"startOffset":"3","endOffset":"9"}])"), "highlightString('highlight-yellow')",
         {QRectF()}, false}, // no rectangle: the zero one hides the menu
        {1, QStringLiteral("not json"), "highlightString('highlight-green')", {}, true},
        {1, QStringLiteral("[]"), "highlightString('highlight-green')", {}, false},
        {1, QStringLiteral(R"({"startOffset":"3","endOffset":"9"})"), "highlightString('highlight-green')", {}, false},
        {1, QString(), "highlightString('highlight-green')", {}, false}, // no reply
    };
    for (const Case& c : cases) {
        m_reader->setCurrentHighlightStyle(c.style);
        answer = c.reply;
        m_view->scripts.clear();
        m_view->menu.clear();
        // The message is written to standard output, so it has to be captured around the call to
        // be compared.
        testing::internal::CaptureStdout();
        blockingWait(m_view->highlight());
        const std::string out = testing::internal::GetCapturedStdout();
        QStringList scripts{QString::fromLatin1(c.script)};
        // Only a complete reply, with both offsets and an id, leads to a second script. It fetches
        // the page so that the marked words and their style can be read back.
        if (c.kept) {
            scripts << QStringLiteral("getHTML()");
        }
        EXPECT_EQ(m_view->scripts, scripts) << c.reply.toStdString();
        EXPECT_EQ(m_view->menu, c.menu) << c.reply.toStdString();
        EXPECT_EQ(out, c.saysNoJSON ? "Could not receive JSON\n" : "") << c.reply.toStdString();
    }
    // The mark is kept for the book, with the style the page gave it.
    const auto kept = Highlight::allByBookId(*m_configuration, QStringLiteral("The.Book"), std::nullopt);
    // Two of the cases kept a mark with the id h1, yet one record remains, so keeping the same id
    // again does not add a duplicate. Those cases ran with styles 2 and 7, while the record has
    // type 3, because the type is taken from the highlight-pink class in the page.
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0]->highlightId, QStringLiteral("h1"));
    EXPECT_EQ(kept[0]->content, QStringLiteral("marked words"));
    EXPECT_EQ(kept[0]->type, 3);
    EXPECT_EQ(kept[0]->startOffset, 3);

    // A script error ends the action quietly.
    m_view->reply = [](const QString&) -> QVariant { throw std::runtime_error("ReferenceError"); };
    m_view->menu.clear();
    blockingWait(m_view->highlight());
    EXPECT_TRUE(m_view->menu.isEmpty());
}

TEST_F(ReaderWebViewTest, aHighlightWithANoteAsksForTheNoteEditor) {
    m_reader->setCurrentHighlightStyle(3);
    // The center's page number is what the note must carry as its page, checked below as 4.
    center()->pageNumber = 4;
    QString highlightAnswer =
        QStringLiteral(R"([{"rect":"{{1, 2}, {3, 4}}","startOffset":"16","endOffset":"28","id":"h1"}])");
    QVariant htmlAnswer = highlightPage;
    // An empty answer sends the action on to highlightStringWithNote. An id here would make it
    // open that mark instead.
    QString markAnswer; // no mark meant: the selection is marked anew
    m_view->reply = [&](const QString& script) -> QVariant {
        if (script == QLatin1String("getNoteHighlightId()")) {
            return markAnswer;
        }
        return script == QLatin1String("getHTML()") ? htmlAnswer : QVariant(highlightAnswer);
    };
    blockingWait(m_view->highlightWithNote());
    // The order matters: first ask whether a mark is meant, then mark the selection, then read the
    // page, which shows the new mark only after the second step.
    EXPECT_EQ(m_view->scripts,
              (QStringList{QStringLiteral("getNoteHighlightId()"), QStringLiteral("highlightStringWithNote('highlight-pink')"),
                           QStringLiteral("getHTML()")}));
    EXPECT_EQ(m_view->interactionToggles, 1);
    ASSERT_EQ(center()->notes.size(), 1);
    // False because the highlight was only just made, so the editor opens for a new note and not
    // to edit an existing one.
    EXPECT_EQ(center()->noteEdits, QList<bool>{false});
    const auto& note = *center()->notes[0];
    EXPECT_EQ(note.content, QStringLiteral("marked words"));
    EXPECT_EQ(note.highlightId, QStringLiteral("h1"));
    EXPECT_EQ(note.bookId, QStringLiteral("The.Book"));
    EXPECT_EQ(note.page, 4);
    EXPECT_EQ(note.startOffset, 16);
    EXPECT_EQ(note.endOffset, 28);
    EXPECT_EQ(note.type, 3);

    // Each of these ends the action without an editor.
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"no id", [&] { highlightAnswer = QStringLiteral(R"([{"startOffset":"16","endOffset":"28"}])"); }},
        {"an empty object", [&] { highlightAnswer = QStringLiteral("[{}]"); }},
        {"no such element", [&] { htmlAnswer = QStringLiteral("<p>nothing marked</p>"); }},
        {"no page HTML", [&] { htmlAnswer = QVariant(); }},
        {"no book name", [&] { m_reader->book()->name.reset(); }},
    };
    for (const Case& c : cases) {
        c.change();
        blockingWait(m_view->highlightWithNote());
        // The one note is from the call before the table. An editor opened by a case would raise
        // the count to 2.
        EXPECT_EQ(center()->notes.size(), 1) << c.name;
    }
}

// "Add Note" and "Edit Note" on a mark the page already shows (the selection lies in it, or it
// was clicked) open the editor on that mark's kept highlight, note and all, to be edited; a
// mark not kept is read off the page.
TEST_F(ReaderWebViewTest, theNoteActionsEditTheNoteOfTheMarkMeant) {
    Highlight kept(QStringLiteral("The.Book"), QStringLiteral("kept words"), {}, {}, QDateTime::currentDateTime(),
                   QStringLiteral("k1"), 2, 1, 5, 15, QStringLiteral("kept note"));
    // The id k1 does not occur in the page's HTML, so its words and note can come only from the
    // stored highlight.
    kept.persist(*m_configuration);
    QString markAnswer;
    m_view->reply = [&](const QString& script) -> QVariant {
        if (script == QLatin1String("getNoteHighlightId()")) {
            return markAnswer;
        }
        // Any other script gets an invalid reply. An action that tried to mark the selection anew
        // would therefore get nothing to work with, and no note would appear.
        return script == QLatin1String("getHTML()") ? QVariant(highlightPage) : QVariant();
    };
    struct Case {
        const char* mark;
        bool editing;
        const char* content;
        std::optional<QString> note;
    };
    // k1 is found in the store and brings its note along. h1 is not stored, so its words are read
    // from the page and it has no note, but it still opens for editing because the mark already
    // exists.
    const Case cases[] = {{"k1", true, "kept words", QStringLiteral("kept note")},
                          {"h1", true, "marked words", std::nullopt}};
    // Both actions run through the same table, since with a mark meant they have to behave alike.
    for (const bool update : {false, true}) {
        for (const Case& c : cases) {
            markAnswer = QString::fromLatin1(c.mark);
            // The logs are emptied before each call, so index 0 below is the note of this call and
            // not of an earlier one.
            center()->notes.clear();
            center()->noteEdits.clear();
            blockingWait(update ? m_view->updateHighlightNote() : m_view->highlightWithNote());
            ASSERT_EQ(center()->notes.size(), 1) << c.mark;
            EXPECT_EQ(center()->noteEdits, QList<bool>{c.editing});
            EXPECT_EQ(center()->notes[0]->highlightId, QString::fromLatin1(c.mark));
            EXPECT_EQ(center()->notes[0]->content, QString::fromLatin1(c.content));
            EXPECT_EQ(center()->notes[0]->noteForHighlight, c.note);
        }
    }
}

TEST_F(ReaderWebViewTest, theShareSheetQuotesTheSelectionOrTheHighlight) {
    // The two answers differ, so the shared text tells whether the action asked for the selection
    // or for the highlight's content.
    m_view->reply = [](const QString& script) -> QVariant {
        return script == QLatin1String("getSelectedText()") ? QStringLiteral("selected") : QStringLiteral("highlighted");
    };
    m_view->share();
    ASSERT_EQ(center()->sheets.size(), 1);
    // Copied out of the log so that its handlers can be called several times below, as if the
    // reader tapped the same sheet again.
    const ReaderActionSheet sheet = center()->sheets[0];
    EXPECT_EQ(sheet.sourceRect, QRectF(5, 6, 7, 8));
    ASSERT_EQ(sheet.actions.size(), 3);
    EXPECT_EQ(sheet.actions[0].title, QStringLiteral("Image"));
    EXPECT_EQ(sheet.actions[1].title, QStringLiteral("Text"));
    EXPECT_EQ(sheet.actions[2].title, QStringLiteral("Cancel"));
    EXPECT_EQ(sheet.actions[2].style, ReaderSheetAction::Style::cancel);
    // Cancel has no handler at all, so whoever shows the sheet must check for one before calling
    // it.
    EXPECT_FALSE(sheet.actions[2].handler);

    // The image quote of a selection ends the selection; of a highlight it does not.
    sheet.actions[0].handler();
    // The handler only starts the work on the main actor, so its results can be checked only after
    // settle().
    settle();
    EXPECT_EQ(center()->quoteShares, QStringList{QStringLiteral("selected")});
    EXPECT_EQ(m_view->interactionToggles, 1);
    // Hiding the menu is logged as the zero rectangle.
    EXPECT_EQ(m_view->menu, QList<QRectF>{QRectF()});
    // The mode is switched after the sheet was built, and the same handler now shares the
    // highlight. It reads the mode when it runs, not when the sheet is made.
    m_view->setIsShare(true);
    sheet.actions[0].handler();
    settle();
    EXPECT_EQ(center()->quoteShares.last(), QStringLiteral("highlighted"));
    EXPECT_EQ(m_view->interactionToggles, 1);
    EXPECT_FALSE(m_view->isShare()); // hiding the menu ends the share mode

    // Share mode ended with the previous tap, so this handler quotes the selection again.
    sheet.actions[1].handler();
    settle();
    EXPECT_EQ(center()->highlightShares, QStringList{QStringLiteral("selected")});
    EXPECT_EQ(center()->highlightShareRects, QList<QRectF>{QRectF(5, 6, 7, 8)});

    // A script error shares nothing, and the menu still goes.
    m_view->reply = [](const QString&) -> QVariant { throw std::runtime_error("ReferenceError"); };
    m_view->menu.clear();
    sheet.actions[1].handler();
    settle();
    EXPECT_EQ(center()->highlightShares.size(), 1);
    EXPECT_EQ(m_view->menu, QList<QRectF>{QRectF()});
    // Only the tap made in share mode asked for the highlight's content. The other three, the
    // failing one included, asked for the selected text.
    EXPECT_EQ(m_view->scripts.count(QStringLiteral("getHighlightContent()")), 1);

    // Without a reader screen no sheet shows.
    m_reader->setReaderContainer(nullptr);
    m_view->share();
    EXPECT_EQ(center()->sheets.size(), 1);
}

TEST_F(ReaderWebViewTest, defineShowsTheSelectedWordInTheDictionary) {
    m_delegate->dictionary = std::make_shared<Dictionary>();
    std::optional<QString> selection = QStringLiteral("word");
    m_view->reply = [&selection](const QString&) -> QVariant { return selection ? QVariant(*selection) : QVariant(); };
    // Unlike the share handlers, define() asks for the selected text even in share mode, and
    // hiding the menu afterwards ends that mode.
    m_view->setIsShare(true);
    blockingWait(m_view->define());
    EXPECT_EQ(m_view->scripts, QStringList{QStringLiteral("getSelectedText()")});
    EXPECT_EQ(m_delegate->dictionary->shown, QStringList{QStringLiteral("word #6acc50")});
    EXPECT_EQ(m_view->menu, QList<QRectF>{QRectF()});
    EXPECT_FALSE(m_view->isShare());
    EXPECT_EQ(m_view->interactionToggles, 1);

    // With no text in the reply the action stops early: no definition is added and the selection
    // is not ended, so both counts stay at 1.
    selection.reset();
    blockingWait(m_view->define());
    EXPECT_EQ(m_delegate->dictionary->shown.size(), 1);
    EXPECT_EQ(m_view->interactionToggles, 1);
    // Nobody to present the dictionary: nothing shows, but the selection still ends.
    selection = QStringLiteral("word");
    m_delegate->dictionary.reset();
    blockingWait(m_view->define());
    EXPECT_EQ(m_view->interactionToggles, 2);
}

TEST_F(ReaderWebViewTest, playUpdateNoteMenuVisibilityAndScrolling) {
    const auto player = std::make_shared<Player>();
    blockingWait(m_view->play()); // no player: only the selection ends
    EXPECT_EQ(m_view->interactionToggles, 1);
    m_reader->setReaderAudioPlayer(player);
    blockingWait(m_view->play());
    EXPECT_EQ(player->plays, 1);
    EXPECT_EQ(m_view->interactionToggles, 2);

    // With no mark meant and nothing selected to mark, "Edit Note" opens nothing.
    blockingWait(m_view->updateHighlightNote());
    // The log covers the whole test, so the two play() calls before ran no script. No style was
    // chosen here, and the new mark is asked for in yellow.
    EXPECT_EQ(m_view->scripts, (QStringList{QStringLiteral("getNoteHighlightId()"),
                                            QStringLiteral("highlightStringWithNote('highlight-yellow')")}));
    EXPECT_TRUE(center()->notes.isEmpty());

    m_view->setIsShare(true);
    m_view->setIsColors(true);
    // Showing the menu, even with an empty rectangle, leaves the share and colour flags alone.
    // Hiding it clears both, and the hiding is logged as well, which makes the third entry.
    m_view->setMenuVisible(true, true, QRectF(1, 2, 3, 4));
    m_view->setMenuVisible(true, false, QRectF());
    EXPECT_EQ(m_view->menu, (QList<QRectF>{QRectF(1, 2, 3, 4), QRectF()}));
    EXPECT_TRUE(m_view->isShare());
    EXPECT_TRUE(m_view->isColors());
    m_view->setMenuVisible(false, true, QRectF(1, 2, 3, 4));
    EXPECT_FALSE(m_view->isShare());
    EXPECT_FALSE(m_view->isColors());
    EXPECT_EQ(m_view->menu.size(), 3);

    // Of these four directions only the plain horizontal one turns paging on; the second flag must
    // be its opposite in each case. Comparing with an optional also fails if
    // setupScrollDirection() never set anything.
    for (const auto& [direction, paging] :
         {std::pair{ScrollDirection::horizontal, true}, std::pair{ScrollDirection::vertical, false},
          std::pair{ScrollDirection::horizontalWithVerticalContent, false},
          std::pair{ScrollDirection::defaultVertical, false}}) {
        m_configuration->scrollDirection = direction;
        m_view->setupScrollDirection();
        EXPECT_EQ(m_view->scrollBehaviour, std::make_optional(std::pair{paging, !paging})) << int(direction);
    }
}

} // namespace
