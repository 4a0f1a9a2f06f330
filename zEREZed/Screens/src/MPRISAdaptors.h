/*
 * Presents the reader's playback on D-Bus through the two standard MPRIS interfaces, so that
 * desktop controls can show and steer it. Property reads are answered from the now-playing centre
 * or with fixed values, and calls from the bus become remote commands sent to that centre. The
 * adaptors keep no playback state of their own.
 */
#pragma once

#include <zEREZed/Screens/MPRISNowPlayingCenter.h>

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

// The two MPRIS interfaces of the reader's service, each a thin face of the centre.
namespace zEREZed::detail {

// Qt exports an adaptor under the interface name in its class info, and the property names are
// part of the MPRIS standard, so renaming either breaks clients.
class MPRISRootAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)

public:
    // The parent must be the object registered on the bus, as Qt looks for adaptors among its
    // children. The centre is held by reference and has to outlive the adaptor.
    MPRISRootAdaptor(QObject* parent, MPRISNowPlayingCenter& center) : QDBusAbstractAdaptor(parent), m_center(center) {}

    bool canQuit() const { return false; }
    bool canRaise() const { return false; }
    bool hasTrackList() const { return false; }
    QString identity() const { return m_center.identity(); }
    QStringList supportedUriSchemes() const { return {}; }
    QStringList supportedMimeTypes() const { return {}; }

public Q_SLOTS:
    // The reader's window is the application's to raise or close, not the desktop's.
    void Raise() {}
    void Quit() {}

private:
    MPRISNowPlayingCenter& m_center;
};

// The player half of the service. Its Can properties tell clients which controls to offer, and its
// slots carry those controls out.
class MPRISPlayerAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    // The rate is chosen in the reader's player menu; the bus only reads it, and the volume.
    Q_PROPERTY(double Rate READ rate)
    Q_PROPERTY(double MinimumRate READ minimumRate)
    Q_PROPERTY(double MaximumRate READ maximumRate)
    Q_PROPERTY(double Volume READ volume)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)

public:
    MPRISPlayerAdaptor(QObject* parent, MPRISNowPlayingCenter& center)
        : QDBusAbstractAdaptor(parent), m_center(center) {}

    QString playbackStatus() const { return m_center.playbackStatus(); }
    double rate() const { return m_center.rate(); }
    double minimumRate() const;
    double maximumRate() const;
    // A fixed full volume, as no volume is read from the centre.
    double volume() const { return 1.0; }
    QVariantMap metadata() const { return m_center.metadata(); }
    // MPRIS counts positions in microseconds; the centre's number is passed on unconverted.
    qlonglong position() const { return m_center.position(); }
    // This and the next three follow the commands enabled in the centre at the moment of reading.
    bool canGoNext() const { return m_center.isEnabled(RemoteCommand::nextTrack); }
    bool canGoPrevious() const { return m_center.isEnabled(RemoteCommand::previousTrack); }
    bool canPlay() const { return m_center.isEnabled(RemoteCommand::play); }
    bool canPause() const { return m_center.isEnabled(RemoteCommand::pause); }
    // Tells clients not to offer seeking, which matches the empty Seek and SetPosition below.
    bool canSeek() const { return false; }
    // Under MPRIS, false here would make clients treat the other controls as unavailable too.
    bool canControl() const { return true; }

public Q_SLOTS:
    void Next() { m_center.send(RemoteCommand::nextTrack); }
    void Previous() { m_center.send(RemoteCommand::previousTrack); }
    void Pause() { m_center.send(RemoteCommand::pause); }
    // Sends its own toggle command, leaving the choice between play and pause to the receiver.
    void PlayPause() { m_center.send(RemoteCommand::togglePlayPause); }
    void Play() { m_center.send(RemoteCommand::play); }
    // The reader has no commands for these.
    void Stop() {}
    void Seek(qlonglong offset) { (void)offset; }
    void SetPosition(const QDBusObjectPath& trackId, qlonglong position) {
        (void)trackId;
        (void)position;
    }
    void OpenUri(const QString& uri) { (void)uri; }

Q_SIGNALS:
    // Qt relays an adaptor's signals to the bus when they are emitted.
    void Seeked(qlonglong position);

private:
    MPRISNowPlayingCenter& m_center;
};

} // namespace zEREZed::detail
