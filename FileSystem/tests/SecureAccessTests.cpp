/*
 * Checks when a read or write goes through the file coordinator and that security scopes are
 * closed however the access ends. Each test passes a block to an access function, then looks at
 * the calls the fixture's coordinator recorded, at the scope counters, or at what the block did.
 * Where coordination is skipped the block still runs; where the coordinator refuses, or a combined
 * access meets a cloud item that is not downloaded, an error is thrown in its place.
 */
#include "FileSystemTestSupport.h"

#include <FileSystem/SecureAccess.h>
#include <FileSystem/SecureWriteError.h>

using namespace CoreFileSystem;
using namespace CoreFileSystem::Testing;
using Platform::NSFileCoordinatorReadingOptions;
using Platform::NSFileCoordinatorWritingOptions;

namespace {

// Builds a file path that is its own scope, with the text after the last slash as relative path.
// Without a slash lastIndexOf() gives -1, so mid(0) keeps the whole text.
Path cloudPath(const QString& path, FileLocation location = FileLocation::iCloud)
{
    const QUrl url = QUrl::fromLocalFile(path);
    return Path(Path::Kind::file, path, path.mid(path.lastIndexOf('/') + 1), url, url, location);
}

} // namespace

class SecureAccess : public FileSystemTest {};

TEST_F(SecureAccess, ReadOfAMissingItemRunsUncoordinatedAndPassesTheBlocksError)
{
    const Path missing = file("missing");
    // The error is raised inside the block, as ENOENT while reading. With no coordinator call
    // recorded, it can only have come from there.
    const auto error = thrownError([&] {
        missing.secureRead(NSFileCoordinatorReadingOptions::withoutChanges, [&] {
            Platform::throwFileError(ENOENT, Platform::FileAccess::reading, missing.absolutePath());
        });
    });
    EXPECT_EQ(error.code(), Platform::NSFileReadNoSuchFileError);
    EXPECT_TRUE(coordinator->calls().empty());
    EXPECT_EQ(scopes->openAccesses(), 0);
}

TEST_F(SecureAccess, ReadOfAnExistingLocalFileCoordinatesAndReturnsTheValue)
{
    makeFile("a");
    const int value = file("a").secureRead(NSFileCoordinatorReadingOptions::withoutChanges, [] { return 7; });
    EXPECT_EQ(value, 7);
    ASSERT_EQ(coordinator->calls().size(), 1u);
    // The recorded 1 is the raw value of withoutChanges, so the caller's option reaches the
    // coordinator unaltered.
    EXPECT_EQ(coordinator->calls()[0].options, 1u);
}

TEST_F(SecureAccess, ReadOfAFolderIsNeverCoordinated)
{
    folder().secureRead(NSFileCoordinatorReadingOptions::withoutChanges, [] {});
    EXPECT_TRUE(coordinator->calls().empty());
}

TEST_F(SecureAccess, CloudItemsNotDownloadedSkipCoordination)
{
    // The files are made on disk so that a skipped coordination cannot be put down to a missing
    // item. The first and third are known by their placeholder names, the second by its download
    // status.
    makeFile(".Comic.cbz.icloud");
    makeFile("remote.cbz");
    makeFile(".x.icloud");
    cloud->setCloudItem(at("remote.cbz"), Platform::NSURLUbiquitousItemDownloadingStatusNotDownloaded);

    cloudPath(at(".Comic.cbz.icloud")).secureRead(NSFileCoordinatorReadingOptions::withoutChanges, [] {});
    cloudPath(at("remote.cbz")).secureRead(NSFileCoordinatorReadingOptions::withoutChanges, [] {});
    cloudPath(at(".x.icloud")).secureWrite(NSFileCoordinatorWritingOptions::forReplacing, [] {});
    EXPECT_TRUE(coordinator->calls().empty());

    // A placeholder-like name elsewhere than iCloud is judged by its status only.
    cloudPath(at(".x.icloud"), FileLocation::thirdPartyCloud).secureWrite(NSFileCoordinatorWritingOptions::forReplacing, [] {});
    // The three accesses above added no call, so this one is the write just made. It uses the same
    // file as the last of them, and only the location differs.
    EXPECT_EQ(coordinator->calls().size(), 1u);
}

TEST_F(SecureAccess, WriteToANewLocalFileIsCoordinated)
{
    file("new").secureWrite(NSFileCoordinatorWritingOptions::forReplacing, [] {});
    file("new").secureMetadataWrite([] {});
    file("new").secureMetadataRead([] {});
    // The blocks are empty, so "new" never exists, yet both writes are coordinated: 8 for
    // forReplacing, then 16 for the metadata write. The metadata read adds no write entry.
    EXPECT_EQ(coordinator->writeOptionsFor(at("new")), (std::vector<quint64>{8, 16}));
}

TEST_F(SecureAccess, CoordinatorErrorIsThrownAndTheBlockDoesNotRun)
{
    makeFile("a");
    coordinator->refuse(file("a").url());
    bool ran = false;
    const auto error = thrownError([&] {
        file("a").secureWrite(NSFileCoordinatorWritingOptions::forReplacing, [&] { ran = true; });
    });
    EXPECT_FALSE(ran);
    // The code is the coordinator's own refusal, passed on to the caller. The scope opened for the
    // write must be closed on this way out too.
    EXPECT_EQ(error.code(), Platform::NSFileLockingError);
    EXPECT_EQ(scopes->openAccesses(), 0);
}

TEST_F(SecureAccess, CombinedAccessProbesCloudItemsUnlessOnlyMoving)
{
    makeFile("r");
    makeFile("w");
    cloud->setCloudItem(at("r"), Platform::NSURLUbiquitousItemDownloadingStatusNotDownloaded);
    cloud->setCloudItem(at("w"), Platform::NSURLUbiquitousItemDownloadingStatusNotDownloaded);
    const auto with = [](NSFileCoordinatorWritingOptions o) { return WriteFileCoordination::with(o); };
    const QUrl r = file("r").url(), w = file("w").url();
    const auto read = ReadFileCoordination::with({0});

    // Option 2 is forMoving and 10 is forMoving with forReplacing (2 + 8). Moving alone lets the
    // block run; any further option, or none, is refused while the items are not downloaded.
    struct Case { quint64 options; bool refused; };
    for (const Case c : {Case{2, false}, Case{10, true}, Case{0, true}}) {
        bool ran = false;
        try {
            secureRead(r, r, read, w, w, with({c.options}), [&] { ran = true; });
        } catch (const SecureWriteError& error) {
            // Neither item is downloaded, yet the error names the read item, so that one is
            // reported first.
            EXPECT_EQ(error.value(), SecureWriteError::Case::forbiddenRemoteCloudFileReadInAWriteOperation);
            EXPECT_EQ(error.toNSError().domain(), "CoreFileSystem.SecureWriteError");
            EXPECT_EQ(error.toNSError().code(), 0);
        }
        EXPECT_EQ(ran, !c.refused) << c.options;
    }
    // The bridged code is the case's position, 0 for the read case above and 1 here, so reordering
    // the cases would change it.
    EXPECT_EQ(SecureWriteError(SecureWriteError::Case::remoteCloudFileWriteIsForbidden).toNSError().code(), 1);
    EXPECT_EQ(scopes->openAccesses(), 0);
}

TEST_F(SecureAccess, CombinedAccessWithAMissingReadItemRunsUncoordinated)
{
    makeFile("w");
    // The write item exists, but the missing read item takes coordination away from both.
    Path::secure(file("missing"), {0}, file("w"), {0}, [] {});
    EXPECT_TRUE(coordinator->calls().empty());
}

TEST_F(SecureAccess, CombinedAccessClosesScopesInOpeningOrder)
{
    // Notes each URL before passing the stop on to the base class, which keeps its own counts in
    // step.
    struct OrderRecorder : Platform::CountingSecurityScopeProvider {
        QList<QUrl> stops;
        void stopAccessing(const QUrl& url) override
        {
            stops.append(url);
            CountingSecurityScopeProvider::stopAccessing(url);
        }
    };
    Platform::ScopedSecurityScopeProvider<OrderRecorder> order;
    const QUrl a = QUrl::fromLocalFile(at("a")), b = QUrl::fromLocalFile(at("b"));
    // Coordination is skipped for both sides, so just the scopes are at work. They close as a,
    // then b, not in the reverse order that nested guards would give.
    secureRead(a, a, ReadFileCoordination::skip(), b, b, WriteFileCoordination::skip(), [] {});
    EXPECT_EQ(order->stops, (QList<QUrl>{a, b}));
}

TEST_F(SecureAccess, BlockErrorPassesThroughAfterTheScopeIsClosed)
{
    makeFile("a");
    // A block may throw something other than a platform error, and it must arrive with its own
    // type and not wrapped.
    EXPECT_THROW(file("a").secureRead({1}, [] { throw std::runtime_error("block"); }), std::runtime_error);
    EXPECT_EQ(scopes->openAccesses(), 0);
    EXPECT_EQ(scopes->unmatchedStops(), 0);
}
