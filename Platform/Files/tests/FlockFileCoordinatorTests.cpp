/*
 * Checks that coordinated access holds flock locks that other processes notice. While an accessor
 * runs, otherProcessCanLock forks a child that tries to take the lock, and the answer shows
 * whether the coordinator holds a shared lock, an exclusive one or none. The last test covers
 * replacing the coordinator itself and needs no locks.
 */
#include <Platform/Files/FileCoordinator.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Platform;

namespace {

/// Whether another process could take the lock on `path` right now (it does not wait).
bool otherProcessCanLock(const QString& path, bool exclusive)
{
    // Encoded before the fork, so the child has little left to do beyond system calls.
    const QByteArray native = QFile::encodeName(path);
    const pid_t child = ::fork();
    if (child == 0) {
        // The child opens the file anew because flock locks belong to the open file description:
        // an inherited descriptor would share the parent's lock instead of competing with it.
        const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
        // LOCK_NB makes a held lock an immediate failure instead of a wait. A lock the child does
        // get ends with the child, so probing leaves nothing behind.
        const bool locked = fd >= 0 && ::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0;
        ::_exit(locked ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that could not open the file also counts as unable to lock.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class FlockCoordination : public ::testing::Test {
protected:
    // The file must exist beforehand, because the probe opens it without creating it.
    void SetUp() override
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QTemporaryDir dir;
    // Members are initialised in declaration order: path needs dir, and url needs path.
    QString path = dir.path() + "/item";
    QUrl url = QUrl::fromLocalFile(path);
    FlockFileCoordinator coordinator;
};

} // namespace

TEST_F(FlockCoordination, ReadersShareAndKeepWritersOut)
{
    bool ran = false;
    coordinator.coordinateReading(url, NSFileCoordinatorReadingOptions::withoutChanges, [&] {
        ran = true;
        // Another shared lock fits beside the reader's, an exclusive one does not; together the
        // two checks show that the lock held is shared.
        EXPECT_TRUE(otherProcessCanLock(path, false));
        EXPECT_FALSE(otherProcessCanLock(path, true));
    });
    EXPECT_TRUE(ran);
    // The lock must be gone once the accessor has returned.
    EXPECT_TRUE(otherProcessCanLock(path, true));
}

TEST_F(FlockCoordination, WritersExcludeEveryoneButMetadataWritesShare)
{
    struct Case { quint64 options; bool readersMayGoOn; };
    // Only the last case, 16, lets readers in. Other writers are kept out in all five.
    for (const Case c : {Case{8, false}, Case{1, false}, Case{2, false}, Case{0, false}, Case{16, true}}) {
        coordinator.coordinateWriting(url, {c.options}, [&] {
            EXPECT_EQ(otherProcessCanLock(path, false), c.readersMayGoOn) << c.options;
            EXPECT_FALSE(otherProcessCanLock(path, true)) << c.options;
        });
    }
}

TEST_F(FlockCoordination, ANewItemIsWrittenUnderItsFoldersLock)
{
    // The item does not exist yet, so there is no file to lock and the folder is probed instead.
    // Asking for an exclusive lock detects a shared or an exclusive holder.
    coordinator.coordinateWriting(QUrl::fromLocalFile(dir.path() + "/new"), NSFileCoordinatorWritingOptions::forReplacing,
                                  [&] { EXPECT_FALSE(otherProcessCanLock(dir.path(), true)); });
    EXPECT_TRUE(otherProcessCanLock(dir.path(), true));
}

TEST_F(FlockCoordination, NestedAccessToTheSameItemDoesNotWaitForItself)
{
    int depth = 0;
    // A second descriptor for the same file would conflict with the first even within one process,
    // so a coordinator that simply locked again could wait forever. A fault here would show as a
    // hang rather than a failed check.
    coordinator.coordinateReading(url, {1}, [&] {
        coordinator.coordinateWriting(url, {8}, [&] {
            coordinator.coordinateReadingWriting(url, {0}, url, {2}, [&] { depth = 3; });
        });
    });
    EXPECT_EQ(depth, 3);
    // Leaving the nested calls must release everything, including what the inner writes took.
    EXPECT_TRUE(otherProcessCanLock(path, true));
}

TEST(FileCoordinatorProvider, CanBeReplacedAndRestored)
{
    // Runs each accessor at once without locking, so the path used below need not exist.
    struct Counting : FileCoordinator {
        int calls = 0;
        void coordinateReading(const QUrl&, NSFileCoordinatorReadingOptions, const Accessor& a) override { ++calls; a(); }
        void coordinateWriting(const QUrl&, NSFileCoordinatorWritingOptions, const Accessor& a) override { ++calls; a(); }
        void coordinateReadingWriting(const QUrl&, NSFileCoordinatorReadingOptions, const QUrl&,
                                      NSFileCoordinatorWritingOptions, const Accessor& a) override { ++calls; a(); }
    };
    const auto original = fileCoordinator();
    {
        ScopedFileCoordinator<Counting> counting;
        fileCoordinator()->coordinateReading(QUrl::fromLocalFile("/x"), {}, [] {});
        EXPECT_EQ(counting->calls, 1);
    }
    // Compares the pointers, so the very same coordinator must be back, not an equal new one.
    EXPECT_EQ(fileCoordinator(), original);
}
