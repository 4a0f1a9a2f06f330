/*
 * Checks folder listings made by SecureFileManager and the security scope that a SecureFileHandle
 * holds. Listing tests pull items with next() until it returns nothing, then compare names, scope
 * and location. Handle tests open a path, move data and watch the counting scope provider from the
 * fixture: accesses must be back at zero at the end, and no stop may come without a matching
 * start.
 */
#include "FailingFileManager.h"
#include "FileSystemTestSupport.h"

#include <FileSystem/SecureFileHandle.h>
#include <FileSystem/SecureFileManager.h>

using namespace CoreFileSystem;
using namespace CoreFileSystem::Testing;

class Enumerator : public FileSystemTest {
protected:
    SecureFileManager manager;
};

TEST_F(Enumerator, EmptyFolderEndsAtOnce)
{
    makeFolder("empty");
    auto listing = manager.defaultFolderEnumerator(folder("empty"));
    EXPECT_FALSE(listing->next().has_value());
    // next() also returns nothing when a listing breaks off, so only failure() tells a finished
    // listing from a broken one.
    EXPECT_FALSE(listing->failure().has_value());
}

TEST_F(Enumerator, DirectChildrenKeepScopeAndLocationWithPathsBelowTheScope)
{
    makeFile("Books/Series/Vol 1.cbz");
    // Lies one level deeper than the listed folder: "x" itself must appear, "y.jpg" must not.
    makeFile("Books/Series/x/y.jpg");
    makeFile("Books/Series/.note");
    // Built by appending to the root folder's path, so the scope stays at the root. That is why
    // the relative paths below begin with "Books/Series/" although Series is the folder being
    // listed.
    const Path series = folder().appendingFolder("Books/Series");
    auto listing = manager.defaultFolderEnumerator(series);
    QStringList seen;
    while (auto item = listing->next()) {
        EXPECT_EQ(item->securityScopeURL(), series.securityScopeURL());
        EXPECT_EQ(item->location(), series.location());
        seen << item->relativePath() + (item->isFolder() ? "/" : "");
    }
    // Sorted so that the comparison does not depend on the order in which the file system lists
    // entries.
    seen.sort();
    EXPECT_EQ(seen, (QStringList{"Books/Series/.note", "Books/Series/Vol 1.cbz", "Books/Series/x/"}));
    // The listing object is still alive here, so the scope must already have been closed without
    // its destruction.
    EXPECT_EQ(scopes->openAccesses(), 0);
}

TEST_F(Enumerator, SkippingHiddenFilesWhenAsked)
{
    makeFile("f/.note");
    makeFile("f/a");
    auto listing = manager.defaultFolderEnumerator(folder("f"), true);
    ASSERT_EQ(listing->next()->lastPathComponent(), "a");
    EXPECT_FALSE(listing->next().has_value());
}

TEST_F(Enumerator, MissingPlatformEnumeratorIsTheLayersError)
{
    struct NoEnumerator : FailingFileManager {
        std::unique_ptr<Platform::DirectoryEnumerator> enumerator(const QUrl&, const QStringList&,
                                                                  Platform::NSDirectoryEnumerationOptions,
                                                                  Platform::DirectoryErrorHandler) override
        {
            return nullptr;
        }
    };
    SecureFileManager none(std::make_shared<NoEnumerator>());
    try {
        none.defaultFolderEnumerator(folder("f"));
        FAIL();
    } catch (const SecureFileManager::Error& error) {
        // defaultFolderEnumerator turns the platform's null into an error that names the folder,
        // whereas enumerator, called at the end, hands the null on to its caller.
        EXPECT_EQ(error.value(), SecureFileManager::Error::Case::unableToCreateFolderEnumerator);
        EXPECT_EQ(error.path(), at("f"));
    }
    EXPECT_EQ(none.enumerator(folder("f"), std::nullopt, {}), nullptr);
}

class FileHandle : public FileSystemTest {};

TEST_F(FileHandle, KeepsTheScopeOpenUntilItGoesAwayAcrossClose)
{
    makeFile("a", "abcdef");
    const Path path = file("a");
    {
        auto handle = SecureFileHandle::forReadingAtPath(path);
        EXPECT_EQ(scopes->openAccesses(), 1);
        EXPECT_EQ(handle->read(4), QByteArray("abcd"));
        // Six bytes read four at a time give "abcd", then the short rest "ef", then an empty
        // optional at the end of the file.
        EXPECT_EQ(handle->read(4), QByteArray("ef"));
        EXPECT_FALSE(handle->read(4).has_value());
        handle->close();
        // Closing the file does not end the access; only destroying the handle at the end of this
        // block does.
        EXPECT_EQ(scopes->openAccesses(), 1);
    }
    EXPECT_EQ(scopes->openAccesses(), 0);
    EXPECT_EQ(scopes->unmatchedStops(), 0);
}

TEST_F(FileHandle, WritesAtTheEndWhenUpdating)
{
    makeFile("a", "abc");
    auto handle = SecureFileHandle::forUpdatingAtPath(file("a"));
    // Returns the new offset, 3 for "abc". Without this step the write would not be sure to land
    // behind the existing bytes.
    EXPECT_EQ(handle->seekToEnd(), 3u);
    handle->write("def");
    handle->close();
    EXPECT_EQ(read("a"), "abcdef");
}

TEST_F(FileHandle, FailingToOpenLeavesNoScopeOpen)
{
    const auto error = thrownError([&] { SecureFileHandle::forReadingAtPath(file("missing")); });
    EXPECT_EQ(error.domain(), Platform::NSCocoaErrorDomain);
    EXPECT_EQ(error.code(), Platform::NSFileReadNoSuchFileError);
    // The open failed and no handle exists to end the access later, so it must already be closed
    // when the error arrives.
    EXPECT_EQ(scopes->openAccesses(), 0);

    // A refused scope does not stop the file from being opened. The handle has to remember the
    // refusal, so that destroying it does not stop an access that never started.
    scopes->refuse(file("a").securityScopeURL());
    makeFile("a");
    auto refused = SecureFileHandle::forReadingAtPath(file("a"));
    EXPECT_FALSE(refused->securityScopeGranted());
    refused.reset();
    EXPECT_EQ(scopes->unmatchedStops(), 0);
}
