#pragma once

#include <zEREZed/NowPlaying.h>

#include <QDBusConnection>
#include <QImage>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace zEREZed {

/// The MPRIS metadata of now-playing information: the chapter as the title, the book as the
/// album, the author as the artist, the recording's length in microseconds and `artUrl`
/// (the cover written to a file) when there is one; absent entries are left out.
QVariantMap mprisMetadata(const NowPlayingInfo& info, const std::optional<QString>& artUrl);
/// "Playing", "Paused" or "Stopped".
QString mprisPlaybackStatus(NowPlayingPlaybackState state);

/// The reader's now-playing centre on Linux: an MPRIS service (the interfaces
/// "org.mpris.MediaPlayer2" and "org.mpris.MediaPlayer2.Player" at "/org/mpris/MediaPlayer2")
/// through which the desktop shows what is read aloud and sends play, pause, toggle,
/// previous and next. It is on the bus while at least one player listens; a bus that cannot
/// be reached, or a name already taken, is logged and the reader goes on without it. The
/// commands the reader has no handler for (stop, seek, open, raise, quit) do nothing. Main
/// thread only; install it with `setSharedNowPlayingCenter`.
class MPRISNowPlayingCenter final : public NowPlayingCenter {
public:
    static inline const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");

    /// `identity` is the name the desktop shows for the reader (the application's name when
    /// empty); the bus is the session bus unless one is given.
    explicit MPRISNowPlayingCenter(QString identity = {}, QDBusConnection connection = QDBusConnection::sessionBus());
    ~MPRISNowPlayingCenter() override;
    MPRISNowPlayingCenter(const MPRISNowPlayingCenter&) = delete;
    MPRISNowPlayingCenter& operator=(const MPRISNowPlayingCenter&) = delete;

    /// "org.mpris.MediaPlayer2.zerezed.instance<process id>": one per reader process.
    QString serviceName() const { return m_serviceName; }
    /// Whether the service is on the bus now.
    bool isRegistered() const { return m_registered; }

    void beginReceivingRemoteControlEvents() override;
    void endReceivingRemoteControlEvents() override;
    void setNowPlayingInfo(const NowPlayingInfo& info) override;
    void setPlaybackState(NowPlayingPlaybackState state) override;
    RemoteCommandTarget addHandler(RemoteCommand command,
                                   std::function<RemoteCommandHandlerStatus()> handler) override;

    // What the bus reads and calls.
    QString identity() const { return m_identity; }
    /// Runs the command's handlers; failed when it has none.
    RemoteCommandHandlerStatus send(RemoteCommand command);
    bool isEnabled(RemoteCommand command) const;
    QString playbackStatus() const { return mprisPlaybackStatus(m_state); }
    QVariantMap metadata() const;
    /// The recording's rate; 1 for speech or nothing.
    double rate() const;
    /// The position in microseconds: the one of the last refresh, moved on at the rate while
    /// playing (as far as the recording's length), as the desktop expects it to be kept.
    qint64 position() const;

private:
    void removeHandler(RemoteCommand command, int id);
    void registerOnBus();
    void unregisterFromBus();
    /// The cover as a file the desktop can read; the file is rewritten only for a new picture.
    void updateArtFile();
    void clearArt();
    /// Tells the bus which player properties differ from what it was told last.
    void publishChanges();
    QVariantMap playerProperties() const;

    QString m_identity;
    QDBusConnection m_connection;
    QString m_serviceName;
    std::unique_ptr<QObject> m_root;
    bool m_registered = false;
    int m_listeners = 0;
    NowPlayingInfo m_info;
    NowPlayingPlaybackState m_state = NowPlayingPlaybackState::stopped;
    /// The position (seconds) at `m_positionSince` (Platform::Clock seconds).
    double m_positionBase = 0;
    double m_positionSince = 0;
    std::map<RemoteCommand, std::map<int, std::function<RemoteCommandHandlerStatus()>>> m_handlers;
    int m_lastHandlerId = 0;
    std::unique_ptr<QTemporaryDir> m_artFolder;
    QImage m_artSource;
    QString m_artPath;
    int m_artFiles = 0;
    QVariantMap m_published;
    /// Lets the handler removals of players that outlive the centre find it gone.
    std::shared_ptr<MPRISNowPlayingCenter*> m_self;
};

} // namespace zEREZed
