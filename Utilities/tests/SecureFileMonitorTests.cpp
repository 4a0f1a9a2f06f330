#include <Utilities/SecureFileMonitor.h>

#include <Platform/Concurrency/MainActor.h>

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

/// Turns the main thread's event loop for `milliseconds`, or until `done`.
void spin(int milliseconds, const std::function<bool()>& done = [] { return false; }) {
    QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        Platform::MainExecutor::shared().drain();
    }
}

/// A file manager whose listings can be made to fail.
class FlakyFileManager : public CoreFileSystem::SecureFileManager {
public:
    std::atomic<bool> failing = false;
    std::atomic<int> listings = 0;
    QList<Path> contentsOfDirectory(const Path& at, const std::optional<QStringList>& keys,
                                    Platform::NSDirectoryEnumerationOptions options) override {
        ++listings;
        if (failing) {
            throw std::runtime_error("listing failed");
        }
        return SecureFileManager::contentsOfDirectory(at, keys, options);
    }
};

/// A watched temporary folder and what its monitor publishes.
class SecureFileMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        write("existing.jpg");
        m_fileManager = std::make_shared<FlakyFileManager>();
        m_monitor = SecureFileMonitor::make(Path::fromFolderPath(m_folder.path()), m_fileManager);
        m_subscription = m_monitor->statePublisher().sink([this](const State& state) { m_published << state; });
        m_published.clear();
        m_monitor->startMonitoring();
        spin(3000, [this] { return m_monitor->isMonitoring(); });
        ASSERT_TRUE(m_monitor->isMonitoring());
        spin(100);
    }

    void write(const QString& name) {
        QFile file(m_folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    Path item(const QString& name) const { return Path::fromFilePath(m_folder.filePath(name)); }
    /// Waits for a first publication, then long enough for a second one to show.
    void settle() {
        spin(3000, [this] { return !m_published.isEmpty(); });
        spin(600);
    }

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
    ASSERT_TRUE(QFile::rename(m_folder.filePath("existing.jpg"), m_folder.filePath("renamed.jpg")));
    settle();
    ASSERT_EQ(m_published.size(), 1);
    EXPECT_EQ(m_published.first(), State::contentChanged({{item("renamed.jpg")}, {item("existing.jpg")}}));
}

TEST_F(SecureFileMonitorTest, AttributeChangeWithoutNewItemsIsAnUpdate) {
    ASSERT_EQ(::chmod(QFile::encodeName(m_folder.path()).constData(), 0750), 0);
    settle();
    EXPECT_EQ(m_published, QList<State>({State::contentUpdated()}));
}

TEST_F(SecureFileMonitorTest, BurstOfChangesIsPublishedOnce) {
    for (int i = 0; i < 10; ++i) {
        write(QStringLiteral("burst%1").arg(i));
        spin(20);
    }
    settle();
    ASSERT_EQ(m_published.size(), 1);
    EXPECT_EQ(m_published.first().change()->additions.size(), 10);
}

TEST_F(SecureFileMonitorTest, FailedListingKeepsThePreviousOneInsteadOfDeletingEverything) {
    m_fileManager->failing = true;
    write("while-failing");
    spin(800);
    EXPECT_TRUE(m_published.isEmpty());

    m_fileManager->failing = false;
    write("after");
    settle();
    ASSERT_EQ(m_published.size(), 1);
    EXPECT_EQ(m_published.first(), State::contentChanged({{item("while-failing"), item("after")}, {}}));
}

TEST_F(SecureFileMonitorTest, StartingAgainChangesNothingAndStoppingEndsEventHandling) {
    m_monitor->startMonitoring();
    write("one");
    settle();
    EXPECT_EQ(m_published.size(), 1);

    m_published.clear();
    write("two");
    spin(50);
    m_monitor->stopMonitoring();
    EXPECT_FALSE(m_monitor->isMonitoring());
    settle();
    EXPECT_EQ(m_published.size(), 1) << "the refresh scheduled before stopping still runs";

    m_published.clear();
    write("three");
    spin(800);
    EXPECT_TRUE(m_published.isEmpty());
}

TEST_F(SecureFileMonitorTest, DestroyedMonitorHandlesNothingMore) {
    write("pending");
    spin(50);
    const int listings = m_fileManager->listings;
    m_monitor.reset();
    spin(800);
    EXPECT_EQ(m_fileManager->listings, listings);
    EXPECT_TRUE(m_published.isEmpty());
}

TEST(SecureFileMonitor, MissingFolderIsNotWatched) {
    QTemporaryDir folder;
    const auto monitor = SecureFileMonitor::make(Path::fromFolderPath(folder.filePath("missing")));
    monitor->startMonitoring();
    spin(200);
    EXPECT_FALSE(monitor->isMonitoring());
}
