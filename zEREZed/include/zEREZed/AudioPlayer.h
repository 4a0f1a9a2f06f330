#pragma once

#include <zEREZed/Book.h>
#include <zEREZed/NowPlaying.h>
#include <zEREZed/ReaderScreens.h>

#include <Platform/Concurrency/Task.h>
#include <Platform/Concurrency/Timer.h>

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zEREZed {

/// The audio player of one recorded file, as the reader's player drives it. Main thread.
class ClipAudioPlayer {
public:
    virtual ~ClipAudioPlayer() = default;
    virtual double currentTime() const = 0;
    virtual void setCurrentTime(double seconds) = 0;
    virtual bool isPlaying() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual void setRate(float rate) = 0;
    /// The rate it plays at.
    virtual float rate() const { return 1.0f; }
    /// The file's length in seconds; absent while it is not known.
    virtual std::optional<double> duration() const { return std::nullopt; }
    /// Called when the file has played to its end.
    virtual void setFinishedHandler(std::function<void()> handler) = 0;
};

/// Makes the audio player of a file's bytes; null when they cannot be decoded.
using ClipAudioPlayerFactory = std::function<std::shared_ptr<ClipAudioPlayer>(const QByteArray& data)>;

/// The speech synthesizer, as the reader's player drives it. Main thread.
class SpeechSynthesizer {
public:
    virtual ~SpeechSynthesizer() = default;
    virtual bool isSpeaking() const = 0;
    virtual bool isPaused() const = 0;
    /// Speaks `text` at `rate` in a voice of `language` (the default voice when it has none).
    virtual void speak(const QString& text, float rate, const QString& language) = 0;
    /// Stops at once, or at the end of the current word.
    virtual void stop(bool immediate) = 0;
    /// Pauses at the end of the current word.
    virtual void pause() = 0;
    virtual void resume() = 0;
    /// Called when an utterance has been spoken to its end, or cancelled.
    virtual void setHandlers(std::function<void()> finished, std::function<void()> cancelled) = 0;
};

using SpeechSynthesizerFactory = std::function<std::shared_ptr<SpeechSynthesizer>()>;

/// The playback rates, by the rate index (0 to 3) the player menu stores.
struct ReadingRate {
    const char* title; // UTF-8
    float audioRate;
    float utteranceRate;
};
inline constexpr std::array<ReadingRate, 4> readingRates{{
    {"\u00BDx", 0.5f, 0.42f},
    {"1x", 1.0f, 0.5f},
    {"1\u00BDx", 1.5f, 0.53f},
    {"2x", 2.0f, 0.56f},
}};

/// Reads the open book aloud. A book with media overlays plays its recorded clips one after
/// the other, each shown and marked on its page by the reader screen, moving on with a
/// 0.01-second timer and across chapters until the last clip of the book. While it lives it
/// publishes what it plays to a `NowPlayingCenter` and answers its remote commands (the
/// handlers hold it weakly and are removed with it). Made by the reader screen with `make`;
/// everything runs on the main thread.
class AudioPlayer : public ReaderAudioPlayer, public std::enable_shared_from_this<AudioPlayer> {
public:
    /// A stopped player. It starts listening to `nowPlaying`'s remote commands (none: nothing
    /// is published) and refreshes the now-playing information in a main-actor task.
    static std::shared_ptr<AudioPlayer> make(std::shared_ptr<EPUBReader> reader, ePUB::BookPtr book,
                                             ClipAudioPlayerFactory makeAudioPlayer,
                                             SpeechSynthesizerFactory makeSynthesizer = {},
                                             std::shared_ptr<NowPlayingCenter> nowPlaying = sharedNowPlayingCenter());
    ~AudioPlayer() override;

    /// Applies the rate of `index` (0 to 3) to the audio player; another index changes nothing.
    /// The now-playing information is refreshed either way.
    void setRate(qint64 index) override;
    void stop(bool immediate) override;
    void pause() override;
    void togglePlay();
    /// Starts reading: the page is asked for its current fragment (a book with media overlays).
    void play() override;
    /// Plays chapter `href` from the clip of `fragmentId`.
    void playAudio(const QString& href, const QString& fragmentId) override;
    void playPrevChapter() override;
    void playNextChapter() override;
    /// The next-chapter move, only while playing.
    void autoPlayNextChapter();
    /// One tick of the clip timer: the next clip once the current one has passed its end.
    void playerTimerObserver();
    /// The audio file has played to its end.
    void audioPlayerDidFinishPlaying();
    /// Speech: continues a paused sentence, or restarts at the page's next sentence.
    Platform::Async<void> readCurrentSentence() override;
    /// Speech: the page's next sentence, or the next page at its end (a stop on the last).
    Platform::Async<void> speakSentence();
    /// Speaks `text` as a sentence of chapter `href`.
    void playText(const QString& href, const QString& text);
    /// The page's class of the sentence being read.
    QString playbackActiveClass() const;
    const std::shared_ptr<SpeechSynthesizer>& synthesizer() const { return m_synthesizer; }
    /// Called when an utterance is cancelled.
    std::function<void()> completionHandler = [] {};
    /// Main actor: publishes the book's cover (read off the main thread, inside the book only),
    /// title and author, the chapter shown and, for a recording, its length, rate and position;
    /// then registers the remote commands once.
    Platform::Async<void> updateNowPlayingInfo();
    /// The title of the chapter shown; makes that chapter the one being played. None without a
    /// reader screen or a table-of-contents entry for the page.
    std::optional<QString> getCurrentChapterName();
    /// Adds a handler to each remote command, the first time only.
    void registerCommandsIfNeeded();
    bool registeredCommands() const { return m_registeredCommands; }

    bool playing() const override { return m_playing; }
    /// The fragment of the clip being read, or paused at, when it is on the page `href`.
    std::optional<QString> fragmentReadOn(const QString& href) const override;
    bool isTextToSpeech() const { return m_isTextToSpeech; }
    const std::optional<QString>& currentHref() const { return m_currentHref; }
    const std::optional<QString>& currentFragment() const { return m_currentFragment; }
    const std::optional<QString>& currentAudioFile() const { return m_currentAudioFile; }
    std::optional<double> currentBeginTime() const { return m_currentBeginTime; }
    std::optional<double> currentEndTime() const { return m_currentEndTime; }
    const std::shared_ptr<ClipAudioPlayer>& player() const { return m_player; }
    bool isClipTimerRunning() const { return m_playingTimer.isActive(); }
    float utteranceRate() const { return m_utteranceRate; }
    /// How many clips of a recording, and sentences of speech, have begun since the player was
    /// made: a clip or sentence whose text repeats still counts.
    quint64 clipsStarted() const { return m_clipsStarted; }

protected:
    AudioPlayer(std::shared_ptr<EPUBReader> reader, ePUB::BookPtr book, ClipAudioPlayerFactory makeAudioPlayer,
                SpeechSynthesizerFactory makeSynthesizer, std::shared_ptr<NowPlayingCenter> nowPlaying);

private:
    Platform::Async<void> playWork();
    Platform::Async<void> chapterMove(bool next);
    bool playFragment(const ePUB::SmilElementPtr& par);
    ePUB::SmilElementPtr nextAudioFragment();
    /// Makes `clip` of `smil` the one being read, on its own page.
    ePUB::SmilElementPtr selectClip(const ePUB::SmilFile& smil, const ePUB::SmilElementPtr& clip);
    /// The book's resource of a chapter href ("../" segments removed); null for none.
    ePUB::ResourcePtr pageOfHref(const QString& href) const;
    /// The page of the clip being read (else of `m_currentHref`); null for none.
    ePUB::ResourcePtr pageOfClip() const;
    std::optional<ePUB::SmilFile> smilFileOfChapter(const QString& href) const;
    std::shared_ptr<ClipAudioPlayer> makePlayerFor(const QString& audioSource);
    void startPlayerTimer();
    /// Main actor: the screen shows and marks clip number `clip` (its text `mark` on page
    /// `href`), unless a later clip has begun meanwhile.
    static Platform::Async<void> showClip(std::weak_ptr<AudioPlayer> weak, std::shared_ptr<EPUBReader> reader,
                                          QString href, QString mark, quint64 clip);
    void refreshNowPlayingLater();
    static Platform::Async<void> refreshNowPlaying(std::weak_ptr<AudioPlayer> weak);
    void publishNowPlayingInfo(const std::optional<Platform::Image>& cover);
    /// `playing`, told to the now-playing centre.
    void setPlaybackState(NowPlayingPlaybackState state);

    std::shared_ptr<EPUBReader> m_reader;
    ePUB::BookPtr m_book;
    ClipAudioPlayerFactory m_makeAudioPlayer;
    SpeechSynthesizerFactory m_makeSynthesizer;
    std::shared_ptr<SpeechSynthesizer> m_synthesizer;
    bool m_isTextToSpeech = false;
    bool m_playing = false;
    std::shared_ptr<ClipAudioPlayer> m_player;
    std::optional<QString> m_currentHref;
    std::optional<QString> m_currentFragment;
    std::optional<ePUB::SmilFile> m_currentSmilFile;
    /// The clip being read, one of `m_currentSmilFile`'s.
    ePUB::SmilElementPtr m_currentClip;
    /// The task that shows the last clip begun; the next one waits for it.
    std::optional<Platform::Task<void>> m_lastShow;
    /// The reading order's index of the page the reading started on or last moved on to.
    qsizetype m_spineIndex = 0;
    std::optional<QString> m_currentAudioFile;
    std::optional<double> m_currentBeginTime;
    std::optional<double> m_currentEndTime;
    Platform::Timer m_playingTimer;
    Platform::Timer m_autoAdvanceTimer;
    /// Speech is turning to the next page at the end of the one shown.
    bool m_turningPage = false;
    quint64 m_clipsStarted = 0;
    float m_utteranceRate = 0;
    std::shared_ptr<NowPlayingCenter> m_nowPlaying;
    NowPlayingPlaybackState m_playbackState = NowPlayingPlaybackState::stopped;
    bool m_registeredCommands = false;
    std::vector<RemoteCommandTarget> m_commandTargets;
};

} // namespace zEREZed
