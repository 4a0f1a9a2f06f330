// The reader player's now-playing information and remote commands.
#include <zEREZed/AudioPlayer.h>
#include <zEREZed/EPUBReader.h>
#include <zEREZed/EPUBResource.h>

#include "BookFile.h"
#include "BookPath.h"
#include "ImageDecoding.h"

#include <Platform/Concurrency/Task.h>

namespace zEREZed {

namespace {

// The cover's file, when it names a normalised place inside the book's folder. The cover is
// named by the book: without a folder to hold it to, or with a path that is absolute, has a
// scheme or climbs out, it is not read.
std::optional<QString> coverFilePath(const ePUB::Resource& cover) {
    if (!cover.fullHref || !cover.bookFolder || cover.bookFolder->isEmpty()) {
        return std::nullopt;
    }
    const QString& folder = *cover.bookFolder;
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    if (!cover.fullHref->startsWith(prefix)) {
        return std::nullopt;
    }
    const std::optional<QString> inBook = detail::bookRelativePath(cover.fullHref->mid(prefix.size()));
    if (!inBook) {
        return std::nullopt;
    }
    return detail::joinPath(folder, *inBook);
}

// Reads and decodes the cover on the resource actor, never on the main thread. A refused or
// unreadable file, or one that is no image, gives nothing.
Platform::Async<std::optional<Platform::Image>> readCoverImage(ePUB::ResourcePtr cover) {
    auto read = [cover]() -> std::optional<Platform::Image> {
        const std::optional<QString> path = coverFilePath(*cover);
        if (!path) {
            return std::nullopt;
        }
        // The read itself refuses a symbolic link that leads out of the book.
        const std::optional<QByteArray> bytes = detail::readBookFile(*path, cover->bookFolder);
        return bytes ? detail::decodeImage(*bytes) : std::nullopt;
    };
    const auto task = Platform::Task<std::optional<Platform::Image>>::on(EPUBResource::shared(), read);
    co_return co_await task;
}

} // namespace

Platform::Async<void> AudioPlayer::updateNowPlayingInfo() {
    return refreshNowPlaying(weak_from_this());
}

Platform::Async<void> AudioPlayer::refreshNowPlaying(std::weak_ptr<AudioPlayer> weak) {
    // The player is held only while it is worked on, never across the cover's read: a closed
    // book's player goes at once, and a refresh that finds it gone publishes nothing.
    ePUB::ResourcePtr cover;
    if (const auto self = weak.lock(); self && self->m_nowPlaying && self->m_book) {
        cover = self->m_book->coverImage;
    } else if (!self) {
        co_return;
    }
    std::optional<Platform::Image> picture;
    if (cover) {
        picture = co_await readCoverImage(cover);
    }
    if (const auto self = weak.lock()) {
        self->publishNowPlayingInfo(picture);
    }
}

void AudioPlayer::publishNowPlayingInfo(const std::optional<Platform::Image>& cover) {
    NowPlayingInfo info;
    if (cover && !cover->isNull()) {
        info.artwork = NowPlayingArtwork{cover->size(), *cover};
    }
    if (m_book) {
        info.albumTitle = m_book->title();
    }
    info.title = getCurrentChapterName();
    if (m_book) {
        info.artist = m_book->authorName();
    }
    // A recording has a length, a rate and a position; speech has none.
    if (m_player && !m_isTextToSpeech) {
        info.playbackDuration = m_player->duration();
        info.playbackRate = m_player->rate();
        info.elapsedPlaybackTime = m_player->currentTime();
    }
    if (m_nowPlaying) {
        m_nowPlaying->setNowPlayingInfo(info);
    }
    registerCommandsIfNeeded();
}

std::optional<QString> AudioPlayer::getCurrentChapterName() {
    const auto center = m_reader->readerCenter();
    if (!center) {
        return std::nullopt;
    }
    const std::optional<QString> shown = center->currentChapterHref();
    if (!shown) {
        return std::nullopt;
    }
    // The chapter on screen becomes the one being played, unless a recording's clip is: the
    // clip knows its own page, which the screen may not show yet.
    if (m_isTextToSpeech || !m_currentClip) {
        m_currentHref = shown;
    }
    if (!m_book) {
        return std::nullopt;
    }
    for (const ePUB::TOCReferencePtr& entry : m_book->flatTableOfContents) {
        if (entry && entry->resource && entry->resource->href == shown) {
            return entry->title;
        }
    }
    return std::nullopt;
}

void AudioPlayer::registerCommandsIfNeeded() {
    if (m_registeredCommands) {
        return;
    }
    m_registeredCommands = true;
    if (!m_nowPlaying) {
        return;
    }
    // Each handler holds the player weakly: the commands never keep a closed book's player
    // alive, and a command that arrives after it has gone does nothing.
    const std::weak_ptr<AudioPlayer> weak = weak_from_this();
    const auto handler = [weak](void (AudioPlayer::*action)()) {
        return [weak, action] {
            const auto self = weak.lock();
            if (!self) {
                return RemoteCommandHandlerStatus::commandFailed;
            }
            ((*self).*action)();
            return RemoteCommandHandlerStatus::success;
        };
    };
    m_commandTargets.push_back(
        m_nowPlaying->addHandler(RemoteCommand::previousTrack, handler(&AudioPlayer::playPrevChapter)));
    m_commandTargets.push_back(
        m_nowPlaying->addHandler(RemoteCommand::nextTrack, handler(&AudioPlayer::playNextChapter)));
    m_commandTargets.push_back(m_nowPlaying->addHandler(RemoteCommand::pause, handler(&AudioPlayer::pause)));
    m_commandTargets.push_back(m_nowPlaying->addHandler(RemoteCommand::play, handler(&AudioPlayer::play)));
    m_commandTargets.push_back(
        m_nowPlaying->addHandler(RemoteCommand::togglePlayPause, handler(&AudioPlayer::togglePlay)));
}

} // namespace zEREZed
