/*
 * Offers what the reader is playing to the Linux desktop over D-Bus as an MPRIS player, and passes
 * the desktop's commands back to registered handlers. The first listener puts two adaptors and a
 * bus name on the connection; the last one to leave takes them down. Setters and handler changes
 * update the members and then call publishChanges(), which compares a fresh property map with the
 * last one published and signals just the differences. The position is not in that map: it is
 * worked out from a base and a clock reading when asked for.
 */
#include <zEREZed/Screens/MPRISNowPlayingCenter.h>

#include "MPRISAdaptors.h"

#include <zEREZed/AudioPlayer.h>

#include <Platform/Concurrency/Clock.h>

#include <QCoreApplication>
#include <QDBusMessage>
#include <QFile>
#include <QLoggingCategory>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace zEREZed {

namespace {

Q_LOGGING_CATEGORY(mprisLog, "zEREZed.MPRIS")

const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
// The reader shows one item at a time and keeps no track list: one id names it.
const QString trackId = QStringLiteral("/zEREZed/NowPlaying");
// Covers are shown small; a larger file only costs the desktop time.
constexpr int largestArtSide = 512;

} // namespace

// A field that is missing from info gets no key at all, rather than an empty value. The length
// goes out in whole microseconds, so 2.5 s becomes 2500000; a negative, infinite or NaN duration
// is left out, since llround has no defined result for the last two.
QVariantMap mprisMetadata(const NowPlayingInfo& info, const std::optional<QString>& artUrl) {
    QVariantMap metadata;
    metadata.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackId)));
    if (info.title) {
        metadata.insert(QStringLiteral("xesam:title"), *info.title);
    }
    if (info.albumTitle) {
        metadata.insert(QStringLiteral("xesam:album"), *info.albumTitle);
    }
    if (info.artist) {
        // The artist goes out as a list of one, because xesam:artist is a list of strings.
        metadata.insert(QStringLiteral("xesam:artist"), QStringList{*info.artist});
    }
    if (info.playbackDuration && std::isfinite(*info.playbackDuration) && *info.playbackDuration >= 0) {
        metadata.insert(QStringLiteral("mpris:length"), qint64(std::llround(*info.playbackDuration * 1e6)));
    }
    if (artUrl) {
        metadata.insert(QStringLiteral("mpris:artUrl"), *artUrl);
    }
    return metadata;
}

QString mprisPlaybackStatus(NowPlayingPlaybackState state) {
    switch (state) {
    case NowPlayingPlaybackState::playing:
        return QStringLiteral("Playing");
    case NowPlayingPlaybackState::paused:
        return QStringLiteral("Paused");
    case NowPlayingPlaybackState::stopped:
        break;
    }
    return QStringLiteral("Stopped");
}

// The process id keeps the bus names of two running readers apart: process 4321 asks for a name
// ending in instance4321. An empty identity falls back to the application's name, then to a fixed
// one. m_self holds a pointer to this object, and closures that may outlive it keep weak
// references to that.
MPRISNowPlayingCenter::MPRISNowPlayingCenter(QString identity, QDBusConnection connection)
    : m_identity(std::move(identity)), m_connection(std::move(connection)),
      m_serviceName(
          QStringLiteral("org.mpris.MediaPlayer2.zerezed.instance%1").arg(QCoreApplication::applicationPid())),
      m_self(std::make_shared<MPRISNowPlayingCenter*>(this)) {
    if (m_identity.isEmpty()) {
        m_identity = QCoreApplication::applicationName();
    }
    if (m_identity.isEmpty()) {
        m_identity = QStringLiteral("zEREZed");
    }
}

// Leaves the bus first, while the members that the adaptors read through their reference to this
// object still exist.
MPRISNowPlayingCenter::~MPRISNowPlayingCenter() {
    unregisterFromBus();
    if (!m_artPath.isEmpty()) {
        QFile::remove(m_artPath);
    }
}

void MPRISNowPlayingCenter::beginReceivingRemoteControlEvents() {
    if (m_listeners++ == 0) {
        registerOnBus();
    }
}

// Calls are counted, so one listener leaving does not end the service for another, and a surplus
// call at zero does nothing. After the last one the info and state are reset, so a later
// registration does not start with the old item; the handlers stay.
void MPRISNowPlayingCenter::endReceivingRemoteControlEvents() {
    if (m_listeners > 0 && --m_listeners == 0) {
        unregisterFromBus();
        m_info = {};
        m_state = NowPlayingPlaybackState::stopped;
    }
}

void MPRISNowPlayingCenter::registerOnBus() {
    if (!m_connection.isConnected()) {
        qCWarning(mprisLog, "No session bus for the now-playing service: %s",
                  qPrintable(m_connection.lastError().message()));
        return;
    }
    // The adaptors belong to m_root and go when it is reset. They are attached before
    // registerObject, and the object is registered before the name, so a client that sees the name
    // appear finds the player behind it. A failing step undoes the earlier ones and leaves
    // m_registered false.
    m_root = std::make_unique<QObject>();
    new detail::MPRISRootAdaptor(m_root.get(), *this);
    new detail::MPRISPlayerAdaptor(m_root.get(), *this);
    if (!m_connection.registerObject(objectPath, m_root.get())) {
        qCWarning(mprisLog, "Could not offer the now-playing object: %s",
                  qPrintable(m_connection.lastError().message()));
        m_root.reset();
        return;
    }
    if (!m_connection.registerService(m_serviceName)) {
        qCWarning(mprisLog, "Could not take the bus name %s: %s", qPrintable(m_serviceName),
                  qPrintable(m_connection.lastError().message()));
        m_connection.unregisterObject(objectPath);
        m_root.reset();
        return;
    }
    m_registered = true;
    // The baseline for publishChanges(): clients read the current values themselves, and later
    // signals carry what differs from this.
    m_published = playerProperties();
}

// Does nothing unless registration went through, so the destructor may call it after the last
// listener has already left.
void MPRISNowPlayingCenter::unregisterFromBus() {
    if (!m_registered) {
        return;
    }
    m_connection.unregisterService(m_serviceName);
    m_connection.unregisterObject(objectPath);
    m_root.reset();
    m_registered = false;
}

void MPRISNowPlayingCenter::setNowPlayingInfo(const NowPlayingInfo& info) {
    m_info = info;
    // A new base and a new clock reading belong together: position() adds the time since
    // m_positionSince to m_positionBase.
    m_positionBase = info.elapsedPlaybackTime.value_or(0);
    m_positionSince = Platform::Clock::seconds();
    updateArtFile();
    publishChanges();
}

// position() must run before m_state changes, as it counts the elapsed time by the old state.
// Going from playing to paused, a base of 10 s with 4 s played at rate 1.5 becomes a base of 16 s.
void MPRISNowPlayingCenter::setPlaybackState(NowPlayingPlaybackState state) {
    // The position stands still from a pause on, and moves again from a new start.
    m_positionBase = double(position()) / 1e6;
    m_positionSince = Platform::Clock::seconds();
    m_state = state;
    publishChanges();
}

RemoteCommandTarget MPRISNowPlayingCenter::addHandler(RemoteCommand command,
                                                      std::function<RemoteCommandHandlerStatus()> handler) {
    const int id = ++m_lastHandlerId;
    m_handlers[command][id] = std::move(handler);
    publishChanges();
    // The closure holds m_self weakly, so running it after the centre is gone does nothing.
    return RemoteCommandTarget([weak = std::weak_ptr<MPRISNowPlayingCenter*>(m_self), command, id] {
        if (const auto self = weak.lock()) {
            (*self)->removeHandler(command, id);
        }
    });
}

// Publishes because losing the last handler of a command turns its Can… property to false.
void MPRISNowPlayingCenter::removeHandler(RemoteCommand command, int id) {
    const auto found = m_handlers.find(command);
    if (found != m_handlers.end()) {
        found->second.erase(id);
    }
    publishChanges();
}

// With several handlers the status of the last one run is returned; with none it is commandFailed.
RemoteCommandHandlerStatus MPRISNowPlayingCenter::send(RemoteCommand command) {
    auto status = RemoteCommandHandlerStatus::commandFailed;
    const auto found = m_handlers.find(command);
    if (found == m_handlers.end()) {
        return status;
    }
    // A handler may add or remove handlers: run the ones there were when the command came.
    const auto handlers = found->second;
    for (const auto& entry : handlers) {
        status = entry.second();
    }
    publishChanges();
    return status;
}

bool MPRISNowPlayingCenter::isEnabled(RemoteCommand command) const {
    const auto found = m_handlers.find(command);
    // removeHandler() leaves an empty entry behind, so finding the command is not enough.
    return found != m_handlers.end() && !found->second.empty();
}

QVariantMap MPRISNowPlayingCenter::metadata() const {
    return mprisMetadata(m_info, m_artPath.isEmpty() ? std::nullopt
                                                     : std::optional(QUrl::fromLocalFile(m_artPath).toString()));
}

double MPRISNowPlayingCenter::rate() const {
    return m_info.playbackRate && std::isfinite(*m_info.playbackRate) ? *m_info.playbackRate : 1.0;
}

// Microseconds, held between 0 and a finite duration. With a base of 58 s, rate 1 and 5 s played,
// a 60 s item gives 60000000, not 63000000. Without an elapsed time it is 0 in any state.
qint64 MPRISNowPlayingCenter::position() const {
    if (!m_info.elapsedPlaybackTime) {
        return 0;
    }
    double seconds = m_positionBase;
    if (m_state == NowPlayingPlaybackState::playing) {
        seconds += rate() * (Platform::Clock::seconds() - m_positionSince);
    }
    if (m_info.playbackDuration && std::isfinite(*m_info.playbackDuration)) {
        seconds = std::min(seconds, *m_info.playbackDuration);
    }
    return std::isfinite(seconds) && seconds > 0 ? qint64(std::llround(seconds * 1e6)) : 0;
}

void MPRISNowPlayingCenter::updateArtFile() {
    const QImage source = m_info.artwork ? m_info.artwork->picture.image() : QImage();
    if (source.isNull()) {
        return clearArt();
    }
    // The cache key is a cheap test for the same image; the pixel comparison catches an equal
    // copy. Keeping the file keeps its URL, so Metadata does not change for the same cover.
    if (!m_artPath.isEmpty() && (source.cacheKey() == m_artSource.cacheKey() || source == m_artSource)) {
        return;
    }
    if (!m_artFolder) {
        m_artFolder = std::make_unique<QTemporaryDir>();
    }
    QImage picture = source;
    if (std::max(picture.width(), picture.height()) > largestArtSide) {
        // Keeps the proportions: 1024 by 2048 becomes 256 by 512.
        picture = picture.scaled(largestArtSide, largestArtSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    // A new name for each new picture, so that the desktop does not show a cached old one.
    const QString path = m_artFolder->filePath(QStringLiteral("cover-%1.png").arg(++m_artFiles));
    if (!m_artFolder->isValid() || !picture.save(path, "PNG")) {
        qCWarning(mprisLog, "Could not write the cover for the now-playing service");
        return clearArt();
    }
    // Clears before assigning, since clearArt() empties both members. m_artSource keeps the
    // unscaled picture, which is what the next call compares with.
    clearArt();
    m_artSource = source;
    m_artPath = path;
}

void MPRISNowPlayingCenter::clearArt() {
    if (!m_artPath.isEmpty()) {
        QFile::remove(m_artPath);
    }
    m_artPath.clear();
    m_artSource = QImage();
}

QVariantMap MPRISNowPlayingCenter::playerProperties() const {
    return {
        {QStringLiteral("PlaybackStatus"), playbackStatus()},
        {QStringLiteral("Rate"), rate()},
        {QStringLiteral("Metadata"), metadata()},
        {QStringLiteral("CanGoNext"), isEnabled(RemoteCommand::nextTrack)},
        {QStringLiteral("CanGoPrevious"), isEnabled(RemoteCommand::previousTrack)},
        {QStringLiteral("CanPlay"), isEnabled(RemoteCommand::play)},
        {QStringLiteral("CanPause"), isEnabled(RemoteCommand::pause)},
    };
}

// Metadata is compared and sent as one value, so a new title sends the whole map again. Nothing is
// signalled when all values are equal.
void MPRISNowPlayingCenter::publishChanges() {
    if (!m_registered) {
        return;
    }
    const QVariantMap now = playerProperties();
    QVariantMap changed;
    for (auto it = now.begin(); it != now.end(); ++it) {
        if (m_published.value(it.key()) != it.value()) {
            changed.insert(it.key(), it.value());
        }
    }
    m_published = now;
    if (changed.isEmpty()) {
        return;
    }
    QDBusMessage signal = QDBusMessage::createSignal(objectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    signal << playerInterface << changed << QStringList();
    m_connection.send(signal);
}

// This and maximumRate() take the ends of readingRates, so that table must run from slowest to
// fastest.
double detail::MPRISPlayerAdaptor::minimumRate() const {
    return readingRates.front().audioRate;
}

double detail::MPRISPlayerAdaptor::maximumRate() const {
    return readingRates.back().audioRate;
}

} // namespace zEREZed
