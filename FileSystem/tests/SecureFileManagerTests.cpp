/*
 * Checks single file operations of the manager on real files in the fixture's folder: removing,
 * making folders, files and links, listing and asking for existence. The manager works through a
 * platform file manager that can be told to fail at chosen paths, which is how the clean-up after
 * a half-done folder creation is reached. Results are mostly read back from the disk directly,
 * while the coordinator's record and the scope counters show how the manager got there.
 */
#include "FailingFileManager.h"
#include "FileSystemTestSupport.h"

#include <FileSystem/SecureFileManager.h>

#include <Fundrel/URLResources.h>

#include <atomic>
#include <latch>
#include <thread>

using namespace CoreFileSystem;
using namespace CoreFileSystem::Testing;

// The platform must stay declared before the manager, because members are initialised in that
// order and the manager is built from it. Tests keep access to it and can add failing paths after
// construction.
class SecureFileManagerTest : public FileSystemTest {
protected:
    std::shared_ptr<FailingFileManager> platform = std::make_shared<FailingFileManager>();
    SecureFileManager manager{platform};
};

TEST_F(SecureFileManagerTest, RemovingNothingSucceedsWithoutCoordination)
{
    manager.removeItem(file("missing"));
    EXPECT_TRUE(coordinator->calls().empty());
}

TEST_F(SecureFileManagerTest, RemovingADanglingLinkRemovesTheLink)
{
    ASSERT_TRUE(QFile::link(at("gone"), at("link")));
    // The target is missing, so a check that follows links would find nothing to remove. The link
    // itself has to be seen as the item.
    manager.removeItem(file("link"));
    EXPECT_FALSE(QFileInfo(at("link")).isSymLink());
    // The 1 is the raw value of forDeleting.
    EXPECT_EQ(coordinator->writeOptionsFor(at("link")), std::vector<quint64>{1});
}

TEST_F(SecureFileManagerTest, RemovingAFolderDoesNotFollowLinksOutOfIt)
{
    makeFile("outside/keep.txt");
    makeFolder("doomed");
    // The link points at a sibling of the doomed folder. Removal must take the link and leave what
    // it leads to.
    ASSERT_TRUE(QFile::link(at("outside"), at("doomed/escape")));
    manager.removeItem(folder("doomed"));
    EXPECT_FALSE(exists("doomed"));
    EXPECT_TRUE(exists("outside/keep.txt"));
}

TEST_F(SecureFileManagerTest, EnsuringAFolderOverAnExistingFileLeavesTheFile)
{
    makeFile("taken", "data");
    // The path says folder but a file holds the name. The call returns without an error and
    // changes nothing, so a normal return does not prove that a folder is there.
    manager.createFolderAtPathIfNeeded(folder("taken"));
    EXPECT_EQ(read("taken"), "data");
}

// Callers that share a missing parent race to make it; whoever finds it made meanwhile
// goes on. Many rounds, so that the race is met.
TEST_F(SecureFileManagerTest, ConcurrentCallersSharingAMissingParentAllSucceed)
{
    constexpr int threads = 8;
    for (int round = 0; round < 20; ++round) {
        // Holds the threads until all eight have arrived, so that they start creating together. A
        // latch cannot be used again, hence a new one for each round.
        std::latch start(threads);
        std::atomic<int> failures = 0;
        std::vector<std::thread> callers;
        for (int t = 0; t < threads; ++t) {
            callers.emplace_back([&, t] {
                // The round number gives each round a parent that does not exist yet, and the
                // thread number changes just the last part: r3/shared/parent/t5.
                const Path target = folder(QStringLiteral("r%1/shared/parent/t%2").arg(round).arg(t));
                start.arrive_and_wait();
                try {
                    // The threads share the default manager, not the fixture's.
                    SecureFileManager::default_().createFolderAtPathIfNeeded(target);
                } catch (const std::exception&) {
                    // An exception that left the thread's function would end the whole program, so
                    // it is counted here. The counter is atomic because several threads may add to
                    // it.
                    ++failures;
                }
            });
        }
        // The threads hold references to the latch and the counter, so they must finish before the
        // round ends and these are destroyed.
        for (auto& caller : callers)
            caller.join();
        ASSERT_EQ(failures, 0) << "round " << round;
        for (int t = 0; t < threads; ++t)
            EXPECT_TRUE(QFileInfo(at(QStringLiteral("r%1/shared/parent/t%2").arg(round).arg(t))).isDir());
    }
}

TEST_F(SecureFileManagerTest, NewFolderIsExcludedFromBackupAndNotHidden)
{
    manager.createFolderAtPathIfNeeded(folder("a/b"));
    EXPECT_TRUE(QFileInfo(at("a/b")).isDir());
    EXPECT_FALSE(Fundrel::isHidden(QUrl::fromLocalFile(at("a/b"))));
    // Where the file system keeps no user attributes the flag cannot be stored, which is no error.
    if (Fundrel::isExcludedFromBackup(QUrl::fromLocalFile(at("a/b"))) == false)
        GTEST_SKIP() << "the temporary folder's file system has no user attributes";
    // The 8 is the write that makes the folder, the 16 the metadata write that sets its backup
    // flag.
    EXPECT_EQ(coordinator->writeOptionsFor(at("a/b")), (std::vector<quint64>{8, 16}));
}

TEST_F(SecureFileManagerTest, FailedMetadataWriteRemovesOnlyWhatTheCallMadeWhileEmpty)
{
    makeFolder("kept");
    // The failure waits at the innermost folder, so "new" and "inner" have both been made by the
    // time it strikes. Both must go again, while "kept" was there before the call and stays.
    platform->failResourceValues.insert(at("kept/new/inner"));
    const auto error = thrownError([&] { manager.createFolderAtPathIfNeeded(folder("kept/new/inner")); });
    EXPECT_EQ(error.code(), Platform::NSFileWriteNoPermissionError);
    EXPECT_FALSE(exists("kept/new"));
    EXPECT_TRUE(exists("kept"));
}

TEST_F(SecureFileManagerTest, FailedMetadataWriteKeepsAFolderSomeoneFilledMeanwhile)
{
    // Plays another writer: when the manager sets the metadata of the folder it has just made, a
    // file appears in it and the step fails. The clean-up then meets a folder that is no longer
    // empty and must leave it, or the other writer's file would be lost.
    struct FillingFileManager : FailingFileManager {
        QString fillPath;
        void setResourceValues(const Platform::URLResourceValues&, const QUrl&) override
        {
            QFile file(fillPath);
            (void)file.open(QIODevice::WriteOnly);
            Platform::throwFileError(EACCES, Platform::FileAccess::writing, fillPath);
        }
    };
    auto filling = std::make_shared<FillingFileManager>();
    filling->fillPath = at("new/other-writer.txt");
    SecureFileManager fillingManager(filling);
    EXPECT_THROW(fillingManager.createFolderAtPathIfNeeded(folder("new")), Platform::NSErrorException);
    EXPECT_TRUE(exists("new/other-writer.txt"));
}

TEST_F(SecureFileManagerTest, RelativeSymbolicLinkStoresAPathRelativeToTheLinksFolder)
{
    makeFile("A/C/file");
    makeFile("A/B/file");
    // From A/B the way to A/C/file climbs one folder, giving "../C/file"; a target in the link's
    // own folder needs just its name.
    manager.createRelativeSymbolicLink(file("A/B/link"), file("A/C/file"));
    manager.createRelativeSymbolicLink(file("A/B/near"), file("A/B/file"));
    EXPECT_EQ(QFile::symLinkTarget(at("A/B/link")), at("A/C/file"));
    EXPECT_EQ(QFileInfo(at("A/B/link")).symLinkTarget(), at("A/C/file"));
    // Qt answers with an absolute target, so the stored text has to be read with readlink(). That
    // call writes no terminating zero; the zeroed buffer and the size reduced by one supply it.
    char stored[64] = {};
    ASSERT_GT(::readlink(QFile::encodeName(at("A/B/link")).constData(), stored, sizeof stored - 1), 0);
    EXPECT_STREQ(stored, "../C/file");
    char near[64] = {};
    ASSERT_GT(::readlink(QFile::encodeName(at("A/B/near")).constData(), near, sizeof near - 1), 0);
    EXPECT_STREQ(near, "file");
}

TEST_F(SecureFileManagerTest, ListingsBuildPathsByNameAndByURL)
{
    makeFile("Books/Series/Vol 1.cbz");
    makeFolder("Books/Series/Extras");
    const Path series = folder().appendingFolder("Books/Series");

    // Called with the folder alone, the listing gives children whose relative paths start at that
    // folder, such as "Extras/". The names are sorted before comparing, so the test does not
    // depend on the listing order.
    QStringList byName;
    for (const Path& child : manager.contentsOfDirectory(series))
        byName << child.relativePath() + (child.isFolder() ? "/" : "");
    byName.sort();
    EXPECT_EQ(byName, (QStringList{"Extras/", "Vol 1.cbz"}));

    QStringList byURL;
    // With the extra arguments the children keep the scope of the listed path, so the same folder
    // now reads "Books/Series/Extras/".
    for (const Path& child : manager.contentsOfDirectory(series, std::nullopt, {}))
        byURL << child.relativePath() + (child.isFolder() ? "/" : "");
    byURL.sort();
    EXPECT_EQ(byURL, (QStringList{"Books/Series/Extras/", "Books/Series/Vol 1.cbz"}));
    EXPECT_TRUE(coordinator->calls().empty()); // Folder listings use the scope alone.
}

TEST_F(SecureFileManagerTest, SubpathsListTheWholeTreeWithoutEnteringLinks)
{
    makeFile("src/a/b.jpg");
    makeFile("elsewhere/secret");
    ASSERT_TRUE(QFile::link(at("elsewhere"), at("src/link")));
    QStringList found;
    for (const Path& item : manager.subpathsOfDirectory(folder("src")))
        found << item.relativePath() + (item.isFolder() ? "/" : "");
    found.sort();
    // The link leads to a folder but is listed without a slash, as a file, and "secret" behind it
    // does not appear.
    EXPECT_EQ(found, (QStringList{"a/", "a/b.jpg", "link"}));
}

TEST_F(SecureFileManagerTest, ExistenceQuestionsNeverFail)
{
    makeFolder("d");
    EXPECT_EQ(manager.fileExistsAndItsFolder(file("missing")), std::pair(false, false));
    EXPECT_EQ(manager.fileExistsAndItsFolder(folder("d")), std::pair(true, true));
    EXPECT_TRUE(manager.fileDoesNotExist(file("missing")));
}

TEST_F(SecureFileManagerTest, CreatingAFileInAMissingFolderAnswersFalse)
{
    // Failure is reported by the return value and not by an exception, and missing parent folders
    // are not made.
    EXPECT_FALSE(manager.createFile(file("no/such/file"), QByteArray("x")));
    EXPECT_TRUE(manager.createFile(file("f"), QByteArray("x")));
    EXPECT_EQ(read("f"), "x");
}

TEST_F(SecureFileManagerTest, EveryOperationBalancesItsScopes)
{
    makeFile("a/1.jpg");
    manager.copyItem(file("a/1.jpg"), file("b.jpg"));
    manager.moveItem(file("b.jpg"), file("c.jpg"));
    manager.contentsOfDirectory(folder("a"));
    manager.removeItem(file("c.jpg"));
    // The failing call is part of the test because the scope has to be closed on the way out
    // through an exception as well.
    EXPECT_THROW(manager.attributesOfItem(file("missing")), Platform::NSErrorException);
    EXPECT_EQ(scopes->openAccesses(), 0);
    EXPECT_EQ(scopes->unmatchedStops(), 0);
}

TEST(SecureFileManagerError, BridgesWithTheLayersDomainAndCasePosition)
{
    // The code is the case's position counted from zero, so inserting or reordering cases changes
    // what callers see.
    const auto error = SecureFileManager::Error::unableToMovePathSymlinkIsBroken("/x");
    EXPECT_EQ(error.toNSError().domain(), "CoreFileSystem.SecureFileManager.Error");
    EXPECT_EQ(error.toNSError().code(), 3);
    EXPECT_EQ(SecureFileManager::Error::unableToDelete({}).toNSError().code(), 1);
}
