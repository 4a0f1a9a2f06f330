// The reader's now-playing service on a private session bus, asked by a second connection as a
// desktop would: its name, the book it shows, and Play and Pause obeyed by the real player
// over a fake page.
#include "AudioTestSupport.h"
#include "TestBooks.h"

#include <zEREZed/AudioPlayer.h>
#include <zEREZed/EPUBReader.h>
#include <zEREZed/Screens/MPRISNowPlayingCenter.h>

#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/TestClock.h>
#include <Platform/UserDefaults.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace zEREZed;

namespace {

// The name of the second connection within Qt. TearDown() closes the connection by it.
const QString clientName = QStringLiteral("desktop");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// Runs Qt's events and the main actor's jobs until `done`; the limit only ends a failing test.
template <class Predicate>
bool runUntil(Predicate done) {
    // Both queues have to be served in turn: bus messages arrive through Qt's event loop, while
    // the player's jobs wait in the main executor. Serving only one could leave a condition that
    // depends on both waiting until the limit. The condition is tested first, so one that already
    // holds returns at once, and running past 60 seconds gives false.
    QElapsedTimer guard;
    guard.start();
    while (!done()) {
        if (guard.elapsed() > 60000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        Platform::MainExecutor::shared().drain();
    }
    return true;
}

// Records the property changes the service announces.
class ChangeRecorder : public QObject {
    Q_OBJECT
public:
    // In order of arrival, newest last.
    QList<QVariantMap> changes;
    // Searches from the newest change back, passing over those without a status: after a Playing
    // change and then a Metadata one it still gives "Playing". It is empty while no status has
    // been announced.
    QString lastStatus() const {
        for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
            if (it->contains(QStringLiteral("PlaybackStatus"))) {
                return it->value(QStringLiteral("PlaybackStatus")).toString();
            }
        }
        return {};
    }
public Q_SLOTS:
    // The signature must match the SLOT() text in SetUp(), which Qt looks up at run time. Changes
    // to other interfaces are dropped, so the list holds the player's alone.
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&) {
        if (interface == playerInterface) {
            changes.append(changed);
        }
    }
};

class MPRISOnAPrivateBus : public ::testing::Test {
protected:
    // Builds the parts in the order they depend on each other: reader and book, client connection,
    // service, subscription, then the player that uses them all. A missing bus skips the test; a
    // failure after that point fails it.
    void SetUp() override {
        // Checked before any bus is touched, so that a run outside the private bus does not put a
        // player on the user's own desktop session.
        if (!qEnvironmentVariableIsSet("KAVIRO_PRIVATE_SESSION_BUS")) {
            GTEST_SKIP() << "needs a private session bus, which ctest starts with dbus-run-session (Debian "
                            "package dbus-daemon); it was not found when the build was configured";
        }
        if (!QDBusConnection::sessionBus().isConnected()) {
            GTEST_SKIP() << "the private session bus could not be reached: "
                         << QDBusConnection::sessionBus().lastError().message().toStdString();
        }
        reader = testbooks::makeShownReader(dir.path(), container);
        buildBook();

        // A named connection is separate from the shared sessionBus() one, so the questions go out
        // over the bus as another program's would.
        client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, clientName);
        ASSERT_TRUE(client.isConnected());
        center = std::make_shared<MPRISNowPlayingCenter>(QStringLiteral("Kaviro reader"));
        // Subscribed before the player exists, so that none of the changes it causes are missed.
        ASSERT_TRUE(client.connect(center->serviceName(), MPRISNowPlayingCenter::objectPath,
                                   QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"), &recorder,
                                   SLOT(propertiesChanged(QString, QVariantMap, QStringList))));
        // The factory ignores the recording's bytes and hands the player a fake clip. The fixture
        // keeps a pointer to the same clip, through which the test sets its length and sees
        // whether it plays.
        player = AudioPlayer::make(
            reader, book,
            [this](const QByteArray&) {
                clips.push_back(std::make_shared<testbooks::FakeClip>());
                return clips.back();
            },
            {}, center);
    }

    // GoogleTest calls this after a skipped SetUp() as well, when both pointers are still null,
    // and the test itself may have released the player already. Resetting an empty pointer does
    // nothing in either case.
    void TearDown() override {
        player.reset();
        center.reset();
        QDBusConnection::disconnectFromBus(clientName);
    }

    // One chapter with a recording, a table of contents naming it, a cover, title and author.
    void buildBook() {
        const QString folder = dir.filePath(QStringLiteral("book"));
        QDir().mkpath(folder + QStringLiteral("/OEBPS/Audio"));
        QFile audio(folder + QStringLiteral("/OEBPS/Audio/a.mp3"));
        ASSERT_TRUE(audio.open(QIODevice::WriteOnly));
        // One byte is enough, since the fake clip never decodes it. Both files are closed, and so
        // flushed, when this function returns, before the player is made.
        audio.write("a");
        QFile coverFile(folder + QStringLiteral("/OEBPS/cover.png"));
        ASSERT_TRUE(coverFile.open(QIODevice::WriteOnly));
        // The test looks for this 4 × 3 size again in the picture behind mpris:artUrl.
        coverFile.write(testbooks::pngBytes(4, 3));

        book->metadata.titles = {QStringLiteral("Talk")};
        book->metadata.creators = {{QStringLiteral("Ann"), {}, {}}};
        // Makes a resource, adds it to the book and returns it for further changes. "ch1.xhtml"
        // gets the relative path "OEBPS/ch1.xhtml" and a full path below the temporary folder. The
        // id starts equal to the href.
        auto resource = [&](const QString& href) {
            auto made = std::make_shared<ePUB::Resource>();
            made->href = href;
            made->id = href;
            made->relativeHref = QStringLiteral("OEBPS/") + href;
            made->fullHref = folder + QStringLiteral("/OEBPS/") + href;
            made->bookFolder = folder;
            book->resources.add(made);
            return made;
        };
        book->coverImage = resource(QStringLiteral("cover.png"));
        auto chapter = resource(QStringLiteral("ch1.xhtml"));
        // Ties the chapter to its recording: the SMIL resource below is given the same id.
        chapter->mediaOverlay = QStringLiteral("s1");
        book->spine.spineReferences.append({true, chapter});
        auto smil = resource(QStringLiteral("Audio/ch1.smil"));
        smil->id = QStringLiteral("s1");
        // Both references are relative to the SMIL file in Audio/, so they lead to OEBPS/ch1.xhtml
        // and OEBPS/Audio/a.mp3. The test later starts the clip by the fragment p1.
        const auto onlyClip = testbooks::clip(QStringLiteral("../ch1.xhtml#p1"), QStringLiteral("a.mp3"),
                                              QStringLiteral("0:00:00"), QStringLiteral("0:00:02"));
        book->smils->smils.insert(*smil->href, ePUB::SmilFile{smil, {onlyClip}});
        // This title, not a file name, is what the test expects as xesam:title.
        book->flatTableOfContents = {std::make_shared<ePUB::TOCReference>(QStringLiteral("Chapter One"), chapter,
                                                                          std::nullopt)};
        // The fake page shows the one chapter that has a recording; the name must equal the
        // chapter's href.
        container->center->shownChapter = QStringLiteral("ch1.xhtml");
    }

    // Sends one method call from the client and returns the answer, which may be an error message;
    // callers check its type where it matters. A blocking call would stop the thread that has to
    // answer it. A timeout is recorded with EXPECT, because GoogleTest's ASSERT macros cannot be
    // used in a function that returns a value.
    QDBusMessage call(const QString& interface, const QString& method, const QVariantList& arguments = {}) {
        QDBusMessage message =
            QDBusMessage::createMethodCall(center->serviceName(), MPRISNowPlayingCenter::objectPath, interface, method);
        message.setArguments(arguments);
        // Asked without blocking: the service answers from this same thread.
        QDBusPendingCall pending = client.asyncCall(message);
        EXPECT_TRUE(runUntil([&] { return pending.isFinished(); }));
        return pending.reply();
    }

    // Get wraps its answer in a bus variant, which is taken off here. With an error reply value(0)
    // gives an invalid QVariant instead of reading past the end, so the caller's comparison fails
    // rather than the program.
    QVariant property(const QString& interface, const QString& name) {
        const QDBusMessage reply =
            call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"), {interface, name});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }

    QVariantMap metadata() {
        // A map inside a variant arrives still packed as a QDBusArgument and needs qdbus_cast to
        // become a QVariantMap.
        const QVariant value = property(playerInterface, QStringLiteral("Metadata"));
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    }

    // Asks the bus daemon, not the service, so it gives an answer after the service has gone too.
    // The message named `reply` is the outgoing request.
    bool nameOnBus() {
        const QDBusMessage reply = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
        QDBusPendingCall pending = client.asyncCall(QDBusMessage(reply) << center->serviceName());
        EXPECT_TRUE(runUntil([&] { return pending.isFinished(); }));
        return pending.reply().arguments().value(0).toBool();
    }

    // Members are destroyed from the bottom up, so the player and the service go before the clips,
    // the book, the reader and the folder they work with.
    Platform::Testing::TestClock clock;
    QTemporaryDir dir;
    std::shared_ptr<EPUBReader> reader;
    std::shared_ptr<testbooks::OverlayContainer> container = std::make_shared<testbooks::OverlayContainer>();
    ePUB::BookPtr book = std::make_shared<ePUB::Book>();
    std::vector<std::shared_ptr<testbooks::FakeClip>> clips;
    // QDBusConnection has no default constructor. This one is an unconnected placeholder until
    // SetUp() assigns the real connection.
    QDBusConnection client{QString()};
    ChangeRecorder recorder;
    std::shared_ptr<MPRISNowPlayingCenter> center;
    std::shared_ptr<AudioPlayer> player;
};

} // namespace

// Follows one listening session in order: service on the bus, book published, Play, Pause, player
// gone. Each step relies on the state left by the one before, so the blocks cannot be reordered.
TEST_F(MPRISOnAPrivateBus, AnswersWithTheBookAndObeysPlayAndPause) {
    // The rest is pointless without the registration, hence ASSERT. The next line confirms it from
    // the bus's side.
    ASSERT_TRUE(center->isRegistered());
    EXPECT_TRUE(nameOnBus());
    EXPECT_EQ(property(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Identity")).toString(),
              QStringLiteral("Kaviro reader"));

    // Every property the two interfaces must have, in its bus type.
    const auto all = [&](const QString& interface) {
        const QDBusMessage reply =
            call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"), {interface});
        return qdbus_cast<QVariantMap>(reply.arguments().value(0).value<QDBusArgument>());
    };
    const QStringList rootProperties{QStringLiteral("CanQuit"), QStringLiteral("CanRaise"),
                                     QStringLiteral("HasTrackList"), QStringLiteral("Identity"),
                                     QStringLiteral("SupportedMimeTypes"), QStringLiteral("SupportedUriSchemes")};
    // keys() comes back sorted, so the expected list must be in alphabetical order. The comparison
    // is exact and fails on an extra property as well as a missing one, whereas the player's
    // properties below are only checked for presence.
    EXPECT_EQ(all(QStringLiteral("org.mpris.MediaPlayer2")).keys(), rootProperties);
    const QVariantMap playerProperties = all(playerInterface);
    for (const char* name : {"CanControl", "CanGoNext", "CanGoPrevious", "CanPause", "CanPlay", "CanSeek",
                             "MaximumRate", "Metadata", "MinimumRate", "PlaybackStatus", "Position", "Rate",
                             "Volume"}) {
        EXPECT_TRUE(playerProperties.contains(QString::fromLatin1(name))) << name;
    }
    // The type is compared, not just the value: a position sent as a plain int or a double would
    // convert without complaint and hide the wrong bus type.
    EXPECT_EQ(playerProperties.value(QStringLiteral("Position")).metaType(), QMetaType::fromType<qlonglong>());
    EXPECT_EQ(playerProperties.value(QStringLiteral("MinimumRate")).toDouble(), 0.5);
    EXPECT_EQ(playerProperties.value(QStringLiteral("MaximumRate")).toDouble(), 2.0);

    // The first refresh publishes the book and enables the commands.
    ASSERT_TRUE(runUntil([&] { return player->registeredCommands(); }));
    const QVariantMap shown = metadata();
    EXPECT_EQ(shown.value(QStringLiteral("xesam:album")).toString(), QStringLiteral("Talk"));
    EXPECT_EQ(shown.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("Chapter One"));
    EXPECT_EQ(shown.value(QStringLiteral("xesam:artist")).toStringList(), QStringList{QStringLiteral("Ann")});
    EXPECT_EQ(shown.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
              QStringLiteral("/zEREZed/NowPlaying"));
    // Follows the URL to a local file and loads it, which shows that the address leads to a
    // readable picture and that it is the book's cover.
    EXPECT_EQ(QImage(QUrl(shown.value(QStringLiteral("mpris:artUrl")).toString()).toLocalFile()).size(), QSize(4, 3));
    EXPECT_TRUE(property(playerInterface, QStringLiteral("CanPlay")).toBool());
    // Commands are enabled, but no clip has been made yet.
    EXPECT_EQ(property(playerInterface, QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));

    // Play asks the page where to read from; the page's answer starts the recording.
    EXPECT_EQ(call(playerInterface, QStringLiteral("Play")).type(), QDBusMessage::ReplyMessage);
    // The fake page only counts the request. The test then gives the page's answer itself, naming
    // the chapter and the fragment of the book's only clip.
    ASSERT_TRUE(runUntil([&] { return container->center->cell->page->playAudioCalls == 1; }));
    player->playAudio(QStringLiteral("ch1.xhtml"), QStringLiteral("p1"));
    // ASSERT, since the lines below index into the list.
    ASSERT_EQ(clips.size(), 1u);
    // Set after playback has begun, so the length can only reach the desktop through a later
    // refresh. The bus carries microseconds: 2.5 s becomes 2500000.
    clips[0]->length = 2.5;
    EXPECT_TRUE(clips[0]->playingNow);
    EXPECT_EQ(property(playerInterface, QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
    // The recording's length comes with its refresh.
    EXPECT_TRUE(runUntil([&] { return metadata().value(QStringLiteral("mpris:length")).toLongLong() == 2500000; }));

    // The checks that follow do not wait, so the pause must have taken effect by the time the
    // reply is in.
    EXPECT_EQ(call(playerInterface, QStringLiteral("Pause")).type(), QDBusMessage::ReplyMessage);
    EXPECT_FALSE(player->playing());
    EXPECT_FALSE(clips[0]->playingNow);
    EXPECT_EQ(property(playerInterface, QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Paused"));
    // The desktop was told, without asking.
    EXPECT_TRUE(runUntil([&] { return recorder.lastStatus() == QStringLiteral("Paused"); }));

    // The service leaves the bus with the last player.
    player.reset();
    // The fixture still holds the service object, so it is the player's going, not the service's
    // destruction, that takes the name off the bus.
    EXPECT_FALSE(center->isRegistered());
    EXPECT_FALSE(nameOnBus());
}

#include "MPRISBusTests.moc"
