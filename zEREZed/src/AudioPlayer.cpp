#include <zEREZed/AudioPlayer.h>
#include <zEREZed/ClockValue.h>
#include <zEREZed/EPUBReader.h>

#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>

#include <QFile>
#include <QScopeGuard>

#include <cstdio>

namespace zEREZed {

namespace {

using ePUB::SmilElement;
using ePUB::SmilElementPtr;

void printLine(const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

SmilElementPtr firstChild(const SmilElement& element, const QString& name) {
    for (const SmilElementPtr& child : element.children) {
        if (child && child->name == name) {
            return child;
        }
    }
    return nullptr;
}

// The clip of `smil` that reads `fragmentId` on `page`; a fragment it does not read (the
// page's first element with an id, a heading the contents name) gives the page's first clip.
// None when the document reads nothing on the page.
SmilElementPtr clipOnPage(const ePUB::SmilFile& smil, const ePUB::Resource& page, const QString& fragmentId) {
    const QList<SmilElementPtr> clips = ePUB::SmilFile::clips(smil.data);
    SmilElementPtr first;
    for (const SmilElementPtr& clip : clips) {
        if (!smil.names(*clip, page)) {
            continue;
        }
        if (!fragmentId.isEmpty() && ePUB::SmilFile::fragmentOf(*clip) == fragmentId) {
            return clip;
        }
        if (!first) {
            first = clip;
        }
    }
    return first;
}

bool sameDocument(const ePUB::SmilFile& a, const ePUB::SmilFile& b) {
    return a.resource == b.resource || (a.resource && b.resource && a.resource->href == b.resource->href);
}

} // namespace

std::shared_ptr<AudioPlayer> AudioPlayer::make(std::shared_ptr<EPUBReader> reader, ePUB::BookPtr book,
                                               ClipAudioPlayerFactory makeAudioPlayer,
                                               SpeechSynthesizerFactory makeSynthesizer,
                                               std::shared_ptr<NowPlayingCenter> nowPlaying) {
    auto player = std::shared_ptr<AudioPlayer>(new AudioPlayer(std::move(reader), std::move(book),
                                                               std::move(makeAudioPlayer), std::move(makeSynthesizer),
                                                               std::move(nowPlaying)));
    player->refreshNowPlayingLater();
    return player;
}

AudioPlayer::AudioPlayer(std::shared_ptr<EPUBReader> reader, ePUB::BookPtr book, ClipAudioPlayerFactory makeAudioPlayer,
                         SpeechSynthesizerFactory makeSynthesizer, std::shared_ptr<NowPlayingCenter> nowPlaying)
    : m_reader(std::move(reader)), m_book(std::move(book)), m_makeAudioPlayer(std::move(makeAudioPlayer)),
      m_makeSynthesizer(std::move(makeSynthesizer)), m_nowPlaying(std::move(nowPlaying)) {
    // Linux has no shared audio session to configure or be interrupted by: sound servers mix
    // every program's streams. Only the remote commands are listened to.
    if (m_nowPlaying) {
        m_nowPlaying->beginReceivingRemoteControlEvents();
    }
}

AudioPlayer::~AudioPlayer() {
    // The handlers go with the player, before it stops listening.
    m_commandTargets.clear();
    if (m_nowPlaying) {
        m_nowPlaying->endReceivingRemoteControlEvents();
    }
}

void AudioPlayer::setPlaybackState(NowPlayingPlaybackState state) {
    m_playbackState = state;
    m_playing = state == NowPlayingPlaybackState::playing;
    if (m_nowPlaying) {
        m_nowPlaying->setPlaybackState(state);
    }
}

void AudioPlayer::refreshNowPlayingLater() {
    Platform::Task<void>::on(Platform::MainActor::shared(), [weak = weak_from_this()]() -> Platform::Async<void> {
        co_await refreshNowPlaying(weak);
    });
}

void AudioPlayer::setRate(qint64 index) {
    const bool known = index >= 0 && index < qint64(readingRates.size());
    if (m_player) {
        if (known) {
            m_player->setRate(readingRates[size_t(index)].audioRate);
        }
        refreshNowPlayingLater();
    }
    if (m_synthesizer) {
        if (known) {
            m_utteranceRate = readingRates[size_t(index)].utteranceRate;
        }
        refreshNowPlayingLater();
    }
}

void AudioPlayer::stop(bool immediate) {
    setPlaybackState(NowPlayingPlaybackState::stopped);
    if (m_isTextToSpeech) {
        if (m_synthesizer) {
            m_synthesizer->stop(immediate);
        }
    } else if (m_player && m_player->isPlaying()) {
        m_player->stop();
    }
}

void AudioPlayer::pause() {
    // A player that has stopped stays stopped; one that plays is paused.
    setPlaybackState(m_playbackState == NowPlayingPlaybackState::stopped ? NowPlayingPlaybackState::stopped
                                                                          : NowPlayingPlaybackState::paused);
    if (m_isTextToSpeech) {
        if (m_synthesizer && m_synthesizer->isSpeaking()) {
            m_synthesizer->pause();
        }
    } else if (m_player && m_player->isPlaying()) {
        m_player->pause();
    }
}

void AudioPlayer::togglePlay() {
    if (!m_playing) {
        play();
    } else {
        pause();
    }
}

void AudioPlayer::play() {
    Platform::Task<void>::on(Platform::MainActor::shared(), [weak = weak_from_this()]() -> Platform::Async<void> {
        if (const auto self = weak.lock()) {
            co_await self->playWork();
        }
    });
}

Platform::Async<void> AudioPlayer::playWork() {
    if (!m_book || !m_book->hasAudio()) {
        // Reading aloud by speech is under way from here: a page with nothing to say moves on
        // to the next, whose load goes on reading only while the player plays.
        setPlaybackState(NowPlayingPlaybackState::playing);
        co_await readCurrentSentence();
        co_return;
    }
    const auto center = m_reader->readerCenter();
    const auto cell = center ? center->currentPage() : nullptr;
    const auto page = cell ? cell->pageView() : nullptr;
    if (!page || !page->webView()) {
        co_return;
    }
    try {
        co_await page->playAudio();
    } catch (...) {
        // The page's script failing to start is not the player's concern.
    }
}

ePUB::ResourcePtr AudioPlayer::pageOfHref(const QString& href) const {
    if (href.isEmpty() || !m_book) {
        return nullptr;
    }
    QString key = href;
    key.remove(QStringLiteral("../"));
    return m_book->resources.findByHref(key);
}

std::optional<ePUB::SmilFile> AudioPlayer::smilFileOfChapter(const QString& href) const {
    const ePUB::ResourcePtr resource = pageOfHref(href);
    return resource ? m_book->smilFileForResource(resource) : std::nullopt;
}

void AudioPlayer::playAudio(const QString& href, const QString& fragmentId) {
    m_isTextToSpeech = false;
    stop(false);
    const ePUB::ResourcePtr page = pageOfHref(href);
    const std::optional<ePUB::SmilFile> smil = smilFileOfChapter(href);
    const SmilElementPtr clip = smil ? clipOnPage(*smil, *page, fragmentId) : nullptr;
    if (!clip && m_currentHref == href) {
        return; // a page with nothing to read is not scheduled twice
    }
    setPlaybackState(NowPlayingPlaybackState::playing);
    m_currentHref = href;
    m_currentFragment = QLatin1Char('#') + fragmentId;
    m_currentSmilFile = smil;
    m_currentClip = clip;
    if (!clip) {
        // A page without recording, or whose recording reads none of it: go on with the next
        // page after a second.
        m_autoAdvanceTimer.start(std::chrono::seconds(1), [weak = weak_from_this()] {
            if (const auto self = weak.lock()) {
                self->autoPlayNextChapter();
            }
        });
        return;
    }
    // The page is named as the reading order names it, so that the screen finds it; the
    // fragment is the one read, which may be the page's first rather than the one asked.
    if (page->href) {
        m_currentHref = page->href;
    }
    m_currentFragment = QLatin1Char('#') + ePUB::SmilFile::fragmentOf(*clip);
    m_spineIndex = 0;
    for (qsizetype i = 0; m_book && i < m_book->spine.spineReferences.size(); ++i) {
        if (m_book->spine.spineReferences[i].resource == page) {
            m_spineIndex = i;
            break;
        }
    }
    if (playFragment(clip)) {
        startPlayerTimer();
    }
}

ePUB::ResourcePtr AudioPlayer::pageOfClip() const {
    if (m_currentSmilFile && m_currentClip && m_book) {
        if (ePUB::ResourcePtr page = m_currentSmilFile->pageOf(*m_currentClip, m_book->spine.spineReferences)) {
            return page;
        }
    }
    return m_currentHref ? pageOfHref(*m_currentHref) : nullptr;
}

std::optional<QString> AudioPlayer::fragmentReadOn(const QString& href) const {
    if (m_isTextToSpeech || m_playbackState == NowPlayingPlaybackState::stopped || !m_currentClip) {
        return std::nullopt;
    }
    const ePUB::ResourcePtr page = pageOfHref(href);
    if (!page || page != pageOfClip()) {
        return std::nullopt;
    }
    const QString fragment = ePUB::SmilFile::fragmentOf(*m_currentClip);
    return fragment.isEmpty() ? std::nullopt : std::optional(fragment);
}

std::shared_ptr<ClipAudioPlayer> AudioPlayer::makePlayerFor(const QString& audioSource) {
    // The source is the book's text: resolved inside the book's folder, or refused.
    std::optional<QString> path;
    if (m_currentSmilFile && m_currentSmilFile->resource && m_currentSmilFile->resource->bookFolder) {
        path = m_currentSmilFile->resolvedSourcePath(audioSource, *m_currentSmilFile->resource->bookFolder);
    }
    if (!path) {
        return nullptr;
    }
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        return nullptr;
    }
    return m_makeAudioPlayer ? m_makeAudioPlayer(file.readAll()) : nullptr;
}

bool AudioPlayer::playFragment(const SmilElementPtr& par) {
    if (!par) {
        printLine(QStringLiteral("no more parallel audio to play"));
        stop(false);
        // The end of the book: nothing is left for the clip timer to advance to.
        m_playingTimer.stop();
        return false;
    }
    const SmilElementPtr text = firstChild(*par, QStringLiteral("text"));
    const SmilElementPtr audio = firstChild(*par, QStringLiteral("audio"));
    const QString textSrc = text ? text->getAttribute(QStringLiteral("src")).value_or(QString()) : QString();
    const std::optional<QString> audioSrc = audio ? audio->getAttribute(QStringLiteral("src")) : std::nullopt;
    m_currentBeginTime =
        clockValueToSeconds(audio ? audio->getAttribute(QStringLiteral("clipBegin")).value_or(QString()) : QString());
    m_currentEndTime =
        clockValueToSeconds(audio ? audio->getAttribute(QStringLiteral("clipEnd")).value_or(QString()) : QString());

    if (!m_player || (audioSrc && *audioSrc != m_currentAudioFile)) {
        const QString source = audioSrc.value_or(QString());
        std::shared_ptr<ClipAudioPlayer> made = makePlayerFor(source);
        if (!made) {
            printLine(QStringLiteral("could not read audio file: ") + source);
            return false;
        }
        // The file in use changes only with a player that can play it.
        m_currentAudioFile = source;
        m_player = std::move(made);
        setRate(m_reader->currentAudioRate());
        m_player->setFinishedHandler([weak = weak_from_this()] {
            if (const auto self = weak.lock()) {
                self->audioPlayerDidFinishPlaying();
            }
        });
        refreshNowPlayingLater();
    }

    const double now = m_player->currentTime();
    if (*m_currentBeginTime > now || (*m_currentEndTime > 0 && now > *m_currentEndTime)) {
        m_player->setCurrentTime(*m_currentBeginTime);
        refreshNowPlayingLater();
    }
    m_player->play();
    ++m_clipsStarted;

    const qsizetype hash = textSrc.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        const QString mark = textSrc.mid(hash + 1).section(QLatin1Char('#'), 0, 0);
        const QString href = m_currentHref.value_or(QString());
        // One clip is shown after the other: a move to a page still under way when the next
        // clip begins ends before that clip's move starts, so the last clip's page stays.
        const std::optional<Platform::Task<void>> previous = m_lastShow;
        m_lastShow = Platform::Task<void>::on(
            Platform::MainActor::shared(),
            [weak = weak_from_this(), reader = m_reader, href, mark, clip = m_clipsStarted,
             previous]() -> Platform::Async<void> {
                if (previous) {
                    try {
                        co_await *previous;
                    } catch (...) {
                        // How the move before ended does not matter here.
                    }
                }
                co_await showClip(weak, reader, href, mark, clip);
            });
    }
    return true;
}

Platform::Async<void> AudioPlayer::showClip(std::weak_ptr<AudioPlayer> weak, std::shared_ptr<EPUBReader> reader,
                                            QString href, QString mark, quint64 clip) {
    // A clip that has already given way to the next one is not shown: its move could come
    // after the next one's and take the page back.
    const auto self = weak.lock();
    const auto center = reader->readerCenter();
    if (!center || (self && self->m_clipsStarted != clip)) {
        co_return;
    }
    const auto before = center->currentPage();
    co_await center->changePageWithAudioMarkID(href, mark);
    // The screen marks the page it showed before the move: a clip on the next page is marked
    // on the page it is read from.
    const auto after = center->currentPage();
    const auto page = after && after != before ? after->pageView() : nullptr;
    if (page && (!self || self->m_clipsStarted == clip)) {
        co_await page->audioMarkID(mark);
    }
}

SmilElementPtr AudioPlayer::selectClip(const ePUB::SmilFile& smil, const SmilElementPtr& clip) {
    m_currentSmilFile = smil;
    m_currentClip = clip;
    m_currentFragment = firstChild(*clip, QStringLiteral("text"))->getAttribute(QStringLiteral("src"));
    // One document may read several pages: the clip's own page is the one to show.
    if (const ePUB::ResourcePtr page = smil.pageOf(*clip, m_book->spine.spineReferences); page && page->href) {
        m_currentHref = page->href;
    }
    return clip;
}

SmilElementPtr AudioPlayer::nextAudioFragment() {
    if (!m_currentSmilFile || !m_currentClip || !m_book) {
        return nullptr;
    }
    const QList<SmilElementPtr> clips = ePUB::SmilFile::clips(m_currentSmilFile->data);
    const qsizetype at = clips.indexOf(m_currentClip);
    if (at >= 0 && at + 1 < clips.size()) {
        return selectClip(*m_currentSmilFile, clips[at + 1]);
    }
    // The document has been read: on with the first page after the one read last that has a
    // recording of its own. Pages it read itself, and pages without one, are passed over; the
    // walk only goes forwards, so the reading ends.
    const auto& spine = m_book->spine.spineReferences;
    // Looked for from the page the reading last moved on to, so that a page the reading order
    // names twice cannot take it back.
    const ePUB::ResourcePtr current = pageOfClip();
    qsizetype from = -1;
    for (qsizetype i = m_spineIndex; current && i < spine.size(); ++i) {
        if (spine[i].resource == current) {
            from = i;
            break;
        }
    }
    if (from < 0) {
        return nullptr;
    }
    const ePUB::SmilFile finished = *m_currentSmilFile;
    for (qsizetype i = from + 1; i < spine.size(); ++i) {
        const ePUB::ResourcePtr page = spine[i].resource;
        const std::optional<ePUB::SmilFile> smil = page ? m_book->smilFileForResource(page) : std::nullopt;
        if (!smil || sameDocument(*smil, finished)) {
            continue;
        }
        SmilElementPtr clip = clipOnPage(*smil, *page, QString());
        if (!clip) {
            const QList<SmilElementPtr> its = ePUB::SmilFile::clips(smil->data);
            clip = its.isEmpty() ? nullptr : its.first();
        }
        if (clip) {
            m_currentHref = page->href;
            m_spineIndex = i;
            return selectClip(*smil, clip);
        }
    }
    return nullptr;
}

void AudioPlayer::playerTimerObserver() {
    if (!m_player || !m_currentEndTime || *m_currentEndTime <= 0 || m_player->currentTime() <= *m_currentEndTime) {
        return;
    }
    playFragment(nextAudioFragment());
}

void AudioPlayer::audioPlayerDidFinishPlaying() {
    playFragment(nextAudioFragment());
}

void AudioPlayer::startPlayerTimer() {
    m_playingTimer.start(
        std::chrono::milliseconds(10),
        [weak = weak_from_this()] {
            if (const auto self = weak.lock()) {
                self->playerTimerObserver();
            }
        },
        Platform::Timer::Mode::repeating);
}

Platform::Async<void> AudioPlayer::chapterMove(bool next) {
    m_playingTimer.stop();
    const auto center = m_reader->readerCenter();
    // The page the move goes to, as the move starts: where the screen says it is once the move
    // has ended may lag behind on a busy machine.
    const int target = center ? center->currentPageNumber() + (next ? 1 : -1) : 0;
    if (center) {
        if (next) {
            co_await center->changePageToNext();
        } else {
            co_await center->changePageToPrevious();
        }
    }
    if (m_playing) {
        // A recording goes on from the first clip of that page, found in the book: the page
        // may not have loaded yet, and asking its script would start nothing.
        const ePUB::ResourcePtr page = m_book && target >= 1 && target <= m_book->spine.spineReferences.size()
                                           ? m_book->spine.spineReferences[target - 1].resource
                                           : nullptr;
        if (page && page->href && m_book->hasAudio()) {
            playAudio(*page->href, QString());
        } else {
            play();
        }
    } else if (!next) {
        pause();
    }
}

void AudioPlayer::playPrevChapter() {
    Platform::Task<void>::on(Platform::MainActor::shared(), [weak = weak_from_this()]() -> Platform::Async<void> {
        if (const auto self = weak.lock()) {
            co_await self->chapterMove(false);
        }
    });
}

void AudioPlayer::playNextChapter() {
    Platform::Task<void>::on(Platform::MainActor::shared(), [weak = weak_from_this()]() -> Platform::Async<void> {
        if (const auto self = weak.lock()) {
            co_await self->chapterMove(true);
        }
    });
}

void AudioPlayer::autoPlayNextChapter() {
    if (m_playing) {
        playNextChapter();
    }
}

QString AudioPlayer::playbackActiveClass() const {
    if (m_book) {
        for (const ePUB::Metadata::Meta& meta : m_book->metadata.metaAttributes) {
            if (meta.property == QStringLiteral("media:playback-active-class")) {
                if (meta.value) {
                    return *meta.value;
                }
                break;
            }
        }
    }
    return QStringLiteral("epub-media-overlay-playing");
}

Platform::Async<void> AudioPlayer::readCurrentSentence() {
    // A page load asks to go on whatever is playing: speech goes on only when it is what
    // plays, never beside a recording.
    if (m_book && m_book->hasAudio() && !m_isTextToSpeech) {
        co_return;
    }
    if (m_turningPage) {
        // The player is turning to the next page and goes on there itself once the move has
        // ended: a page loading meanwhile (the page being left, or the next one before it is
        // shown) must neither read the page being left nor turn it a second time.
        co_return;
    }
    const auto keepAlive = shared_from_this();
    if (m_synthesizer && m_synthesizer->isPaused()) {
        setPlaybackState(NowPlayingPlaybackState::playing);
        m_synthesizer->resume();
        co_return;
    }
    if (m_synthesizer && m_synthesizer->isSpeaking()) {
        m_synthesizer->stop(false);
        const auto center = m_reader->readerCenter();
        if (const auto cell = center ? center->currentPage() : nullptr) {
            co_await cell->resetCurrentSentenceIndex();
        }
    }
    co_await speakSentence();
}

Platform::Async<void> AudioPlayer::speakSentence() {
    const auto keepAlive = shared_from_this();
    const auto center = m_reader->readerCenter();
    const auto cell = center ? center->currentPage() : nullptr;
    if (!cell) {
        co_return;
    }
    const auto page = cell->pageView();
    if (page && !page->isReadyToReadAloud()) {
        co_return; // no sentences yet, which is not its end: its load goes on reading
    }
    // Awaited in a statement of its own: g++ 12 destroys the reply of a co_await inside a
    // conditional expression twice (a double free once the reply is a real text).
    std::optional<QString> sentence;
    if (page) {
        sentence = co_await page->getSentenceWith(playbackActiveClass());
    }
    if (sentence) {
        if (const std::optional<QString> href = center->currentChapterHref()) {
            playText(*href, *sentence);
        }
        co_return;
    }
    if (center->isLastPage()) {
        stop(false);
        co_return;
    }
    const int left = center->currentPageNumber();
    {
        m_turningPage = true;
        const auto turned = qScopeGuard([this] { m_turningPage = false; });
        co_await center->changePageToNext();
    }
    // The next page may have loaded before the move made it the page shown; its load did not
    // go on reading then, so the player does. One still loading goes on by its own load.
    const auto shown = center->currentPage();
    const auto shownPage = shown ? shown->pageView() : nullptr;
    if (m_playing && center->currentPageNumber() != left && shownPage && shownPage->isReadyToReadAloud()) {
        co_await speakSentence();
    }
}

void AudioPlayer::playText(const QString& href, const QString& text) {
    m_isTextToSpeech = true;
    setPlaybackState(NowPlayingPlaybackState::playing);
    m_currentHref = href;
    if (!m_synthesizer) {
        m_synthesizer = m_makeSynthesizer ? m_makeSynthesizer() : nullptr;
        if (!m_synthesizer) {
            return;
        }
        std::weak_ptr<AudioPlayer> weak = weak_from_this();
        m_synthesizer->setHandlers(
            [weak] {
                Platform::Task<void>::on(Platform::MainActor::shared(), [weak]() -> Platform::Async<void> {
                    const auto self = weak.lock();
                    if (self && self->m_playing) {
                        co_await self->readCurrentSentence();
                    }
                });
            },
            [weak] {
                if (const auto self = weak.lock()) {
                    self->completionHandler();
                }
            });
        setRate(m_reader->currentAudioRate());
    }
    if (m_synthesizer->isSpeaking()) {
        m_synthesizer->stop(false);
    }
    m_synthesizer->speak(text, m_utteranceRate, m_book ? m_book->metadata.language : QString());
    ++m_clipsStarted;
    refreshNowPlayingLater();
}

} // namespace zEREZed
