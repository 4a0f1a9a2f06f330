#pragma once

#include <Platform/Image.h>

#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// What the system shows of the audio being played, and the commands it sends from outside
// the reader (media keys, the desktop's playback controls). The reader's player fills the
// one and answers the other through a `NowPlayingCenter`; on Linux the centre is an MPRIS
// service on the session bus (zEREZedScreens). Main thread only.
namespace zEREZed {

/// The picture shown with the information: the book's cover, offered at any size asked for.
struct NowPlayingArtwork {
    QSizeF boundsSize;
    Platform::Image picture;

    /// The picture for a requested size: always the whole cover, unscaled.
    const Platform::Image& image(QSizeF requestedSize) const {
        (void)requestedSize;
        return picture;
    }
};

/// The now-playing information. An entry is absent when its source is.
struct NowPlayingInfo {
    std::optional<NowPlayingArtwork> artwork;
    /// The book's title.
    std::optional<QString> albumTitle;
    /// The chapter's name.
    std::optional<QString> title;
    /// The book's first author.
    std::optional<QString> artist;
    // The recording's figures; only while a recording (not speech) is read.
    std::optional<double> playbackDuration;
    std::optional<double> playbackRate;
    std::optional<double> elapsedPlaybackTime;
};

enum class RemoteCommand { previousTrack, nextTrack, pause, play, togglePlayPause };

enum class RemoteCommandHandlerStatus { success, commandFailed };

/// Whether the reader plays, as the desktop shows it.
enum class NowPlayingPlaybackState { stopped, playing, paused };

/// Holds one handler on a command; the handler is removed when this goes.
class RemoteCommandTarget {
public:
    RemoteCommandTarget() = default;
    explicit RemoteCommandTarget(std::function<void()> remove) : m_remove(std::move(remove)) {}
    RemoteCommandTarget(RemoteCommandTarget&& other) noexcept : m_remove(std::exchange(other.m_remove, {})) {}
    RemoteCommandTarget& operator=(RemoteCommandTarget&& other) noexcept {
        if (this != &other) {
            reset();
            m_remove = std::exchange(other.m_remove, {});
        }
        return *this;
    }
    RemoteCommandTarget(const RemoteCommandTarget&) = delete;
    RemoteCommandTarget& operator=(const RemoteCommandTarget&) = delete;
    ~RemoteCommandTarget() { reset(); }

    void reset() {
        if (auto remove = std::exchange(m_remove, {})) {
            remove();
        }
    }

private:
    std::function<void()> m_remove;
};

/// The system's now-playing information and remote commands. Main thread.
class NowPlayingCenter {
public:
    virtual ~NowPlayingCenter() = default;
    /// A player starts or stops listening to remote commands; counted, so that the centre is
    /// offered to the desktop while at least one player listens.
    virtual void beginReceivingRemoteControlEvents() = 0;
    virtual void endReceivingRemoteControlEvents() = 0;
    /// Replaces the shown information.
    virtual void setNowPlayingInfo(const NowPlayingInfo& info) = 0;
    virtual void setPlaybackState(NowPlayingPlaybackState state) = 0;
    /// Enables `command` and adds `handler` to it, until the returned target goes.
    [[nodiscard]] virtual RemoteCommandTarget addHandler(RemoteCommand command,
                                                         std::function<RemoteCommandHandlerStatus()> handler) = 0;
};

/// The centre that players use unless they are given one; none until the program installs
/// one (the reader host installs the session bus's). Main thread.
std::shared_ptr<NowPlayingCenter> sharedNowPlayingCenter();
void setSharedNowPlayingCenter(std::shared_ptr<NowPlayingCenter> center);

} // namespace zEREZed
