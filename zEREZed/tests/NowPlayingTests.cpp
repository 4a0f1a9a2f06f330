/*
 * Drives a real `AudioPlayer` over a small book in a temporary folder, with fake clips and a fake
 * now-playing centre, and checks both directions: what is published, and what remote commands do.
 * Refreshes arrive later than the calls that cause them, so tests wait for them by their running
 * count. What a command asks of the screen is checked after the test clock has been advanced. The
 * last tests drop the player while work is pending and check that nothing more is published.
 */
#include "AudioTestSupport.h"
#include "NowPlayingFakes.h"
#include "TestBooks.h"

#include <zEREZed/AudioPlayer.h>
#include <zEREZed/EPUBReader.h>
#include <zEREZed/EPUBResource.h>

#include <Platform/Concurrency/TestClock.h>
#include <Platform/Concurrency/Testing.h>
#include <Platform/UserDefaults.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>

using namespace zEREZed;
using namespace std::chrono_literals;
using Platform::Testing::eventually;
using testbooks::FakeClip;
using testbooks::FakeNowPlaying;

namespace {

// Returns void because gtest's ASSERT macros need that; a failure here leaves only this helper,
// not the caller. The folders are made first, as opening a `QFile` does not make them.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A book of two chapters read from the folder "book": the first with a recording, the
// second without; a cover, two titles and two authors.
class NowPlaying : public ::testing::Test {
protected:
    void SetUp() override {
        reader = testbooks::makeShownReader(dir.path(), container);

        writeFile(inBook(QStringLiteral("OEBPS/Audio/a.mp3")), "a");
        writeFile(inBook(QStringLiteral("OEBPS/cover.png")), testbooks::pngBytes(4, 3));
        writeFile(inBook(QStringLiteral("OEBPS/c.xhtml")), "<html/>");
        // A real image beside the book's folder, so a test that expects it to be refused does not
        // pass merely because the file is missing.
        writeFile(dir.filePath(QStringLiteral("outside.png")), testbooks::pngBytes(8, 8));

        book->metadata.titles = {QStringLiteral("Talk"), QStringLiteral("Second title")};
        book->metadata.creators = {{QStringLiteral("Ann"), {}, {}}, {QStringLiteral("Bob"), {}, {}}};
        book->coverImage = resource(QStringLiteral("OEBPS/cover.png"));
        auto one = resource(QStringLiteral("ch1.xhtml"));
        // The same text as the overlay's `id` below, which ties this chapter to it. The second
        // chapter gets none.
        one->mediaOverlay = QStringLiteral("s1");
        auto two = resource(QStringLiteral("ch2.xhtml"));
        for (const auto& chapter : {one, two}) {
            book->resources.add(chapter);
            book->spine.spineReferences.append({true, chapter});
        }
        auto smil = resource(QStringLiteral("Audio/ch1.smil"));
        smil->id = QStringLiteral("s1");
        // The clip's "a.mp3" lies beside this path: "OEBPS/Audio/a.mp3" is the file written above.
        smil->relativeHref = QStringLiteral("OEBPS/Audio/ch1.smil");
        book->resources.add(smil);
        const auto onlyClip = testbooks::clip(QStringLiteral("ch1.xhtml#p1"), QStringLiteral("a.mp3"),
                                              QStringLiteral("0:00:00"), QStringLiteral("0:00:02"));
        book->smils->smils.insert(*smil->href, ePUB::SmilFile{smil, {onlyClip}});
        book->flatTableOfContents = {std::make_shared<ePUB::TOCReference>(QStringLiteral("One"), one, std::nullopt),
                                     std::make_shared<ePUB::TOCReference>(QStringLiteral("Two"), two, std::nullopt)};
    }

    QString inBook(const QString& path) const { return dir.filePath(QStringLiteral("book/") + path); }

    ePUB::ResourcePtr resource(const QString& href) const {
        auto made = std::make_shared<ePUB::Resource>();
        made->href = href;
        made->id = href;
        // "ch1.xhtml" becomes "book/OEBPS/ch1.xhtml", while "OEBPS/cover.png" keeps its single
        // prefix.
        made->fullHref = inBook(href.startsWith(QStringLiteral("OEBPS/")) ? href : QStringLiteral("OEBPS/") + href);
        made->bookFolder = dir.filePath(QStringLiteral("book"));
        return made;
    }

    // Each clip the player asks for is also kept in `clips`, in order, so a test can set its
    // figures and see whether it plays. The audio bytes are ignored.
    std::shared_ptr<AudioPlayer> makePlayer() {
        return AudioPlayer::make(
            reader, book,
            [this](const QByteArray&) {
                clips.push_back(std::make_shared<FakeClip>());
                return clips.back();
            },
            {}, nowPlaying);
    }

    // Waits for the `count`th refresh and gives its information.
    const NowPlayingInfo& refresh(std::size_t count) {
        // `count` runs from the start of the test, or from the last clearing of `infos`. The exact
        // comparison after the wait also catches a refresh too many. The reference points into the
        // vector, so use it only until the next refresh is recorded.
        EXPECT_TRUE(eventually([&] { return nowPlaying->infos.size() >= count; }));
        EXPECT_EQ(nowPlaying->infos.size(), count);
        return nowPlaying->infos.back();
    }

    testbooks::OverlayCenter& screen() const { return *container->center; }

    Platform::Testing::TestClock clock;
    QTemporaryDir dir;
    std::shared_ptr<EPUBReader> reader;
    std::shared_ptr<testbooks::OverlayContainer> container = std::make_shared<testbooks::OverlayContainer>();
    ePUB::BookPtr book = std::make_shared<ePUB::Book>();
    std::vector<std::shared_ptr<FakeClip>> clips;
    // The test holds its own share, so the records can still be read after the player has gone.
    std::shared_ptr<FakeNowPlaying> nowPlaying = std::make_shared<FakeNowPlaying>();
};

} // namespace

TEST_F(NowPlaying, ARecordingShowsBookChapterAuthorCoverAndItsFiguresSpeechNoFigures) {
    const auto player = makePlayer();
    {
        const NowPlayingInfo& first = refresh(1);
        EXPECT_EQ(first.albumTitle, QStringLiteral("Talk"));
        EXPECT_EQ(first.artist, QStringLiteral("Ann")) << "only the first author";
        EXPECT_EQ(first.title, std::nullopt) << "no chapter on screen yet";
        // An ASSERT, since the next lines dereference the artwork.
        ASSERT_TRUE(first.artwork);
        EXPECT_EQ(first.artwork->boundsSize, QSizeF(4, 3));
        // Asked for 100 by 100, the artwork still gives the 4 by 3 cover: it is not enlarged.
        EXPECT_EQ(first.artwork->image(QSizeF(100, 100)).pixelSize(), QSize(4, 3));
        EXPECT_FALSE(first.playbackDuration || first.playbackRate || first.elapsedPlaybackTime);
    }

    // The second chapter is on screen while the first plays: its title is shown, yet the clip's
    // own page stays the one being read (the reading goes on from there, not from the screen).
    screen().shownChapter = QStringLiteral("ch2.xhtml");
    player->playAudio(QStringLiteral("ch1.xhtml"), QStringLiteral("p1"));
    ASSERT_EQ(clips.size(), 1u);
    // Set after the clip has started but before the refresh is awaited, which is early enough for
    // the figures to be published.
    clips[0]->length = 12.5;
    clips[0]->time = 0.75;
    // The new recording's rate and the recording itself each refresh.
    const NowPlayingInfo& recording = refresh(3);
    EXPECT_EQ(recording.title, QStringLiteral("Two"));
    EXPECT_EQ(player->currentHref(), QStringLiteral("ch1.xhtml"));
    // The length of the whole recording, not the two seconds that the overlay's clip covers.
    EXPECT_EQ(recording.playbackDuration, 12.5);
    EXPECT_EQ(recording.playbackRate, 1.0) << "the stored rate index 1";
    EXPECT_EQ(recording.elapsedPlaybackTime, 0.75);
    EXPECT_TRUE(recording.artwork);

    // Speech has no length, rate or position.
    player->playText(QStringLiteral("ch1.xhtml"), QStringLiteral("Hello."));
    player->setRate(2);
    // From 3 to 4: one refresh is expected for the text and the rate change together. The new rate
    // is not published, as speech is playing.
    const NowPlayingInfo& speech = refresh(4);
    EXPECT_EQ(speech.albumTitle, QStringLiteral("Talk"));
    EXPECT_EQ(speech.title, QStringLiteral("Two"));
    EXPECT_EQ(speech.artist, QStringLiteral("Ann"));
    EXPECT_TRUE(speech.artwork);
    EXPECT_FALSE(speech.playbackDuration || speech.playbackRate || speech.elapsedPlaybackTime);
}

TEST_F(NowPlaying, WhatTheBookLacksIsLeftOut) {
    // Emptied before the player is made, because making it is what leads to the first refresh.
    book->metadata.titles.clear();
    book->metadata.creators.clear();
    book->coverImage = nullptr;
    // With a chapter on screen but no contents entry for it, the title is left out; the file name
    // does not take its place.
    book->flatTableOfContents.clear();
    screen().shownChapter = QStringLiteral("ch1.xhtml");
    const auto player = makePlayer();
    const NowPlayingInfo& info = refresh(1);
    EXPECT_FALSE(info.albumTitle || info.artist || info.artwork || info.title);
    // With nothing played yet, the current page is the one on screen.
    EXPECT_EQ(player->currentHref(), QStringLiteral("ch1.xhtml"));
}

TEST_F(NowPlaying, TheCoverIsReadOnlyFromInsideTheBook) {
    // The link's own path is inside the book and only its target is outside, so comparing the
    // written path would not be enough to refuse it.
    QFile::link(dir.filePath(QStringLiteral("outside.png")), inBook(QStringLiteral("OEBPS/link.png")));
    const QString folder = dir.filePath(QStringLiteral("book"));
    struct Case {
        const char* name;
        QString fullHref;
        bool withFolder;
        bool shown;
    };
    // "climbs out" resolves to the real "outside.png": from "book/OEBPS", two steps up reach the
    // temporary folder. The case without a folder uses the good cover's path, so only the absent
    // folder can refuse it.
    const Case cases[] = {
        {"the cover", inBook(QStringLiteral("OEBPS/cover.png")), true, true},
        {"dot segments that stay inside", inBook(QStringLiteral("OEBPS/../OEBPS/./cover.png")), true, true},
        {"climbs out", inBook(QStringLiteral("OEBPS/../../outside.png")), true, false},
        {"another folder", dir.filePath(QStringLiteral("outside.png")), true, false},
        {"a sibling folder sharing the prefix", dir.filePath(QStringLiteral("book2/cover.png")), true, false},
        {"a URL", QStringLiteral("file://") + dir.filePath(QStringLiteral("outside.png")), true, false},
        {"a link that leads out", inBook(QStringLiteral("OEBPS/link.png")), true, false},
        {"no book folder to hold it to", inBook(QStringLiteral("OEBPS/cover.png")), false, false},
        {"no image", inBook(QStringLiteral("OEBPS/c.xhtml")), true, false},
        {"missing", inBook(QStringLiteral("OEBPS/none.png")), true, false},
    };
    // "book2" begins with the same characters as "book", so a plain text prefix test would accept
    // it. The image exists, which leaves its place as the reason for refusal.
    writeFile(dir.filePath(QStringLiteral("book2/cover.png")), testbooks::pngBytes());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's refresh, so that `refresh(1)` below waits for this case's
        // player.
        nowPlaying->infos.clear();
        // The one cover resource is changed in place, so both fields are set on every turn and
        // nothing carries over from the case before.
        book->coverImage->fullHref = c.fullHref;
        book->coverImage->bookFolder = c.withFolder ? std::optional(folder) : std::nullopt;
        const auto player = makePlayer();
        // A refused cover still gives a refresh, only without artwork.
        EXPECT_EQ(refresh(1).artwork.has_value(), c.shown);
    }
}

TEST_F(NowPlaying, TheRemoteCommandsAreRegisteredOnceAndDriveThePlayer) {
    const auto player = makePlayer();
    // Waiting here keeps the first refresh apart from the two that playing brings, which makes the
    // count of 3 below exact.
    refresh(1);
    player->playAudio(QStringLiteral("ch1.xhtml"), QStringLiteral("p1"));
    refresh(3);
    EXPECT_TRUE(player->registeredCommands());
    EXPECT_EQ(nowPlaying->listeners, 1);
    for (RemoteCommand command : {RemoteCommand::previousTrack, RemoteCommand::nextTrack, RemoteCommand::pause,
                                  RemoteCommand::play, RemoteCommand::togglePlayPause}) {
        // `additions` shows that playing did not register the command again; the handler count
        // shows that it is still registered.
        EXPECT_EQ(nowPlaying->additions[command], 1) << int(command);
        EXPECT_EQ(nowPlaying->handlers[command].size(), 1u) << int(command);
    }

    // The handler pauses before `send` returns, so the checks that follow need no clock advance.
    EXPECT_EQ(nowPlaying->send(RemoteCommand::pause), RemoteCommandHandlerStatus::success);
    EXPECT_FALSE(player->playing());
    EXPECT_FALSE(clips[0]->playingNow);
    EXPECT_EQ(nowPlaying->states.back(), NowPlayingPlaybackState::paused);

    // Toggling while paused asks the page where to go on ("playAudio()"); its answer plays.
    EXPECT_EQ(nowPlaying->send(RemoteCommand::togglePlayPause), RemoteCommandHandlerStatus::success);
    // The request to the page is made only once the clock moves, unlike the pause above.
    clock.advance(1ms);
    EXPECT_EQ(screen().cell->page->playAudioCalls, 1);
    player->playAudio(QStringLiteral("ch1.xhtml"), QStringLiteral("p1"));
    EXPECT_EQ(nowPlaying->states.back(), NowPlayingPlaybackState::playing);
    // While playing, the toggle pauses and does not ask the page: the count of 2 below comes from
    // the `play` command alone.
    nowPlaying->send(RemoteCommand::togglePlayPause);
    EXPECT_FALSE(player->playing());

    nowPlaying->send(RemoteCommand::play);
    clock.advance(1ms);
    EXPECT_EQ(screen().cell->page->playAudioCalls, 2);
    nowPlaying->send(RemoteCommand::nextTrack);
    nowPlaying->send(RemoteCommand::previousTrack);
    clock.advance(1ms);
    EXPECT_EQ(screen().nextMoves, 1);
    EXPECT_EQ(screen().previousMoves, 1);
}

TEST_F(NowPlaying, TheHandlersGoWithThePlayer) {
    auto player = makePlayer();
    refresh(1);
    // Copies of the handlers, which outlive the centre's own entries and stand for commands
    // already under way when the player goes.
    const auto play = nowPlaying->handlers[RemoteCommand::play].begin()->second;
    const auto pause = nowPlaying->handlers[RemoteCommand::pause].begin()->second;
    // Starts a recording and leaves its refreshes waiting; the player is dropped before they can
    // be published.
    player->playAudio(QStringLiteral("ch1.xhtml"), QStringLiteral("p1"));
    const std::weak_ptr<AudioPlayer> weak = player;
    player.reset();

    EXPECT_TRUE(weak.expired()) << "the commands do not keep the player";
    EXPECT_EQ(nowPlaying->handlerCount(), 0u);
    EXPECT_EQ(nowPlaying->listeners, 0);
    // A command already on its way finds no player and does nothing; neither do the refreshes
    // the player had queued.
    EXPECT_EQ(play(), RemoteCommandHandlerStatus::commandFailed);
    EXPECT_EQ(pause(), RemoteCommandHandlerStatus::commandFailed);
    // Gives anything still queued its chance to run, so the checks below would see it.
    clock.advance(1ms);
    EXPECT_EQ(screen().cell->page->playAudioCalls, 0);
    EXPECT_TRUE(clips[0]->playingNow) << "nothing paused the recording";
    // The one refresh awaited at the start; the recording's own never came.
    EXPECT_EQ(nowPlaying->infos.size(), 1u);
}

TEST_F(NowPlaying, ARefreshReadingTheCoverDoesNotKeepThePlayer) {
    // The resource actor is held busy, so the refresh waits in the cover's read.
    std::promise<void> release;
    // Blocks until the promise is fulfilled. `share()` gives a copyable future, so the closure
    // holding it can be copied too.
    const auto busy = Platform::Task<void>::on(EPUBResource::shared(), [released = release.get_future().share()] {
        released.wait();
    });
    auto player = makePlayer();
    // Lets the refresh get as far as the cover's read, behind the blocked task.
    clock.advance(1ms);
    const std::weak_ptr<AudioPlayer> weak = player;
    player.reset();
    // Checked before the release, while the read is still pending: a refresh that held the player
    // strongly would keep it alive here.
    EXPECT_TRUE(weak.expired());
    release.set_value();
    ASSERT_TRUE(eventually([&] { return busy.isFinished(); }));
    // The read ends and finds no player to publish for.
    const auto after = Platform::Task<void>::on(EPUBResource::shared(), [] {});
    ASSERT_TRUE(eventually([&] { return after.isFinished(); }));
    clock.advance(1ms);
    // Empty rather than one, since this player went before its first refresh could be published.
    EXPECT_TRUE(nowPlaying->infos.empty());
    EXPECT_EQ(nowPlaying->listeners, 0);
}
