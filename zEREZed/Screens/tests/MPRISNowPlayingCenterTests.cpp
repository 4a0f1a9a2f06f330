/*
 * Checks how playback figures, commands and cover art become what a desktop media control reads,
 * without needing a session bus. The free functions mprisMetadata() and mprisPlaybackStatus() are
 * tested directly; the rest goes through a centre built on a connection that does not exist.
 * Setting the playing info feeds the metadata, rate and position, and the position also depends on
 * the playback state and the test clock. A handler lives as long as the target returned for it,
 * and a cover's file as long as its picture is the current one.
 */
#include <zEREZed/Screens/MPRISNowPlayingCenter.h>

#include <Platform/Concurrency/TestClock.h>

#include <QDBusObjectPath>
#include <QFile>
#include <QImage>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>

using namespace zEREZed;
using namespace std::chrono_literals;

namespace {

// Each call paints a new image, so two calls with the same arguments give equal pixels in separate
// objects. The cover test relies on this.
NowPlayingArtwork artwork(int width, int height, QColor color = Qt::red) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return {QSizeF(width, height), Platform::Image(image)};
}

// The file behind the metadata's art URL; empty when there is none.
QString artFile(const MPRISNowPlayingCenter& center) {
    const QVariant url = center.metadata().value(QStringLiteral("mpris:artUrl"));
    return url.isValid() ? QUrl(url.toString()).toLocalFile() : QString();
}

// A centre whose bus cannot be reached: it keeps working without being on one.
MPRISNowPlayingCenter offTheBus() {
    // A QDBusConnection made from a name that was never connected is a disconnected one. The
    // centre is built directly in the caller's variable, so it need not be movable.
    return MPRISNowPlayingCenter(QStringLiteral("Reader"), QDBusConnection(QStringLiteral("no such connection")));
}

} // namespace

TEST(MPRISMetadata, HoldsWhatIsKnownInTheBusTypes) {
    NowPlayingInfo info;
    info.title = QStringLiteral("Chapter 2");
    info.albumTitle = QStringLiteral("The Book");
    info.artist = QStringLiteral("Ann");
    info.playbackDuration = 12.5;
    info.playbackRate = 1.5;
    info.elapsedPlaybackTime = 3;
    const QVariantMap full = mprisMetadata(info, QStringLiteral("file:///tmp/cover-1.png"));
    // The track id has to be a D-Bus object path, not a plain string.
    EXPECT_EQ(full.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
              QStringLiteral("/zEREZed/NowPlaying"));
    EXPECT_EQ(full.value(QStringLiteral("xesam:title")), QStringLiteral("Chapter 2"));
    EXPECT_EQ(full.value(QStringLiteral("xesam:album")), QStringLiteral("The Book"));
    // The artist is a list of strings even when there is one.
    EXPECT_EQ(full.value(QStringLiteral("xesam:artist")).toStringList(), QStringList{QStringLiteral("Ann")});
    // Lengths are whole microseconds in 64 bits: 12.5 seconds becomes 12500000.
    EXPECT_EQ(full.value(QStringLiteral("mpris:length")).metaType(), QMetaType::fromType<qint64>());
    EXPECT_EQ(full.value(QStringLiteral("mpris:length")).toLongLong(), 12500000);
    EXPECT_EQ(full.value(QStringLiteral("mpris:artUrl")), QStringLiteral("file:///tmp/cover-1.png"));
    // Six entries are the id, title, album, artist, length and art URL. The rate and the elapsed
    // time are recorded in the info but are no part of the metadata.
    EXPECT_EQ(full.size(), 6);

    // With nothing known the track id is still there, alone.
    EXPECT_EQ(mprisMetadata({}, std::nullopt).keys(), QStringList{QStringLiteral("mpris:trackid")});
    // NaN is tried beside a negative length because every ordered comparison with it is false, so
    // a check for "less than zero" alone would let it through.
    for (double length : {-1.0, std::nan("")}) {
        NowPlayingInfo odd;
        odd.playbackDuration = length;
        EXPECT_FALSE(mprisMetadata(odd, std::nullopt).contains(QStringLiteral("mpris:length"))) << length;
    }
    EXPECT_EQ(mprisPlaybackStatus(NowPlayingPlaybackState::playing), QStringLiteral("Playing"));
    EXPECT_EQ(mprisPlaybackStatus(NowPlayingPlaybackState::paused), QStringLiteral("Paused"));
    EXPECT_EQ(mprisPlaybackStatus(NowPlayingPlaybackState::stopped), QStringLiteral("Stopped"));
}

TEST(MPRISNowPlayingCenter, WithoutABusItStillHoldsCommandsAndFigures) {
    MPRISNowPlayingCenter center = offTheBus();
    // Registration cannot succeed here; the centre must take the call without failing and go on
    // serving local callers.
    center.beginReceivingRemoteControlEvents();
    EXPECT_FALSE(center.isRegistered());
    EXPECT_TRUE(center.serviceName().startsWith(QStringLiteral("org.mpris.MediaPlayer2.zerezed.instance")));

    EXPECT_FALSE(center.isEnabled(RemoteCommand::play));
    EXPECT_EQ(center.send(RemoteCommand::play), RemoteCommandHandlerStatus::commandFailed);
    int plays = 0;
    {
        // The returned target owns the registration, so it has to be kept in a variable. The inner
        // block ends its life while the centre goes on, and the command must then be disabled
        // again.
        RemoteCommandTarget target = center.addHandler(RemoteCommand::play, [&] {
            ++plays;
            return RemoteCommandHandlerStatus::success;
        });
        EXPECT_TRUE(center.isEnabled(RemoteCommand::play));
        EXPECT_FALSE(center.isEnabled(RemoteCommand::pause));
        EXPECT_EQ(center.send(RemoteCommand::play), RemoteCommandHandlerStatus::success);
        EXPECT_EQ(plays, 1);
    }
    EXPECT_FALSE(center.isEnabled(RemoteCommand::play)) << "the handler went with its target";
    EXPECT_EQ(center.send(RemoteCommand::play), RemoteCommandHandlerStatus::commandFailed);
    EXPECT_EQ(plays, 1);

    EXPECT_EQ(center.rate(), 1.0) << "nothing recorded plays";
    center.endReceivingRemoteControlEvents();
}

TEST(MPRISNowPlayingCenter, ThePositionMovesAtTheRateOnlyWhilePlaying) {
    // The position is worked out from the clock, so the test sets the passing time exactly and can
    // compare without a tolerance.
    Platform::Testing::TestClock clock;
    MPRISNowPlayingCenter center = offTheBus();
    center.setPlaybackState(NowPlayingPlaybackState::playing);
    NowPlayingInfo info;
    info.playbackRate = 1.5;
    info.elapsedPlaybackTime = 2.25;
    info.playbackDuration = 5;
    center.setNowPlayingInfo(info);
    EXPECT_EQ(center.rate(), 1.5);
    EXPECT_EQ(center.position(), 2250000);
    clock.advance(1s);
    // One second at rate 1.5 adds 1.5 seconds to 2.25, giving 3.75 seconds, or 3750000
    // microseconds.
    EXPECT_EQ(center.position(), 3750000);
    center.setPlaybackState(NowPlayingPlaybackState::paused);
    EXPECT_EQ(center.playbackStatus(), QStringLiteral("Paused"));
    clock.advance(1s);
    EXPECT_EQ(center.position(), 3750000) << "a pause holds it";
    center.setPlaybackState(NowPlayingPlaybackState::playing);
    // Playing resumes from the held 3.75 seconds. Ten seconds at 1.5 would reach 18.75, so the
    // duration of 5 seconds caps it.
    clock.advance(10s);
    EXPECT_EQ(center.position(), 5000000) << "never past the end";

    // Without an elapsed time there is nothing to count from, so the position is 0 even though the
    // state is still playing.
    info.elapsedPlaybackTime.reset();
    center.setNowPlayingInfo(info);
    EXPECT_EQ(center.position(), 0) << "speech has no position";
}

TEST(MPRISNowPlayingCenter, TheCoverIsAFileWrittenOncePerPicture) {
    MPRISNowPlayingCenter center = offTheBus();
    NowPlayingInfo info;
    info.artwork = artwork(1000, 500);
    center.setNowPlayingInfo(info);
    const QString first = artFile(center);
    ASSERT_FALSE(first.isEmpty());
    // The longer side is brought down to 512 and the shape is kept, so 1000 by 500 becomes 512 by
    // 256.
    EXPECT_EQ(QImage(first).size(), QSize(512, 256)) << "shrunk to what the desktop shows";

    // A new image with the same pixels must keep the file, so pictures are told apart by content
    // and not by object.
    info.artwork = artwork(1000, 500);
    center.setNowPlayingInfo(info);
    EXPECT_EQ(artFile(center), first) << "the same picture read again";

    info.artwork = artwork(4, 3, Qt::blue);
    center.setNowPlayingInfo(info);
    const QString second = artFile(center);
    // The new picture gets another file name, so a reader that remembers covers by URL sees the
    // change. The earlier file is removed, which leaves one cover at a time.
    EXPECT_NE(second, first);
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_EQ(QImage(second).pixelColor(0, 0), QColor(Qt::blue));

    // Taking the artwork away clears the URL and deletes the last file too.
    info.artwork.reset();
    center.setNowPlayingInfo(info);
    EXPECT_TRUE(artFile(center).isEmpty());
    EXPECT_FALSE(QFile::exists(second));
}
