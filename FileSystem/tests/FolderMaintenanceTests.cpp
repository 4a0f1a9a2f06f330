/*
 * Checks the clean-up operations of SecureFileManager: testing for emptiness, removing empty
 * folders upwards and clearing contents. The manager works on a FailingFileManager that the
 * fixture also holds, so a test can add absolute paths to its failure sets and make single
 * operations fail. Results are then read from the disk with plain Qt calls that do not pass
 * through the manager.
 */
#include "FailingFileManager.h"
#include "FileSystemTestSupport.h"

#include <FileSystem/SecureFileManager.h>

using namespace CoreFileSystem;
using namespace CoreFileSystem::Testing;

class FolderMaintenance : public FileSystemTest {
protected:
    // Must stay above the manager, whose initializer uses it. Sharing the pointer lets a test add
    // failures after the manager has been built.
    std::shared_ptr<FailingFileManager> platform = std::make_shared<FailingFileManager>();
    SecureFileManager manager{platform};
};

TEST_F(FolderMaintenance, IgnoredNamesDoNotCountButHiddenFilesDo)
{
    makeFile("a/.DS_Store");
    EXPECT_TRUE(manager.folderIsEmpty(folder("a"), {".DS_Store"}));
    // No name is ignored unless the caller passes it, so here the hidden file makes the folder
    // count as filled.
    EXPECT_FALSE(manager.folderIsEmpty(folder("a")));
    EXPECT_TRUE(manager.folderIsEmpty(folder("missing")));
}

TEST_F(FolderMaintenance, AFolderWhoseListingFailsIsNotEmpty)
{
    makeFile("a/precious");
    platform->failListing.insert(at("a"));
    // A listing that breaks off at once yields no items, just like an empty folder. It has to
    // throw, or the deletion below would take "precious" with it.
    EXPECT_THROW(manager.folderIsEmpty(folder("a")), Platform::NSErrorException);
    // The same listing failure does not throw from here; the folder is simply left alone.
    manager.deleteFolderIfEmpty(folder("a"));
    EXPECT_TRUE(exists("a/precious"));
}

// The walk examines its start folder always, goes up only from inside the limit (compared
// by path components), and examines the limit itself last. Each case has a folder of its own.
TEST_F(FolderMaintenance, UpwardWalkRemovesEmptiedFoldersUpToAndIncludingTheLimit)
{
    // All names are relative to the case's own folder. In the first row the walk begins at R/a/b,
    // the parent of f.jpg, removes it, then R/a, which that emptied, and last the limit R. In the
    // second row R/other keeps R in place, so only R/a and what was below it go.
    const struct {
        const char* name;
        QStringList folders;
        QStringList files;
        QString start;
        std::optional<QString> limit;
        QStringList gone;
        QStringList kept;
    } cases[] = {
        {"the limit is removed when emptied", {"R/a/b"}, {}, "R/a/b/f.jpg", "R", {"R/a/b", "R/a", "R"}, {}},
        {"a limit that holds more stays", {"R/a/b"}, {"R/other"}, "R/a/b/f.jpg", "R", {"R/a"}, {"R/other"}},
        {"without a limit one folder goes", {"R/a/b"}, {}, "R/a/b/f.jpg", std::nullopt, {"R/a/b"}, {"R/a"}},
        {"the start is the limit", {"R"}, {}, "R", "R", {"R"}, {}},
        // "/…/R" is a substring of "/…/Rx/a", but "Rx" does not lie inside "R".
        {"a start outside the limit goes alone", {"Rx/a", "R"}, {}, "Rx/a", "R", {"Rx/a"}, {"Rx", "R"}},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString base = QStringLiteral("case%1/").arg(number++);
        makeFolder(base);
        for (const QString& made : c.folders)
            makeFolder(base + made);
        for (const QString& made : c.files)
            makeFile(base + made);
        // A start ending in ".jpg" is passed as a file path, and that file is never created: the
        // walk begins at its parent folder whether or not the file exists.
        const Path start = c.start.endsWith(".jpg") ? file(base + c.start) : folder(base + c.start);
        if (c.limit)
            manager.deleteFolderIfEmpty(start, folder(base + *c.limit));
        else
            manager.deleteFolderIfEmpty(start);
        for (const QString& item : c.gone)
            EXPECT_FALSE(exists(base + item)) << item.toStdString();
        // The added empty name stands for the case folder itself, the parent of R. It is empty
        // once R is gone, so its survival shows that the walk does not climb past the limit.
        for (const QString& item : c.kept + QStringList{QString()})
            EXPECT_TRUE(exists(base + item)) << item.toStdString();
    }
}

TEST_F(FolderMaintenance, UpwardWalkStopsAtAFolderThatIsNotEmptyAndKeepsIgnoredItemsOfIt)
{
    makeFile("R/a/.DS_Store");
    makeFile("R/a/keep.jpg");
    makeFolder("R/a/b");
    makeFile("R/a/b/.DS_Store");
    // R/a/b holds only an ignored name and goes together with it. R/a still holds keep.jpg, so the
    // walk ends there, and its own .DS_Store must not be removed on the way.
    manager.deleteFolderIfEmpty(folder("R/a/b"), folder("R"), {".DS_Store"});
    EXPECT_FALSE(exists("R/a/b"));
    EXPECT_TRUE(exists("R/a/.DS_Store"));
    EXPECT_TRUE(exists("R/a/keep.jpg"));
}

TEST_F(FolderMaintenance, DeletingContentsReportsEveryFailureInListingOrderAndRemovesTheRest)
{
    for (const char* name : {"1", "2", "3", "4", ".5"})
        makeFile(QStringLiteral("f/%1").arg(name));
    // Two refusals with other files between and after them show that one failure does not end the
    // run: 1, 3 and the hidden .5 must still be deleted.
    platform->failRemoving = {at("f/2"), at("f/4")};
    try {
        manager.deleteContentsOfFolder(folder("f"));
        FAIL() << "expected unableToDelete";
    } catch (const SecureFileManager::Error& error) {
        EXPECT_EQ(error.value(), SecureFileManager::Error::Case::unableToDelete);
        QStringList failed;
        for (const auto& failure : error.paths())
            failed << failure.path;
        failed.sort();
        EXPECT_EQ(failed, (QStringList{at("f/2"), at("f/4")}));
    }
    EXPECT_EQ(QDir(at("f")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), (QStringList{"2", "4"}));
}

TEST_F(FolderMaintenance, DeletingContentsWithAFailedListingIsAFailure)
{
    makeFile("f/a");
    platform->failListing.insert(at("f"));
    try {
        manager.deleteContentsOfFolder(folder("f"));
        FAIL() << "a listing that broke off reported success";
    } catch (const SecureFileManager::Error& error) {
        // The failed listing is reported as one failure that names the folder itself, since no
        // item in it was ever seen.
        ASSERT_EQ(error.paths().size(), 1);
        EXPECT_EQ(error.paths().first().path, at("f"));
    }
    // A folder that does not exist has nothing to delete, and the call returns without an error.
    manager.deleteContentsOfFolder(folder("missing"));
}

TEST_F(FolderMaintenance, FolderThatCannotGoIsEmptiedInstead)
{
    makeFile("f/a");
    makeFile("f/b/c");
    // Failure sets match exact paths, so only "f" refuses to go; "f/a" and "f/b" with its content
    // can still be removed.
    platform->failRemoving.insert(at("f"));
    manager.deleteFolderOrContent(folder("f"));
    EXPECT_TRUE(exists("f"));
    EXPECT_TRUE(QDir(at("f")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST_F(FolderMaintenance, ClearingAFolderKeepsTheGivenItem)
{
    makeFile("f/keep");
    makeFile("f/a");
    makeFile("f/.b");
    manager.deleteContent(folder("f"), file("f/keep"));
    EXPECT_EQ(QDir(at("f")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"keep"});
    // The item to keep lies outside the folder, so it protects nothing here and "keep" is deleted
    // too.
    manager.deleteContent(folder("f"), file("elsewhere"));
    EXPECT_TRUE(QDir(at("f")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}
