/*
 * Drives the audio player with fake clips, a fake reader screen and a test clock, and checks which
 * clip plays, which text is marked and when the reading ends. Time moves in two separate ways: a
 * test sets the position of the clip, then advances the clock so that the player's timer looks at
 * it. The end of a file is played out by calling the clip's finished handler. Console output is
 * captured where a test checks the lines the player prints.
 */
#include "AudioTestSupport.h"
#include "NowPlayingFakes.h"
#include "TestBooks.h"

#include <zEREZed/AudioPlayer.h>
#include <zEREZed/EPUBReader.h>

#include <Platform/Concurrency/TestClock.h>
#include <Platform/UserDefaults.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zEREZed;
using namespace std::chrono_literals;
using ePUB::SmilElementPtr;
using testbooks::clip;
using testbooks::FakeClip;
using testbooks::node;
using testbooks::OverlayContainer;

namespace {

// The reader opens a small generated book of its own and supplies the screen, while the player is
// given `book`, which SetUp fills by hand. The spine and overlays the tests speak of are those of
// `book`.
class MediaOverlayPlayback : public ::testing::Test {
protected:
    void SetUp() override {
        reader = testbooks::makeShownReader(dir.path(), container);

        // Chapters 1 and 3 have recordings (ch3 in its own folder); chapter 2, the last, has none.
        QDir(dir.path()).mkpath(QStringLiteral("OEBPS/Audio/Other"));
        for (const char* name : {"OEBPS/Audio/a.mp3", "OEBPS/Audio/b.mp3", "OEBPS/Audio/Other/c.mp3",
                                 "OEBPS/Audio/bad.mp3"}) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // The content of each file is its own base name, so "OEBPS/Audio/a.mp3" holds "a" and
            // a test can tell from a clip's data which file was loaded.
            file.write(QFileInfo(file.fileName()).baseName().toLatin1());
        }
        // p1 and p2 are adjoining stretches of one file, 0 to 2 and 2 to 4 seconds. p3 starts at
        // second 1 of another file and has no end. The seek and timer checks below depend on these
        // values.
        addChapter(QStringLiteral("ch1.xhtml"), QStringLiteral("s1"), QStringLiteral("Audio/ch1.smil"),
                   {node(QStringLiteral("seq"), {},
                         {clip(QStringLiteral("ch1.xhtml#p1"), QStringLiteral("a.mp3"), QStringLiteral("0:00:00"),
                               QStringLiteral("0:00:02")),
                          clip(QStringLiteral("ch1.xhtml#p2"), QStringLiteral("a.mp3"), QStringLiteral("0:00:02"),
                               QStringLiteral("0:00:04")),
                          // Malformed: no text to locate it by.
                          node(QStringLiteral("par"), {}, {node(QStringLiteral("audio"))}),
                          clip(QStringLiteral("ch1.xhtml#p3"), QStringLiteral("b.mp3"), QStringLiteral("0:00:01"),
                               QString())})});
        // The overlay lies three folders deep, in OEBPS/Audio/Other, so the fourth "../" of q2's
        // source leaves the book's folder.
        addChapter(QStringLiteral("ch3.xhtml"), QStringLiteral("s3"), QStringLiteral("Audio/Other/ch3.smil"),
                   {clip(QStringLiteral("ch3.xhtml#q1"), QStringLiteral("c.mp3"), QStringLiteral("0:00:00"),
                         QStringLiteral("0:00:01")),
                    clip(QStringLiteral("ch3.xhtml#q2"), QStringLiteral("../../../../etc/passwd"),
                         QStringLiteral("0:00:00"), QStringLiteral("0:00:01"))});
        addChapter(QStringLiteral("ch2.xhtml"), std::nullopt, {}, {});

        // The factory receives the bytes of an audio file and returns a fake that keeps them. Each
        // fake also goes into `clips`, whose size therefore counts the players made.
        player = AudioPlayer::make(reader, book, [this](const QByteArray& data) {
            if (data == "bad") {
                return std::shared_ptr<FakeClip>();
            }
            auto made = std::make_shared<FakeClip>();
            made->data = data;
            clips.push_back(made);
            return made;
        }, {}, nowPlaying);
    }

    // Adds a page to the manifest and to the reading order, so the order of calls is the order of
    // the spine. With an overlay id it also adds the overlay as a resource and stores its clips
    // under the overlay's href; the page is tied to them through that id. Without an id the
    // chapter has no recording.
    void addChapter(const QString& href, std::optional<QString> overlayId, const QString& smilHref,
                    QList<SmilElementPtr> data) {
        auto resource = std::make_shared<ePUB::Resource>();
        resource->href = href;
        resource->id = href;
        resource->mediaOverlay = overlayId;
        book->resources.add(resource);
        book->spine.spineReferences.append({true, resource});
        if (overlayId) {
            auto smil = std::make_shared<ePUB::Resource>();
            smil->href = smilHref;
            smil->id = overlayId;
            // Audio sources are relative to this path: "a.mp3" named by "OEBPS/Audio/ch1.smil" is
            // the file "OEBPS/Audio/a.mp3" that SetUp wrote below the book folder.
            smil->relativeHref = QStringLiteral("OEBPS/") + smilHref;
            smil->bookFolder = dir.path();
            book->resources.add(smil);
            book->smils->smils.insert(smilHref, ePUB::SmilFile{smil, std::move(data)});
        }
    }

    // The cast holds because the factory makes nothing but FakeClip. A null player stays null
    // through it, so a test asserts the pointer before its first use.
    std::shared_ptr<FakeClip> clipPlayer() const { return std::static_pointer_cast<FakeClip>(player->player()); }

    // Members are destroyed in reverse order, so the fixture lets go of `player` first, while the
    // clock, the book and the list its factory writes to still exist.
    Platform::Testing::TestClock clock;
    QTemporaryDir dir;
    std::shared_ptr<EPUBReader> reader;
    std::shared_ptr<OverlayContainer> container = std::make_shared<OverlayContainer>();
    ePUB::BookPtr book = std::make_shared<ePUB::Book>();
    std::vector<std::shared_ptr<FakeClip>> clips;
    std::shared_ptr<testbooks::FakeNowPlaying> nowPlaying = std::make_shared<testbooks::FakeNowPlaying>();
    std::shared_ptr<AudioPlayer> player;
};

} // namespace

TEST(ReadingRates, TheFourRates) {
    // Titles and both rates are compared by position, since the player is given a rate as an index
    // into this table. The loop runs over readingRates, so a rate added there needs its row here
    // too.
    const std::tuple<const char*, float, float> expected[] = {
        {"\u00BDx", 0.5f, 0.42f}, {"1x", 1.0f, 0.5f}, {"1\u00BDx", 1.5f, 0.53f}, {"2x", 2.0f, 0.56f}};
    for (size_t i = 0; i < readingRates.size(); ++i) {
        EXPECT_STREQ(readingRates[i].title, std::get<0>(expected[i]));
        EXPECT_EQ(readingRates[i].audioRate, std::get<1>(expected[i]));
        EXPECT_EQ(readingRates[i].utteranceRate, std::get<2>(expected[i]));
    }
}

TEST_F(MediaOverlayPlayback, PlaysClipByClipAcrossChaptersToTheEndOfTheBook) {
    ::testing::internal::CaptureStdout();
    // The page is named as from another folder. The mark checked below shows that it was matched
    // to the spine's "ch1.xhtml".
    player->playAudio(QStringLiteral("../ch1.xhtml"), QStringLiteral("p1"));
    // The page is marked through an Async call, so the clock is advanced before the marks are
    // read.
    clock.advance(1ms);
    ASSERT_TRUE(clipPlayer());
    EXPECT_EQ(clipPlayer()->data, "a");
    EXPECT_TRUE(player->playing());
    EXPECT_EQ(clipPlayer()->playRate, 1.0f) << "the stored rate index 1";
    EXPECT_EQ(container->center->marks, QStringList{QStringLiteral("ch1.xhtml#p1")}) << "the page as the reading order names it";

    // Within the clip the timer only looks; past its end the next clip of the same file plays
    // on without a seek.
    clipPlayer()->time = 1.5;
    clock.advance(20ms);
    // Right after the start the fragment is "#p1"; once the player has moved on it is the text
    // source of the clip, "ch1.xhtml#p2".
    EXPECT_EQ(player->currentFragment(), QStringLiteral("#p1"));
    // Just past p1's end at second 2, which is also where p2 begins.
    clipPlayer()->time = 2.01;
    clock.advance(10ms);
    EXPECT_EQ(player->currentFragment(), QStringLiteral("ch1.xhtml#p2"));
    EXPECT_EQ(player->clipsStarted(), 2u);
    EXPECT_TRUE(clipPlayer()->seeks.empty());
    EXPECT_EQ(clips.size(), 1u);

    // The malformed clip is skipped; the next one needs a new file and seeks to its start.
    clipPlayer()->time = 4.2;
    clock.advance(10ms);
    EXPECT_EQ(player->currentFragment(), QStringLiteral("ch1.xhtml#p3"));
    EXPECT_EQ(clipPlayer()->data, "b");
    // The new file has a new fake with an empty list, so the one seek in it is the one to p3's
    // begin at second 1.
    EXPECT_EQ(clipPlayer()->seeks, std::vector<double>{1});
    // Without an end the timer never moves on: the end of the file does.
    clipPlayer()->time = 500;
    clock.advance(50ms);
    EXPECT_EQ(player->currentFragment(), QStringLiteral("ch1.xhtml#p3"));
    // The player moves on inside this call, so the next chapter is checked without advancing the
    // clock. The pointer clipPlayer() returns keeps the old fake alive while its handler has it
    // replaced.
    clipPlayer()->finished();

    // Chapter 3's file lies next to its own media overlay.
    EXPECT_EQ(player->currentHref(), QStringLiteral("ch3.xhtml"));
    EXPECT_EQ(clipPlayer()->data, "c");
    clock.advance(1ms);
    EXPECT_EQ(container->center->marks.last(), QStringLiteral("ch3.xhtml#q1"));

    // A source that climbs out of the book is not read; the last recorded clip ends the
    // playback and the clip timer with it.
    clipPlayer()->time = 1.5;
    clock.advance(10ms);
    EXPECT_EQ(player->currentAudioFile(), QStringLiteral("c.mp3")) << "no player was made for it";
    // The fake of c.mp3 is still the current player, so its handler is the one to call.
    clipPlayer()->finished();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("could not read audio file: ../../../../etc/passwd\n"), std::string::npos) << out;
    EXPECT_NE(out.find("no more parallel audio to play\n"), std::string::npos) << out;
    EXPECT_EQ(player->clipsStarted(), 4u) << "p1, p2, p3 and q1; the refused clip never began";
    EXPECT_FALSE(player->playing());
    EXPECT_FALSE(player->isClipTimerRunning());
    EXPECT_FALSE(clipPlayer()->playingNow);
}

// The reading order names the first chapter again at its end: it is read again there, and
// then the reading ends rather than going round.
TEST_F(MediaOverlayPlayback, AChapterTheReadingOrderNamesTwiceIsReadTwiceAndTheReadingEnds) {
    // The spine is now ch1, ch3, ch2, ch1.
    book->spine.spineReferences.append(book->spine.spineReferences.first());
    ::testing::internal::CaptureStdout();
    player->playAudio(QStringLiteral("ch1.xhtml"), QStringLiteral("p1"));
    // The clock stands still here, so clips move on through their finished handlers alone. The
    // limit of 50 turns makes a reading that goes round fail the checks below instead of hanging.
    // Neither the refused q2 nor ch2, which has no recording, adds to the count of seven.
    for (int turn = 0; turn < 50 && player->playing(); ++turn) {
        clipPlayer()->finished();
    }
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(player->playing());
    EXPECT_EQ(player->clipsStarted(), 7u) << "p1, p2, p3, q1, then p1, p2, p3 again";
    EXPECT_NE(out.find("no more parallel audio to play\n"), std::string::npos) << out;
}

TEST_F(MediaOverlayPlayback, AChapterWithoutRecordingMovesOnOnceAfterASecond) {
    container->center->pageNumber = 3; // chapter 2, the book's last, is on screen
    player->playAudio(QStringLiteral("ch2.xhtml"), QStringLiteral("x"));
    EXPECT_TRUE(player->playing());
    // The two steps lie on either side of the one-second wait: no move at 999 ms, one move at 1001
    // ms.
    clock.advance(999ms);
    EXPECT_EQ(container->center->nextMoves, 0);
    clock.advance(2ms);
    EXPECT_EQ(container->center->nextMoves, 1);
    EXPECT_EQ(container->center->cell->page->playAudioCalls, 1) << "still playing, with no page after it: the page is asked";

    // Asked twice: the second call stops, and the pending move then does nothing.
    player->playAudio(QStringLiteral("ch2.xhtml"), QStringLiteral("x"));
    player->playAudio(QStringLiteral("ch2.xhtml"), QStringLiteral("x"));
    EXPECT_FALSE(player->playing());
    // Two seconds are well past the time when the move of the first call was due, so an unchanged
    // count shows that it did nothing.
    clock.advance(2s);
    EXPECT_EQ(container->center->nextMoves, 1);
}

TEST_F(MediaOverlayPlayback, RatesPauseAndToggle) {
    player->setRate(2);
    clock.advance(1ms);
    EXPECT_EQ(nowPlaying->infos.size(), 1u) << "only the player's first refresh: no recording yet";
    player->playAudio(QStringLiteral("ch1.xhtml"), QStringLiteral("p1"));
    clock.advance(1ms);
    // Taken after the clock has moved, so that refreshes caused by the start are not counted with
    // those of the three indexes.
    const std::size_t before = nowPlaying->infos.size();
    // Of the four rates 3 is the last valid index. 7 and -1 lie outside and leave the rate at 2.0,
    // yet they refresh like the valid one.
    for (qint64 index : {qint64(3), qint64(7), qint64(-1)}) {
        player->setRate(index);
    }
    clock.advance(1ms);
    EXPECT_EQ(clipPlayer()->playRate, 2.0f);
    EXPECT_EQ(nowPlaying->infos.size(), before + 3) << "every index refreshes";

    player->togglePlay();
    EXPECT_FALSE(player->playing());
    EXPECT_FALSE(clipPlayer()->playingNow);
    // Going on is a request to the page, and the fake page just counts it.
    player->togglePlay();
    clock.advance(1ms);
    EXPECT_EQ(container->center->cell->page->playAudioCalls, 1) << "the page is asked where to go on";
}

// One media overlay reads three pages (its sources relative to its own folder): reading starts
// on the first page at its first clip even when asked for an element no clip reads, each clip
// is shown on its own page, and the reading ends after the third page, never starting over.
TEST(SharedMediaOverlay, ReadsItsPagesInTurnAndEndsAfterTheLast) {
    Platform::Testing::TestClock clock;
    QTemporaryDir dir;
    auto container = std::make_shared<OverlayContainer>();
    const auto reader = testbooks::makeShownReader(dir.path(), container);
    QDir(dir.path()).mkpath(QStringLiteral("OEBPS/Audio"));
    QFile audio(dir.filePath(QStringLiteral("OEBPS/Audio/a.mp3")));
    ASSERT_TRUE(audio.open(QIODevice::WriteOnly));
    audio.write("a");
    audio.close();
    auto book = std::make_shared<ePUB::Book>();
    auto smil = std::make_shared<ePUB::Resource>();
    smil->href = QStringLiteral("Overlays/book.smil");
    smil->id = QStringLiteral("mo");
    // From the Overlays folder "../Audio/a.mp3" leads to "OEBPS/Audio/a.mp3" and
    // "../Text/p1.xhtml" to the first page.
    smil->relativeHref = QStringLiteral("OEBPS/Overlays/book.smil");
    smil->bookFolder = dir.path();
    book->resources.add(smil);
    QList<SmilElementPtr> clips;
    for (int page = 1; page <= 3; ++page) {
        auto resource = std::make_shared<ePUB::Resource>();
        resource->href = QStringLiteral("Text/p%1.xhtml").arg(page);
        resource->relativeHref = QStringLiteral("OEBPS/") + *resource->href;
        resource->id = resource->href;
        resource->mediaOverlay = QStringLiteral("mo");
        book->resources.add(resource);
        book->spine.spineReferences.append({true, resource});
        for (int n = 1; n <= 2; ++n) {
            // Six clips of two seconds follow one another in a single file. Page 2 with n = 1
            // gives (1 * 2 + 0) * 2 = 4, so that clip runs from "0:00:04" to "0:00:06"; the last
            // one runs from 10 to 12.
            const double begin = ((page - 1) * 2 + n - 1) * 2.0;
            clips.append(clip(QStringLiteral("../Text/p%1.xhtml#t%2").arg(page).arg(n), QStringLiteral("../Audio/a.mp3"),
                              QStringLiteral("0:00:%1").arg(int(begin), 2, 10, QLatin1Char('0')),
                              QStringLiteral("0:00:%1").arg(int(begin + 2), 2, 10, QLatin1Char('0'))));
        }
    }
    // The overlay is stored once, and the three pages reach it through the same id "mo".
    book->smils->smils.insert(*smil->href, ePUB::SmilFile{smil, {node(QStringLiteral("seq"), {}, clips)}});
    std::shared_ptr<FakeClip> recording;
    // `recording` is captured by reference and refers to the fake made last.
    const auto player = AudioPlayer::make(reader, book, [&](const QByteArray&) {
        recording = std::make_shared<FakeClip>();
        return recording;
    }, {}, nullptr);

    ::testing::internal::CaptureStdout();
    // No clip names "sec1", so the reading falls back to t1, the first clip of the page asked for.
    player->playAudio(QStringLiteral("Text/p1.xhtml"), QStringLiteral("sec1"));
    ASSERT_TRUE(recording);
    EXPECT_EQ(player->currentFragment(), QStringLiteral("#t1"));
    // Five turns lead from the first clip to the sixth, each by placing the time just past the
    // current clip's end.
    for (int turn = 1; turn < 6; ++turn) {
        recording->time = *player->currentEndTime() + 0.01;
        clock.advance(10ms);
    }
    EXPECT_EQ(player->clipsStarted(), 6u);
    EXPECT_EQ(player->currentHref(), QStringLiteral("Text/p3.xhtml"));
    // Only the page being read has a fragment; the first page, already finished, gives none.
    EXPECT_EQ(player->fragmentReadOn(QStringLiteral("Text/p3.xhtml")), QStringLiteral("t2"));
    EXPECT_EQ(player->fragmentReadOn(QStringLiteral("Text/p1.xhtml")), std::nullopt);
    // Past the last clip's end at second 12. Advancing a whole second gives a restart time to show
    // in the count of clips.
    recording->time = 12.5;
    clock.advance(1s);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("no more parallel audio to play\n"), std::string::npos) << out;
    EXPECT_FALSE(player->playing());
    EXPECT_EQ(player->clipsStarted(), 6u) << "nothing started over";
    // The clips name their pages as "../Text/p1.xhtml", but the marks carry the hrefs of the
    // spine.
    EXPECT_EQ(container->center->marks,
              (QStringList{QStringLiteral("Text/p1.xhtml#t1"), QStringLiteral("Text/p1.xhtml#t2"),
                           QStringLiteral("Text/p2.xhtml#t1"), QStringLiteral("Text/p2.xhtml#t2"),
                           QStringLiteral("Text/p3.xhtml#t1"), QStringLiteral("Text/p3.xhtml#t2")}));
    EXPECT_EQ(player->fragmentReadOn(QStringLiteral("Text/p3.xhtml")), std::nullopt) << "the reading has ended";
}
