/*
 * Drives an AudioPlayer through text-to-speech with no real voice or web page: a fake synthesizer
 * records what it is told to speak, and fake pages hand out their sentences one at a time. A test
 * calls the player, settles the clock, then reads those records. It plays the outside world as
 * well, ending a sentence with finish() or reporting a page as loaded. A page that runs out of
 * sentences leads to a move, which swaps the center's cell for one whose page stays unready until
 * the test marks it.
 */
#include "QtPrinters.h"
#include "ReaderFakes.h"
#include "TestBooks.h"

#include <zEREZed/AudioPlayer.h>
#include <zEREZed/EPUBReader.h>

#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/Concurrency/TestClock.h>
#include <Platform/Concurrency/Testing.h>
#include <Platform/UserDefaults.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zEREZed;
using namespace std::chrono_literals;

namespace {

// pause() leaves `speaking` true, so a paused sentence still counts as being spoken; only stop()
// and finish() clear it. stop() does not call the finished handler, so a stopped sentence is not
// reported as read to its end.
struct FakeSynthesizer final : SpeechSynthesizer {
    bool isSpeaking() const override { return speaking; }
    bool isPaused() const override { return paused; }
    void speak(const QString& text, float rate, const QString& language) override {
        spoken.append(text);
        rates.push_back(rate);
        this->language = language;
        speaking = true;
    }
    void stop(bool) override {
        speaking = false;
        paused = false;
        ++stops;
    }
    void pause() override { paused = true; }
    void resume() override {
        paused = false;
        ++resumes;
    }
    void setHandlers(std::function<void()> finishedHandler, std::function<void()>) override {
        finished = std::move(finishedHandler);
    }
    // The utterance has been spoken.
    void finish() {
        // Cleared before the handler runs: a handler that speaks the next sentence at once sets
        // the flag again, and clearing it afterwards would wipe that out. The handler must have
        // been set, since calling an empty std::function throws.
        speaking = false;
        finished();
    }
    QStringList spoken;
    std::vector<float> rates;
    QString language;
    bool speaking = false;
    bool paused = false;
    int stops = 0, resumes = 0;
    std::function<void()> finished;
};

// A page handing out its sentences, one per request.
struct SpeechPage final : ReaderPageView {
    std::shared_ptr<ReaderWebView> webView() const override { return nullptr; }
    bool isReadyToReadAloud() const override { return ready; }
    Platform::Async<void> setNightMode(bool) override { co_return; }
    Platform::Async<void> setFontName(QString) override { co_return; }
    Platform::Async<void> setFontSize(QString) override { co_return; }
    Platform::Async<std::optional<QString>> getSentenceWith(QString playbackClass) override {
        // Noted before the end check, so a request that gets no sentence is listed too.
        classes.append(playbackClass);
        // `next` stops at the list's size, so further requests keep getting nothing until the cell
        // resets it. With two sentences the third request is the first to return nullopt; with an
        // empty list the first one is.
        if (next >= sentences.size()) {
            co_return std::nullopt;
        }
        // A text of its own, as a script's reply is (not shared with the list).
        QString reply = sentences[next++];
        reply.detach();
        co_return reply;
    }
    QStringList sentences;
    qsizetype next = 0;
    QStringList classes;
    bool ready = true;
};

struct SpeechCell final : ReaderPageCell {
    std::shared_ptr<ReaderPageView> pageView() override { return page; }
    Platform::Async<void> resetCurrentSentenceIndex() override {
        page->next = 0;
        ++resets;
        co_return;
    }
    std::shared_ptr<SpeechPage> page = std::make_shared<SpeechPage>();
    int resets = 0;
};

struct SpeechCenter final : testbooks::FakeCenter<SpeechCell> {
    int currentPageNumber() const override { return pageNumber; }
    std::optional<QString> currentChapterHref() const override { return QStringLiteral("c%1.xhtml").arg(pageNumber); }
    bool isLastPage() const override { return pageNumber == lastPage; }
    // The next page is shown once the move has ended; it loads on its own time.
    Platform::Async<void> changePageToNext() override {
        // Counted before the wait, so a second move begun while the first is held shows up at
        // once.
        ++moves;
        const auto next = std::make_shared<SpeechCell>();
        next->page->sentences = nextSentences;
        next->page->ready = false;
        // Set before the wait, so a test can mark the coming page ready while the old one is still
        // shown.
        nextCell = next;
        co_await moving.wait();
        // The number and the cell change with no wait between them, so a resumed caller finds both
        // new.
        ++pageNumber;
        cell = next;
    }
    int pageNumber = 1;
    int lastPage = 2;
    int moves = 0;
    QStringList nextSentences{QStringLiteral("Second page.")};
    std::shared_ptr<SpeechCell> nextCell;
    // Open from the start, so a move is not held up. A test that needs a lasting move assigns a
    // fresh Gate and opens it later.
    Platform::Testing::Gate moving = openGate();

    static Platform::Testing::Gate openGate() {
        Platform::Testing::Gate gate;
        gate.open();
        return gate;
    }
};

using SpeechContainer = testbooks::FakeContainer<SpeechCenter>;

class Speech : public ::testing::Test {
protected:
    void SetUp() override {
        // Done before the defaults are registered, so that they belong to this test's temporary
        // folder and one test's settings do not reach another.
        Platform::UserDefaults::setStandardStorageFile(dir.filePath(QStringLiteral("defaults.dat")));
        testbooks::BookFiles files;
        files.manifest = QStringLiteral("<item id=\"c\" href=\"c.xhtml\" media-type=\"application/xhtml+xml\"/>");
        files.spine = QStringLiteral("<itemref idref=\"c\"/>");
        files.extra.insert(QStringLiteral("OEBPS/c.xhtml"), "<html/>");
        reader = EPUBReader::make(
            std::make_shared<testbooks::MemoryDecompressor>(QStringLiteral("/x/Talk.epub"), files.files()),
            std::make_shared<ReaderConfiguration>(std::nullopt, false), dir.filePath(QStringLiteral("unzip")));
        container->held = reader;
        reader->setReaderContainer(container);
        reader->registerDefaults(ReaderUserDefaults::standardDefaults());
        book->metadata.language = QStringLiteral("fr");
        container->center->cell->page->sentences = {QStringLiteral("One."), QStringLiteral("Two.")};
        // The factory reads the member when it is called, through `this`. `player` is declared
        // last and so released first, while the synthesizer and the clock still exist.
        player = AudioPlayer::make(reader, book, {}, [this] { return synthesizer; });
    }

    void settle() { clock.advance(1ms); }
    // What a page that has finished loading asks of the player (the page shown, unless given).
    void pageLoaded(std::shared_ptr<SpeechCell> cell = nullptr) {
        (cell ? cell : container->center->cell)->page->ready = true;
        // The task holds its own pointer to the player. The page is marked ready first, because
        // the player does not read from a page that is still loading.
        Platform::Task<void>::on(Platform::MainActor::shared(), [p = player] { return p->readCurrentSentence(); });
        settle();
    }

    Platform::Testing::TestClock clock;
    QTemporaryDir dir;
    std::shared_ptr<EPUBReader> reader;
    std::shared_ptr<SpeechContainer> container = std::make_shared<SpeechContainer>();
    ePUB::BookPtr book = std::make_shared<ePUB::Book>();
    std::shared_ptr<FakeSynthesizer> synthesizer = std::make_shared<FakeSynthesizer>();
    std::shared_ptr<AudioPlayer> player;
};

} // namespace

// Trace: "One." at rate 0.5, "Two." at 0.56 after setRate(3), then no third sentence, so the move
// to page 2. Its page is not ready, hence nothing is spoken until pageLoaded(). Page 2 equals
// `lastPage`, so the end of its only sentence stops the player instead of turning again.
TEST_F(Speech, ReadsSentenceBySentencePageByPageToTheEnd) {
    player->play();
    settle();
    EXPECT_EQ(synthesizer->spoken, QStringList{QStringLiteral("One.")});
    EXPECT_EQ(synthesizer->language, "fr");
    EXPECT_EQ(synthesizer->rates, std::vector<float>{0.5f}) << "the stored rate index 1";
    EXPECT_EQ(container->center->cell->page->classes.first(), "epub-media-overlay-playing");
    EXPECT_TRUE(player->isTextToSpeech());

    player->setRate(3); // from the next sentence on
    synthesizer->finish();
    settle();
    synthesizer->finish(); // the page has no more: the next page
    settle();
    EXPECT_EQ(container->center->pageNumber, 2);
    EXPECT_TRUE(player->playing());
    pageLoaded();
    synthesizer->finish();
    settle();
    EXPECT_EQ(synthesizer->spoken,
              (QStringList{QStringLiteral("One."), QStringLiteral("Two."), QStringLiteral("Second page.")}));
    EXPECT_EQ(synthesizer->rates, (std::vector<float>{0.5f, 0.56f, 0.56f}));
    EXPECT_EQ(player->clipsStarted(), 3u) << "every sentence, though two share their chapter";
    EXPECT_FALSE(player->playing()) << "the last page's end";
    EXPECT_EQ(container->center->pageNumber, 2);
}

TEST_F(Speech, PlayOnAPageWithNothingToSayReadsFromTheNextPage) {
    container->center->cell->page->sentences.clear(); // a contents page, say
    player->play();
    settle();
    EXPECT_EQ(container->center->pageNumber, 2);
    EXPECT_TRUE(player->playing()) << "the next page's load goes on reading";
    pageLoaded();
    EXPECT_EQ(synthesizer->spoken, QStringList{QStringLiteral("Second page.")});
    EXPECT_TRUE(player->isTextToSpeech());
}

TEST_F(Speech, PauseResumesTheSameSentenceAndAPageTurnRestartsThePage) {
    player->play();
    settle();
    player->pause();
    EXPECT_FALSE(player->playing());
    EXPECT_TRUE(synthesizer->paused);
    player->togglePlay();
    settle();
    EXPECT_TRUE(player->playing());
    EXPECT_EQ(synthesizer->resumes, 1);
    EXPECT_EQ(synthesizer->spoken.size(), 1) << "the interrupted sentence goes on";

    // A new page while a sentence is spoken: stopped after the word, read from the start.
    pageLoaded();
    // The reset puts `next` back to 0, which is why "One." is spoken twice; without it the page
    // would have handed out "Two.".
    EXPECT_EQ(container->center->cell->resets, 1);
    EXPECT_EQ(synthesizer->spoken, (QStringList{QStringLiteral("One."), QStringLiteral("One.")}));
}

TEST_F(Speech, APageLoadNeverStartsSpeechBesideARecording) {
    ePUB::SmilFile overlay;
    // An empty overlay under one key is enough to make the book count as recorded. The player from
    // SetUp() shares the book pointer, so it sees the entry added here.
    book->smils->smils.insert(QStringLiteral("s.smil"), overlay);
    pageLoaded();
    EXPECT_TRUE(synthesizer->spoken.isEmpty());
    EXPECT_FALSE(player->synthesizer());
}

// The order of a real page turn: the move takes its time, the page being left may load again
// while it lasts, and the next page may finish loading before or after the move has ended.
TEST_F(Speech, APageWithNothingToSayTurnsOnceAndTheNextPageIsReadWhenItsLoadAndTheMoveHaveEnded) {
    for (const bool loadedBeforeTheMoveEnds : {true, false}) {
        SCOPED_TRACE(loadedBeforeTheMoveEnds ? "loaded before the move ends" : "loaded after the move");
        // Each round has its own center, synthesizer and player, the last two hiding the fixture's
        // members, so no count or spoken text carries over. The new center's page has no
        // sentences.
        const auto center = std::make_shared<SpeechCenter>();
        // Page 2 is then not the last, so a mistaken second turn would be possible and would show
        // as two moves.
        center->lastPage = 3;
        center->nextSentences = {QStringLiteral("Third page.")};
        center->moving = Platform::Testing::Gate();
        container->center = center;
        const auto synthesizer = std::make_shared<FakeSynthesizer>();
        const auto player = AudioPlayer::make(reader, book, {}, [synthesizer] { return synthesizer; });
        const auto load = [&](const std::shared_ptr<SpeechCell>& cell) {
            cell->page->ready = true;
            Platform::Task<void>::on(Platform::MainActor::shared(), [player] { return player->readCurrentSentence(); });
            settle();
        };

        player->play(); // on the contents page: nothing to say, the turn begins
        settle();
        ASSERT_EQ(center->moves, 1);
        // This asks the used-up page for a sentence again while the gate is closed; it must not
        // begin a second move.
        load(center->cell); // the page being left loads again while the move lasts
        if (loadedBeforeTheMoveEnds) {
            // Only the flag is set, with no call to readCurrentSentence(), so the reading that
            // follows has to come from the end of the move.
            center->nextCell->page->ready = true; // its own load was not the page shown's
        }
        center->moving.open();
        settle();
        EXPECT_EQ(center->moves, 1) << "one turn";
        EXPECT_EQ(center->pageNumber, 2);
        if (!loadedBeforeTheMoveEnds) {
            EXPECT_TRUE(synthesizer->spoken.isEmpty()) << "a page still loading is not at its end";
            EXPECT_TRUE(player->playing());
            load(center->cell);
        }
        EXPECT_EQ(synthesizer->spoken, QStringList{QStringLiteral("Third page.")});
        EXPECT_TRUE(player->playing());
        EXPECT_EQ(center->moves, 1);
    }
}
