/*
 * Watches a real temporary folder while a TestClock controls the delay between a file event and
 * the refresh. Events come from the system in real time, so tests first wait until the monitor has
 * scheduled its refresh, then advance the clock by 500 ms and compare the published states. The
 * refresh lists the folder through a file manager that counts its listings and can fail on demand.
 * SetUp() takes the first listing as the baseline for later differences.
 */
#include <Utilities/SecureFileMonitor.h>

#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/TestClock.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <sys/stat.h>

using namespace Utilities;
using CoreFileSystem::Path;
using State = SecureFileMonitor::State;

namespace {

using namespace std::chrono_literals;

/// Turns the main thread's event loop (file-system events, main-actor jobs) until `done`.
/// The limit only ends a failing test.
bool runUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(20000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        Platform::MainExecutor::shared().drain();
    }
    return done();
}

/// Handles what has arrived by now, and what that queues in turn.
void runArrivedEvents() {
    for (int turn = 0; turn < 5; ++turn) {
        QCoreApplication::processEvents();
        Platform::MainExecutor::shared().drain();
    }
}

/// A file manager whose listings can be made to fail.
class FlakyFileManager : public CoreFileSystem::SecureFileManager {
public:
    // Atomic, like the counters, so the test may use them whichever thread does the listing.
    std::atomic<bool> failing = false;
    std::atomic<int> listings = 0; // started
    std::atomic<int> listed = 0;   // read successfully
    QList<Path> contentsOfDirectory(const Path& at, const std::optional<QStringList>& keys,
                                    Platform::NSDirectoryEnumerationOptions options) override {
        // Counted before the failure check, while `listed` follows the real listing. A failed
        // attempt therefore raises only this counter, which lets a test wait for it.
        ++listings;
        if (failing) {
            throw std::runtime_error("listing failed");
        }
        auto listing = SecureFileManager::contentsOfDirectory(at, keys, options);
        ++listed;
        return listing;
    }
};

/// A watched temporary folder and what its monitor publishes.
class SecureFileMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        // Written before monitoring starts, so it belongs to the baseline and is not reported as
        // an addition.
        write("existing.jpg");
        m_fileManager = std::make_shared<FlakyFileManager>();
        m_monitor = SecureFileMonitor::make(Path::fromFolderPath(m_folder.path()), m_fileManager);
        m_subscription = m_monitor->statePublisher().sink([this](const State& state) { m_published << state; });
        // Drops whatever arrived on subscribing, so the list holds only what follows from here on.
        m_published.clear();
        m_monitor->startMonitoring();
        // Monitoring, with the baseline read before any change of the test.
        ASSERT_TRUE(runUntil([this] { return m_monitor->isMonitoring() && m_fileManager->listed == 1; }));
        runArrivedEvents();
        // Starting leaves no refresh scheduled. awaitSettling() relies on this, as it expects
        // exactly one timer.
        ASSERT_EQ(m_clock.pendingTimers(), 0u);
    }

    void write(const QString& name) {
        QFile file(m_folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    Path item(const QString& name) const { return Path::fromFilePath(m_folder.filePath(name)); }
    /// Waits until the events have reached the monitor, which then lets them settle.
    void awaitSettling() {
        // The full 500 ms must be left. After an advance of 20 ms an old timer shows 480 ms, so
        // this passes only once the new event has restarted the delay.
        ASSERT_TRUE(runUntil([this] { return m_clock.pendingTimers() == 1 && m_clock.timeToNextDeadline() == 500ms; }));
    }
    /// Lets the events settle and waits for what that publishes; nothing else is left to come.
    void settle() {
        awaitSettling();
        m_clock.advance(500ms);
        // Ends at once if m_published already holds something, so a test must clear the list
        // before it settles a second time.
        ASSERT_TRUE(runUntil([this] { return !m_published.isEmpty(); }));
        EXPECT_EQ(m_clock.pendingTimers(), 0u);
        // A long jump with nothing scheduled brings out a late second publication, which the
        // callers' size checks would then notice.
        m_clock.advance(1h);
        runArrivedEvents();
    }

    // Declared first, so it exists before the monitor and is destroyed after it.
    Platform::Testing::TestClock m_clock;
    QTemporaryDir m_folder;
    std::shared_ptr<FlakyFileManager> m_fileManager;
    std::shared_ptr<SecureFileMonitor> m_monitor;
    Platform::Cancellable m_subscription;
    QList<State> m_published;
};

} // namespace

TEST_F(SecureFileMonitorTest, NewFileIsPublishedAsAnAddition) {
    EXPECT_EQ(m_monitor->state(), State::idle());
    write("new.png");
    settle();
    ASSERT_EQ(m_published.size(), 1);
    EXPECT_EQ(m_published.first(), State::contentChanged({{item("new.png")}, {}}));
}

TEST_F(SecureFileMonitorTest, RenameIsOneChangeWithTheOldPathDeletedAndTheNewAdded) {
    // The name leaves the listing and another enters it, so one comparison with the baseline
    // yields both a deletion and an addition.
    ASSERT_TRUE(QFile::rename(m_folder.filePath("existing.jpg"), m_folder.filePath("renamed.jpg")));
    settle();
    ASSERT_EQ(m_published.size(), 1);
    EXPECT_EQ(m_published.first(), State::contentChanged({{item("renamed.jpg")}, {item("existing.jpg")}}));
}

TEST_F(SecureFileMonitorTest, AttributeChangeWithoutNewItemsIsAnUpdate) {
    // Changes the folder itself: an event arrives, but the listing has the same items, so there is
    // no difference to report.
    ASSERT_EQ(::chmod(QFile::encodeName(m_folder.path()).constData(), 0750), 0);
    settle();
    EXPECT_EQ(m_published, QList<State>({State::contentUpdated()}));
}

TEST_F(SecureFileMonitorTest, BurstOfChangesIsPublishedOnce) {
    for (int i = 0; i < 10; ++i) {
        if (i > 0) {
            // The nine steps add up to 180 ms, less than the delay, so no refresh can run between
            // the writes.
            m_clock.advance(20ms);
        }
        write(QStringLiteral("burst%1").arg(i));
        awaitSettling(); // each change starts the half second again
    }
    settle();
    ASSERT_EQ(m_published.size(), 1);
    EXPECT_EQ(m_published.first().change()->additions.size(), 10);
}

TEST_F(SecureFileMonitorTest, FailedListingKeepsThePreviousOneInsteadOfDeletingEverything) {
    m_fileManager->failing = true;
    write("while-failing");
    awaitSettling();
    m_clock.advance(500ms);
    // The baseline was the first listing, so the second is the failed refresh. Nothing is
    // published then, and the attempt itself is what can be waited for.
    ASSERT_TRUE(runUntil([this] { return m_fileManager->listings == 2; }));
    runArrivedEvents();
    EXPECT_TRUE(m_published.isEmpty());

    m_fileManager->failing = false;
    write("after");
    settle();
    ASSERT_EQ(m_published.size(), 1);
    // The difference is taken from the last good listing: both new files are additions, and
    // existing.jpg is not reported as deleted.
    EXPECT_EQ(m_published.first(), State::contentChanged({{item("while-failing"), item("after")}, {}}));
}

TEST_F(SecureFileMonitorTest, StartingAgainChangesNothingAndStoppingEndsEventHandling) {
    // The monitor is already running; a single publication below shows that the second start did
    // not double the handling.
    m_monitor->startMonitoring();
    write("one");
    settle();
    EXPECT_EQ(m_published.size(), 1);

    m_published.clear();
    write("two");
    // Makes sure that a refresh is already scheduled when monitoring stops; without it the event
    // might not have been handled yet.
    awaitSettling();
    m_monitor->stopMonitoring();
    EXPECT_FALSE(m_monitor->isMonitoring());
    settle();
    EXPECT_EQ(m_published.size(), 1) << "the refresh scheduled before stopping still runs";

    m_published.clear();
    write("three");
    runArrivedEvents();
    // After stopping, a new file does not even schedule a refresh.
    EXPECT_EQ(m_clock.pendingTimers(), 0u);
    m_clock.advance(1h);
    runArrivedEvents();
    EXPECT_TRUE(m_published.isEmpty());
}

TEST_F(SecureFileMonitorTest, DestroyedMonitorHandlesNothingMore) {
    write("pending");
    awaitSettling();
    const int listings = m_fileManager->listings;
    // Releases the fixture's reference while a refresh is pending. The refresh must not keep the
    // monitor alive, so its timer goes away and no further listing starts.
    m_monitor.reset();
    ASSERT_TRUE(runUntil([this] { return m_clock.pendingTimers() == 0; }));
    m_clock.advance(1h);
    runArrivedEvents();
    EXPECT_EQ(m_fileManager->listings, listings);
    EXPECT_TRUE(m_published.isEmpty());
}

TEST(SecureFileMonitor, MissingFolderIsNotWatched) {
    QTemporaryDir folder;
    const auto monitor = SecureFileMonitor::make(Path::fromFolderPath(folder.filePath("missing")));
    monitor->startMonitoring();
    runArrivedEvents();
    EXPECT_FALSE(monitor->isMonitoring());
}
