/*
 * Checks copying and moving, of whole folders' contents and of single items, along with the search
 * for free names and the size questions. Folder transfers never overwrite: a taken name leads to a
 * numbered one. A single transfer may override its destination, and then the old item must survive
 * any failure. Most tests build small trees in the fixture's folder, run one transfer and compare
 * the names and contents left behind; failures are set up beforehand in the platform file manager.
 */
#include "FailingFileManager.h"
#include "FileSystemTestSupport.h"

#include <FileSystem/SecureFileManager.h>

#include <Fundrel/URLResources.h>

using namespace CoreFileSystem;
using namespace CoreFileSystem::Testing;

class Transfers : public FileSystemTest {
protected:
    // Hidden entries are included, so a leftover temporary item with a leading dot would be
    // noticed. Sorting by name allows comparison with a fixed list.
    QStringList targetNames(const QString& relative = "T") const
    {
        return QDir(at(relative)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    std::shared_ptr<FailingFileManager> platform = std::make_shared<FailingFileManager>();
    SecureFileManager manager{platform};
};

TEST_F(Transfers, TakenNamesGetTheFirstFreeAlternative)
{
    makeFile("S/Cover.jpg", "new");
    makeFile("T/Cover.jpg", "old");
    makeFile("T/Cover 2.jpg", "old 2");
    // Both "Cover.jpg" and "Cover 2.jpg" are taken, so the new file becomes "Cover 3.jpg" and the
    // old ones keep their contents.
    manager.copyFiles(folder("S"), folder("T"));
    EXPECT_EQ(targetNames(), (QStringList{"Cover 2.jpg", "Cover 3.jpg", "Cover.jpg"}));
    EXPECT_EQ(read("T/Cover 3.jpg"), "new");
    EXPECT_EQ(read("T/Cover.jpg"), "old");
    EXPECT_EQ(coordinator->calls().back().writeOptions, 2u);
}

TEST_F(Transfers, FolderChildrenGoWholeUnlessFlattened)
{
    makeFile("S/sub/inner.jpg");
    makeFile("S/.hidden");
    // The target folder has not been made before, so the transfer has to create it. Hidden files
    // go along with the rest.
    manager.copyFiles(folder("S"), folder("T"));
    EXPECT_EQ(targetNames(), (QStringList{".hidden", "sub"}));
    EXPECT_TRUE(exists("T/sub/inner.jpg"));

    auto listing = manager.defaultFolderEnumerator(folder("S"));
    // With the flag set, child folders are left out: neither "sub" nor its "inner.jpg" arrives in
    // U.
    manager.copyFiles(*listing, folder("U"), true);
    EXPECT_EQ(targetNames("U"), QStringList{".hidden"});
}

TEST_F(Transfers, LinksAreTransferredAsTheirTargetsName)
{
    makeFile("S/real.jpg", "pixels");
    ASSERT_TRUE(QFile::link("real.jpg", at("S/a.jpg")));
    manager.copyFiles(folder("S"), folder("T"));
    // The link "a.jpg" arrives under its target's name and so collides with "real.jpg" itself.
    // Whichever comes second is numbered; both hold the same pixels, so the listing order does not
    // matter.
    EXPECT_EQ(targetNames(), (QStringList{"real 2.jpg", "real.jpg"}));
    EXPECT_EQ(read("T/real 2.jpg"), "pixels");
}

TEST_F(Transfers, BrokenOrEscapingLinksStopTheTransfer)
{
    makeFile("outside/secret", "private");
    // The first target is missing. The second exists but lies outside the source folder, and it is
    // refused with the same error, so that a link cannot bring in contents from elsewhere.
    for (const auto& [name, target] : {std::pair("dangling", "gone"), std::pair("escape", "../outside/secret")}) {
        SCOPED_TRACE(name);
        makeFolder(QStringLiteral("S-%1").arg(name));
        ASSERT_TRUE(QFile::link(target, at(QStringLiteral("S-%1/link").arg(name))));
        try {
            manager.copyFiles(folder(QStringLiteral("S-%1").arg(name)), folder("T"));
            // Without this a transfer that throws nothing would pass unnoticed.
            FAIL() << "expected unableToMovePathSymlinkIsBroken";
        } catch (const SecureFileManager::Error& error) {
            EXPECT_EQ(error.value(), SecureFileManager::Error::Case::unableToMovePathSymlinkIsBroken);
            // The error names the link and not the place it points to.
            EXPECT_EQ(error.path(), at(QStringLiteral("S-%1/link").arg(name)));
        }
    }
    EXPECT_FALSE(exists("T/secret"));
}

TEST_F(Transfers, AFailedListingFailsTheTransfer)
{
    makeFile("S/a");
    // A failed listing must not be taken for an empty folder, or the transfer would report success
    // with nothing copied.
    platform->failListing.insert(at("S"));
    EXPECT_THROW(manager.copyFiles(folder("S"), folder("T")), Platform::NSErrorException);
}

TEST_F(Transfers, SingleItemCreatesFoldersAndOverrides)
{
    makeFile("a.txt", "new");
    // The first flag allows the missing folders T/x/y to be made, the second allows an existing
    // destination to be replaced.
    manager.copyItem(file("a.txt"), file("T/x/y/file"), true, true);
    EXPECT_EQ(read("T/x/y/file"), "new");

    makeFile("b.txt", "newer");
    manager.moveItem(file("b.txt"), file("T/x/y/file"), false, true);
    EXPECT_EQ(read("T/x/y/file"), "newer");
    EXPECT_FALSE(exists("b.txt"));
    // No temporary or set-aside item may remain beside the replaced file.
    EXPECT_EQ(targetNames("T/x/y"), QStringList{"file"});
}

TEST_F(Transfers, FailedOverridingTransferKeepsTheOldDestination)
{
    makeFile("a.txt", "new");
    makeFile("dest.txt", "old");
    // The two rounds fail at different stages: first while the new item is being transferred, then
    // while it takes the place of the old one.
    for (bool failReplace : {false, true}) {
        SCOPED_TRACE(failReplace);
        // Both sets are emptied so that a failure left from the first round cannot hide the one
        // under test.
        platform->failTransferring.clear();
        platform->failReplacing.clear();
        (failReplace ? platform->failReplacing : platform->failTransferring).insert(at("dest.txt"));
        EXPECT_THROW(manager.copyItem(file("a.txt"), file("dest.txt"), false, true), Platform::NSErrorException);
        EXPECT_EQ(read("dest.txt"), "old");
        // Anything prepared for the replacement must be gone again; "." lists the fixture's folder
        // itself.
        EXPECT_EQ(targetNames("."), (QStringList{"a.txt", "dest.txt"}));
    }
    // A failed overriding move leaves the source where it was.
    EXPECT_THROW(manager.moveItem(file("a.txt"), file("dest.txt"), false, true), Platform::NSErrorException);
    // The move fails because the second round's entry in failReplacing is still set after the
    // loop.
    EXPECT_EQ(read("a.txt"), "new");
}

TEST_F(Transfers, OverridingAFolderWithAFolderReplacesIt)
{
    makeFile("new/n.txt");
    makeFile("old/o.txt");
    manager.copyItem(folder("new"), folder("old"), false, true);
    // The old folder is replaced as a whole and not merged, so its "o.txt" disappears.
    EXPECT_TRUE(exists("old/n.txt"));
    EXPECT_FALSE(exists("old/o.txt"));
}

TEST_F(Transfers, FirstAvailableName)
{
    EXPECT_EQ(manager.firstAvailableName(file("free.jpg")).absolutePath(), at("free.jpg"));
    makeFolder("Scans");
    makeFile("a.b.cbz");
    // Numbering starts at 2, and the result keeps both the kind and the scope of the path asked
    // about.
    const Path scans = manager.firstAvailableName(folder("Scans"));
    EXPECT_EQ(scans.absolutePath(), at("Scans 2"));
    EXPECT_TRUE(scans.isFolder());
    EXPECT_EQ(scans.securityScopeURL(), folder("Scans").securityScopeURL());
    // The number goes before the last extension only: "a.b.cbz" becomes "a.b 2.cbz".
    EXPECT_EQ(manager.firstAvailableName(folder().appendingFile("a.b.cbz")).lastPathComponent(), "a.b 2.cbz");
}

TEST(AlternativeNames, AreRecognisedInTheSameFolderOnly)
{
    SecureFileManager manager;
    const auto path = [](const char* p) { return Path::fromFileURL(QUrl::fromLocalFile(p)); };
    struct Case { const char* original; const char* other; bool candidate; };
    // An alternative has the original's folder, base name and extension, with a space and digits
    // in between. Letter case and leading zeros do not matter, so "cover 02.JPG" counts, while
    // "Cover12.jpg" lacks the space and the original itself lacks the number.
    const Case cases[] = {
        {"/F/Cover.jpg", "/F/Cover 12.jpg", true},
        {"/F/Cover.jpg", "/F/cover 02.JPG", true},
        {"/F/Cover.jpg", "/G/Cover 12.jpg", false},
        {"/F/Cover.jpg", "/F/Cover12.jpg", false},
        {"/F/Cover.jpg", "/F/Cover.jpg", false},
        {"/F/Cover.jpg", "/F/Cover 2.png", false},
        {"/F/Cover.jpg", "/F/Cover 2xjpg", false},   // "." is literal
        {"/F/a+b.jpg", "/F/a+b 2.jpg", true},        // names are escaped
        {"/F/(x.jpg", "/F/(x 3.jpg", true},          // not an invalid pattern
        {"/F/Scans", "/F/Scans 2", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(manager.isCandidateForAlternativeName(path(c.original), path(c.other)), c.candidate) << c.other;
}

TEST_F(Transfers, SizesOfItemsVolumesAndTrees)
{
    makeFile("ten", "0123456789");
    // For a single file this is its length, 10 bytes, and not the blocks it takes up on the disk.
    EXPECT_EQ(manager.allocatedSpace(file("ten")), 10);
    EXPECT_EQ(manager.fileSizeAtPath(file("ten")), 10);
    EXPECT_GT(manager.totalContainerCapacity(file("ten")), 0);
    EXPECT_GE(manager.freeContainerSpace(file("ten")), 0);
    EXPECT_THROW(manager.allocatedSpace(file("missing")), Platform::NSErrorException);

    makeFile("tree/a", QByteArray(5000, 'a'));
    makeFile("tree/.b", QByteArray(9000, 'b'));
    makeFile("tree/sub/c", QByteArray(100, 'c'));
    // The folder's size is a sum of allocated sizes, which depend on the file system, so it is
    // added up here instead of being the 14100 bytes of content. Hidden and nested files count
    // too.
    qint64 expected = 0;
    for (const char* name : {"tree/a", "tree/.b", "tree/sub/c"})
        expected += Fundrel::fileAllocatedSize(QUrl::fromLocalFile(at(name))).value_or(0);
    // Unknown sizes count as 0 above; this stops the comparison below from passing as 0 against 0.
    EXPECT_GT(expected, 0);
    EXPECT_EQ(manager.folderSizeAtPath(folder("tree")), expected);
    // A missing folder has size 0, whereas a missing file made allocatedSpace() throw.
    EXPECT_EQ(manager.folderSizeAtPath(folder("missing")), 0);
}

TEST_F(Transfers, SizeWithoutANumberIsTheLayersOwnError)
{
    // The attributes come back empty without an error, so the size is simply absent. "x" need not
    // exist, as the override never looks at the disk.
    struct NoSize : FailingFileManager {
        QVariantMap attributesOfItem(const QString&) const override { return {}; }
    };
    SecureFileManager sizeless(std::make_shared<NoSize>());
    try {
        sizeless.fileSizeAtPath(file("x"));
        FAIL();
    } catch (const SecureFileManager::Error& error) {
        EXPECT_EQ(error.value(), SecureFileManager::Error::Case::unableToCalculateUsedSpace);
        EXPECT_EQ(error.path(), at("x"));
    }
}
