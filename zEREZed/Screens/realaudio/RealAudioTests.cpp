// Reading aloud on the real back ends: QtMultimedia's FFmpeg back end plays a media overlay's
// recording and flite speaks, both into a private PulseAudio server with a null sink. Sound is
// consumed at its real pace, so every wait here is for the back end's own end event; the
// guards only keep a broken machine from hanging the run.

#include "OverlayBooks.h"
#include "ReaderFakes.h"
#include "TestBooks.h"
#include "TestWav.h"

#include <zEREZed/AudioPlayer.h>
#include <zEREZed/EPUBReader.h>
#include <zEREZed/EngineWebView.h>
#include <zEREZed/Screens/ContentViewController.h>
#include <zEREZed/Screens/EnginePageViews.h>
#include <zEREZed/Screens/MediaClipPlayer.h>
#include <zEREZed/Screens/ReaderContainer.h>
#include <zEREZed/Screens/SystemSpeechSynthesizer.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Testing/PulseAudioServer.h>
#include <Platform/UserDefaults.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextToSpeech>
#include <QWidget>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

using namespace zEREZed;
using ePUB::SmilElement;
using ePUB::SmilElementPtr;

namespace {

constexpr int guardMs = 120'000;

// One server for the whole program: Qt's audio connection is made once per process.
class PulseEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        server = std::make_unique<Platform::Testing::PulseAudioServer>();
        server->useInThisProcess();
    }
    void TearDown() override { server.reset(); }
    static inline std::unique_ptr<Platform::Testing::PulseAudioServer> server;
};
[[maybe_unused]] ::testing::Environment* const pulseEnvironment =
    ::testing::AddGlobalTestEnvironment(new PulseEnvironment);

#define SKIP_WITHOUT_SOUND_SERVER()                                                                  \
    if (!PulseEnvironment::server->isRunning()) {                                                    \
        GTEST_SKIP() << "no private sound server: " << PulseEnvironment::server->failure().toStdString(); \
    }

#define SKIP_WITHOUT_AUDIO_OUTPUT()                                                             \
    SKIP_WITHOUT_SOUND_SERVER();                                                                \
    if (QMediaDevices::defaultAudioOutput().isNull()) {                                         \
        GTEST_SKIP() << "the media back end sees no audio output on the private server";        \
    }

// Turns the event loop until `done`; false when the guard ran out first.
bool waitFor(const std::function<bool()>& done) {
    const QDeadlineTimer guard(guardMs);
    while (!done()) {
        if (guard.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// A reader of a one-chapter book, with its preferences in `dir`, shown by a fake screen
// whose centre is a `Center`.
template <class Center>
std::pair<std::shared_ptr<EPUBReader>, std::shared_ptr<testbooks::FakeContainer<Center>>> shownReader(QTemporaryDir& dir) {
    Platform::UserDefaults::setStandardStorageFile(dir.filePath(QStringLiteral("defaults.dat")));
    testbooks::BookFiles files;
    files.manifest = QStringLiteral("<item id=\"c\" href=\"c.xhtml\" media-type=\"application/xhtml+xml\"/>");
    files.spine = QStringLiteral("<itemref idref=\"c\"/>");
    files.extra.insert(QStringLiteral("OEBPS/c.xhtml"), "<html/>");
    auto reader = EPUBReader::make(
        std::make_shared<testbooks::MemoryDecompressor>(QStringLiteral("/x/Talk.epub"), files.files()),
        std::make_shared<ReaderConfiguration>(std::nullopt, false), dir.filePath(QStringLiteral("unzip")));
    auto container = std::make_shared<testbooks::FakeContainer<Center>>();
    container->held = reader;
    reader->setReaderContainer(container);
    reader->registerDefaults(ReaderUserDefaults::standardDefaults());
    return {reader, container};
}

// A mono 16-bit WAV of a 440 Hz tone, `seconds` long at 8 kHz.
QByteArray toneWav(double seconds) {
    return testbooks::monoWav(int(8000 * seconds),
                              [](int i) { return qint16(8000 * std::sin(2 * std::numbers::pi * 440 * i / 8000.0)); });
}

// The real player of a clip, with what the test watches: seeks, and where the file ended.
struct WatchedClip final : ClipAudioPlayer {
    explicit WatchedClip(std::shared_ptr<ClipAudioPlayer> real) : real(std::move(real)) {}
    double currentTime() const override { return real->currentTime(); }
    void setCurrentTime(double seconds) override {
        seeks.push_back(seconds);
        real->setCurrentTime(seconds);
    }
    bool isPlaying() const override { return real->isPlaying(); }
    void play() override { real->play(); }
    void pause() override { real->pause(); }
    void stop() override { real->stop(); }
    void setRate(float rate) override { real->setRate(rate); }
    void setFinishedHandler(std::function<void()> handler) override {
        real->setFinishedHandler([this, handler = std::move(handler)] {
            endTimes.push_back(real->currentTime());
            handler();
        });
    }
    std::shared_ptr<ClipAudioPlayer> real;
    std::vector<double> seeks;
    std::vector<double> endTimes;
};

struct NoCell final : ReaderPageCell {
    std::shared_ptr<ReaderPageView> pageView() override { return nullptr; }
};

struct MarkingCenter final : testbooks::FakeCenter<NoCell> {
    Platform::Async<void> changePageWithAudioMarkID(QString, QString mark) override {
        marks.append(mark);
        co_return;
    }
    QStringList marks;
};

// The real synthesizer, with what the test watches: the texts spoken and their ends.
struct WatchedSynthesizer final : SpeechSynthesizer {
    explicit WatchedSynthesizer(std::shared_ptr<SpeechSynthesizer> real) : real(std::move(real)) {}
    bool isSpeaking() const override { return real->isSpeaking(); }
    bool isPaused() const override { return real->isPaused(); }
    void speak(const QString& text, float rate, const QString& language) override {
        spoken.append(text);
        real->speak(text, rate, language);
    }
    void stop(bool immediate) override { real->stop(immediate); }
    void pause() override { real->pause(); }
    void resume() override { real->resume(); }
    void setHandlers(std::function<void()> finished, std::function<void()> cancelled) override {
        real->setHandlers(
            [this, finished = std::move(finished)] {
                ++ends;
                finished();
            },
            std::move(cancelled));
    }
    std::shared_ptr<SpeechSynthesizer> real;
    QStringList spoken;
    int ends = 0;
};

// The one page of a book, handing out its sentences one per request.
struct SentencePage final : ReaderPageView {
    std::shared_ptr<ReaderWebView> webView() const override { return nullptr; }
    Platform::Async<void> setNightMode(bool) override { co_return; }
    Platform::Async<void> setFontName(QString) override { co_return; }
    Platform::Async<void> setFontSize(QString) override { co_return; }
    Platform::Async<std::optional<QString>> getSentenceWith(QString) override {
        ++requests;
        if (requests > sentences.size()) {
            co_return std::nullopt;
        }
        co_return sentences[requests - 1];
    }
    QStringList sentences;
    qsizetype requests = 0;
};

struct SentenceCell final : ReaderPageCell {
    std::shared_ptr<ReaderPageView> pageView() override { return page; }
    std::shared_ptr<SentencePage> page = std::make_shared<SentencePage>();
};

struct LastPageCenter final : testbooks::FakeCenter<SentenceCell> {
    std::optional<QString> currentChapterHref() const override { return QStringLiteral("c.xhtml"); }
    bool isLastPage() const override { return true; }
    Platform::Async<void> changePageToNext() override {
        ++nextMoves;
        co_return;
    }
    int nextMoves = 0;
};

SmilElementPtr node(const QString& name, QMap<QString, QString> attributes, QList<SmilElementPtr> children = {}) {
    auto element = std::make_shared<SmilElement>(name, std::optional(attributes));
    element->children = std::move(children);
    return element;
}

SmilElementPtr clip(const QString& text, QMap<QString, QString> audio) {
    return node(QStringLiteral("par"), {},
                {node(QStringLiteral("text"), {{QStringLiteral("src"), text}}), node(QStringLiteral("audio"), audio)});
}

} // namespace

TEST(RealAudio, AMediaOverlayPlaysItsRecordingToTheEnd) {
    SKIP_WITHOUT_AUDIO_OUTPUT();
    QTemporaryDir dir;
    const auto shown = shownReader<MarkingCenter>(dir);
    const auto& reader = shown.first;
    const auto& container = shown.second;

    // One chapter with a recording of one second in two clips: the first ends at 0.4 s (the
    // clip timer moves on), the second has no end (the end of the file moves on).
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("OEBPS/Audio")));
    QFile wav(dir.filePath(QStringLiteral("OEBPS/Audio/tone.wav")));
    ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
    wav.write(toneWav(1.0));
    wav.close();
    auto book = std::make_shared<ePUB::Book>();
    auto chapter = std::make_shared<ePUB::Resource>();
    chapter->href = chapter->id = QStringLiteral("ch1.xhtml");
    chapter->mediaOverlay = QStringLiteral("s1");
    book->resources.add(chapter);
    book->spine.spineReferences.append({true, chapter});
    auto smil = std::make_shared<ePUB::Resource>();
    smil->href = QStringLiteral("Audio/ch1.smil");
    smil->id = QStringLiteral("s1");
    smil->relativeHref = QStringLiteral("OEBPS/Audio/ch1.smil");
    smil->bookFolder = dir.path();
    book->resources.add(smil);
    const QString source = QStringLiteral("src"), tone = QStringLiteral("tone.wav");
    book->smils->smils.insert(
        QStringLiteral("Audio/ch1.smil"), ePUB::SmilFile{smil,
                                   {clip(QStringLiteral("ch1.xhtml#p1"), {{source, tone},
                                                                          {QStringLiteral("clipBegin"), QStringLiteral("0s")},
                                                                          {QStringLiteral("clipEnd"), QStringLiteral("0.4s")}}),
                                    clip(QStringLiteral("ch1.xhtml#p2"),
                                         {{source, tone}, {QStringLiteral("clipBegin"), QStringLiteral("0.4s")}})}});

    std::vector<std::shared_ptr<WatchedClip>> clips;
    const ClipAudioPlayerFactory real = mediaClipPlayerFactory();
    auto player = AudioPlayer::make(reader, book, [&](const QByteArray& data) -> std::shared_ptr<ClipAudioPlayer> {
        auto made = real(data);
        if (!made) {
            return nullptr;
        }
        clips.push_back(std::make_shared<WatchedClip>(made));
        return clips.back();
    });

    ::testing::internal::CaptureStdout();
    player->playAudio(QStringLiteral("ch1.xhtml"), QStringLiteral("p1"));
    ASSERT_TRUE(player->playing());
    const bool ended = waitFor([&] { return !player->playing(); });
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ended) << "the recording never ended";

    EXPECT_NE(out.find("no more parallel audio to play\n"), std::string::npos) << out;
    ASSERT_EQ(clips.size(), 1u) << "one player serves both clips of the file";
    EXPECT_EQ(container->center->marks, (QStringList{QStringLiteral("p1"), QStringLiteral("p2")}));
    EXPECT_TRUE(clips[0]->seeks.empty()) << "the second clip plays on where the first ended";
    ASSERT_FALSE(clips[0]->endTimes.empty());
    EXPECT_GE(clips[0]->endTimes.front(), 0.9) << "the file played to its end";
    EXPECT_FALSE(player->isClipTimerRunning());
    EXPECT_FALSE(clips[0]->isPlaying());
}

// An overlay book (`shape`) in the reader on the real web engine, shown in a window, with a
// player on the real media back end; ready with its first page loaded.
struct AloudReader {
    explicit AloudReader(const testbooks::OverlayBookShape& shape) {
        Platform::UserDefaults::setStandardStorageFile(dir.filePath(QStringLiteral("defaults.dat")));
        const auto files = testbooks::overlayBook(shape);
        auto configuration = std::make_shared<ReaderConfiguration>(QStringLiteral("realaudio"), false);
        configuration->onLoadFadeInAnimationDuration = 0;
        configuration->asyncRenderingRetries = 0;
        configuration->enableTTS = false;
        // The page's render wait ends at the finished load however slowly a loaded machine
        // lays the page out: the test's own guard bounds a failure.
        configuration->asyncRenderingTimeoutInterval = std::numeric_limits<double>::max();
        reader = EPUBReader::make(
            std::make_shared<testbooks::MemoryDecompressor>(QStringLiteral("/books/Aloud.epub"), files.files()),
            configuration, dir.filePath(QStringLiteral("book")));
        container = ReaderContainer::make(reader, enginePageViewMaker(), [this](const std::shared_ptr<EPUBReader>& shown) {
            player = AudioPlayer::make(shown, shown->book(), mediaClipPlayerFactory(), {}, nullptr);
            return player;
        });
        window.resize(400, 560);
        container->view()->setParent(&window);
        container->view()->setGeometry(0, 0, 400, 560);
        window.show();
        ready = waitFor([&] { return reader->isReaderReady(); });
        center = ready ? container->contentViewController() : nullptr;
        ready = ready && waitFor([&] { return loaded(1); }) && player;
    }

    bool loaded(int number) const {
        const auto cell = center->currentPageCell();
        return cell && center->currentPageNumber() == number && cell->page()->pageNumber() == number &&
               cell->page()->status.value() == EPUBPageView::Status::loaded;
    }
    std::string where() const {
        if (!center) {
            return reader->isReaderReady() ? "no screen" : "the reader is not ready";
        }
        const auto cell = center->currentPageCell();
        return "page " + std::to_string(center->currentPageNumber()) + ", its cell's " +
               std::to_string(cell ? cell->page()->pageNumber().value_or(-1) : -2) + ", status " +
               std::to_string(cell ? int(cell->page()->status.value()) : -1);
    }
    // The id of the element the shown page marks as read.
    QString marked() const {
        const auto engine = std::dynamic_pointer_cast<EngineWebView>(center->currentPageCell()->page()->pageWebView());
        return engine ? Platform::blockingWait(engine->evaluate(QStringLiteral(
                                                  "(function () { var e = document.querySelector('.epub-media-overlay-playing');"
                                                  " return e ? e.id : ''; })()")))
                            .toString()
                      : QString();
    }

    QTemporaryDir dir;
    std::shared_ptr<EPUBReader> reader;
    std::shared_ptr<AudioPlayer> player;
    std::shared_ptr<ReaderContainer> container;
    std::shared_ptr<ContentViewController> center;
    QWidget window;
    bool ready = false;
};

// A book whose one media overlay reads its three pages, each opening with a section that no
// clip reads, read aloud in the reader on the real web engine: the reading starts at the first
// element read, turns the pages as their clips come and ends with the recording.
TEST(RealAudio, ABookWhoseOverlayReadsThreePagesIsReadAcrossThemToItsEnd) {
    SKIP_WITHOUT_AUDIO_OUTPUT();
    testbooks::OverlayBookShape shape;
    shape.clipSeconds = 0.3;
    shape.audio = toneWav(2.0); // six clips, then a little more: the clip timer ends the last one
    AloudReader aloud(shape);
    ASSERT_TRUE(aloud.ready) << aloud.where();
    const auto& player = aloud.player;

    ::testing::internal::CaptureStdout();
    player->play(); // as the player menu's play button does
    const bool ended = waitFor([&] { return player->clipsStarted() > 0 && !player->playing(); });
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ended) << "the reading never started or never ended: " << player->clipsStarted() << " clip(s)\n"
                       << out;

    EXPECT_NE(out.find("no more parallel audio to play\n"), std::string::npos) << out;
    EXPECT_EQ(player->clipsStarted(), 6u) << "each clip once, none again";
    EXPECT_EQ(player->currentHref(), QStringLiteral("Text/p3.xhtml"));
    // The screen follows the clips (on a busy machine it may pass over a page whose clips have
    // already given way) and ends on the last page, marking the last clip.
    ASSERT_TRUE(waitFor([&] { return aloud.loaded(3); })) << aloud.where();
    EXPECT_TRUE(waitFor([&] { return aloud.marked() == testbooks::readId(3, 2); })) << "the last clip is marked on the last page";
    EXPECT_FALSE(player->isClipTimerRunning());
}

// The player menu's chapter buttons while a recording is read: the reading moves with the page,
// whether or not the page has loaded yet, and goes on from that page's first clip; what was
// being read stops.
TEST(RealAudio, TheChapterButtonsMoveTheReadingWithThePage) {
    SKIP_WITHOUT_AUDIO_OUTPUT();
    testbooks::OverlayBookShape shape;
    shape.clipSeconds = 30;
    shape.audio = toneWav(181.0); // long clips: the reading only moves when a button moves it
    AloudReader aloud(shape);
    ASSERT_TRUE(aloud.ready) << aloud.where();
    const auto& player = aloud.player;
    const auto readOn = [&](int page) {
        const QString href = QStringLiteral("Text/p%1.xhtml").arg(page);
        return player->playing() && player->currentHref() == href && player->fragmentReadOn(href) == testbooks::readId(page, 1);
    };

    player->play();
    ASSERT_TRUE(waitFor([&] { return readOn(1); }));
    for (const auto& [move, page] : {std::pair{&AudioPlayer::playNextChapter, 2}, std::pair{&AudioPlayer::playNextChapter, 3},
                                      std::pair{&AudioPlayer::playPrevChapter, 2}}) {
        SCOPED_TRACE(page);
        const quint64 started = player->clipsStarted();
        ((*player).*move)();
        ASSERT_TRUE(waitFor([&] { return readOn(page) && player->clipsStarted() > started; }))
            << "read on " << player->currentHref().value_or(QStringLiteral("nothing")).toStdString();
        ASSERT_TRUE(waitFor([&] { return aloud.loaded(page); })) << aloud.where();
        EXPECT_TRUE(waitFor([&] { return aloud.marked() == testbooks::readId(page, 1); }));
        EXPECT_EQ(player->clipsStarted(), started + 1) << "one clip started, where the page is";
    }
    player->stop(true);
    EXPECT_FALSE(player->playing());
}

class RealSpeech : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_SOUND_SERVER();
        if (!QTextToSpeech::availableEngines().contains(QStringLiteral("flite"))) {
            GTEST_SKIP() << "no flite voice for QtTextToSpeech (Debian package qt6-speech-flite-plugin)";
        }
        if (const QString engine = QTextToSpeech().engine(); engine != QStringLiteral("flite")) {
            GTEST_SKIP() << "the default speech engine is " << engine.toStdString() << ", not flite";
        }
        synthesizer = systemSpeechSynthesizerFactory()();
        synthesizer->setHandlers([this] { ++finished; }, [this] { ++cancelled; });
    }

    std::shared_ptr<SpeechSynthesizer> synthesizer;
    int finished = 0;
    int cancelled = 0;
};

TEST_F(RealSpeech, FliteSpeaksASentenceToItsEnd) {
    synthesizer->speak(QStringLiteral("The reader reads this sentence aloud."), 0.5f, QStringLiteral("en"));
    ASSERT_TRUE(waitFor([&] { return finished + cancelled > 0; })) << "the sentence never ended";
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(cancelled, 0);
    EXPECT_FALSE(synthesizer->isSpeaking());
}

TEST_F(RealSpeech, AStoppedSentenceEndsAsCancelled) {
    synthesizer->speak(QStringLiteral("This long sentence goes on and on, so that it is still being spoken when the "
                                      "reader stops it, well before its last word."),
                       0.5f, QStringLiteral("xx"));
    ASSERT_TRUE(waitFor([&] { return synthesizer->isSpeaking() || finished > 0; }));
    ASSERT_EQ(finished, 0) << "the sentence ended before it could be stopped";
    synthesizer->stop(true);
    ASSERT_TRUE(waitFor([&] { return finished + cancelled > 0; }));
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(finished, 0);
}

TEST_F(RealSpeech, TheReaderReadsThePageAloudAndStopsAtItsEnd) {
    QTemporaryDir dir;
    const auto shown = shownReader<LastPageCenter>(dir);
    const auto& reader = shown.first;
    const auto& container = shown.second;
    const QStringList sentences{QStringLiteral("The first sentence."), QStringLiteral("And the second.")};
    container->center->cell->page->sentences = sentences;
    auto book = std::make_shared<ePUB::Book>();
    book->metadata.language = QStringLiteral("en");

    std::shared_ptr<WatchedSynthesizer> watched;
    auto player = AudioPlayer::make(reader, book, {}, [&] {
        watched = std::make_shared<WatchedSynthesizer>(systemSpeechSynthesizerFactory()());
        return watched;
    });
    player->play();
    ASSERT_TRUE(waitFor([&] { return player->playing(); })) << "reading never started";
    ASSERT_TRUE(waitFor([&] { return !player->playing(); })) << "reading never ended";

    ASSERT_TRUE(watched);
    EXPECT_EQ(watched->spoken, sentences);
    EXPECT_EQ(watched->ends, 2) << "each sentence was spoken to its end";
    EXPECT_EQ(container->center->cell->page->requests, 3) << "two sentences, then the end of the page";
    EXPECT_EQ(container->center->nextMoves, 0) << "the last page ends the reading";
    EXPECT_TRUE(player->isTextToSpeech());
}

// A clip that starts before where the recording has got to moves it back while it plays (a
// late look of the clip timer): the recording plays on from there to its end.
TEST(RealAudio, ARecordingMovedBackWhileItPlaysPlaysOnToItsEnd) {
    SKIP_WITHOUT_AUDIO_OUTPUT();
    const auto clip = mediaClipPlayerFactory()(toneWav(1.5));
    ASSERT_TRUE(clip);
    bool ended = false;
    clip->setFinishedHandler([&] { ended = true; });
    clip->play();
    ASSERT_TRUE(waitFor([&] { return clip->currentTime() > 0.5; }));
    clip->setCurrentTime(0.2);
    EXPECT_TRUE(clip->isPlaying());
    EXPECT_TRUE(waitFor([&] { return ended; })) << "the recording stood still at " << clip->currentTime();
}


// The reader's host reads aloud from the page asked for of a book whose pages are SVG
// documents, reflowable or of a fixed layout: the clips of that page begin in order.
TEST(RealAudio, TheHostReadsAnSVGPageAloud) {
    SKIP_WITHOUT_AUDIO_OUTPUT();
    for (const bool fixedLayout : {false, true}) {
        SCOPED_TRACE(fixedLayout ? "fixed layout" : "reflowable");
        testbooks::OverlayBookShape shape;
        shape.svgPages = true;
        shape.fixedLayout = fixedLayout;
        shape.clipSeconds = 0.3;
        shape.audio = toneWav(2.0);
        QTemporaryDir dir;
        const QString book = dir.filePath(QStringLiteral("drawn.epub"));
        testbooks::writeEpub(book, testbooks::overlayBook(shape).files());

        QProcess host;
        host.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/zerezed-reader"));
        host.setArguments({QStringLiteral("--page"), QStringLiteral("2"), QStringLiteral("--read-aloud"), QStringLiteral("2"), book});
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment(); // the private sound server's too
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
        host.setProcessEnvironment(environment);
        host.start();
        if (!host.waitForFinished(guardMs)) {
            host.kill();
            host.waitForFinished();
            FAIL() << "zerezed-reader did not finish";
        }
        const QString out = QString::fromLocal8Bit(host.readAllStandardOutput());
        const QString errors = QString::fromLocal8Bit(host.readAllStandardError());
        EXPECT_EQ(host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1, 0) << qPrintable(errors);
        const qsizetype first = out.indexOf(QStringLiteral("clip 1: Text/p2.svg#t2-1 "));
        EXPECT_GE(first, 0) << qPrintable(out) << qPrintable(errors);
        EXPECT_GT(out.indexOf(QStringLiteral("clip 2: Text/p2.svg#t2-2 ")), first) << qPrintable(out);
        // A slow machine may turn to the next page after its first clips have gone by in the
        // recording, so the host can see more clips begin before it stops.
        const auto played = QRegularExpression(QStringLiteral("read aloud: (\\d+) clip\\(s\\) played")).match(out);
        ASSERT_TRUE(played.hasMatch()) << qPrintable(out);
        EXPECT_GE(played.captured(1).toInt(), 2) << qPrintable(out);
    }
}
