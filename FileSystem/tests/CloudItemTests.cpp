/*
 * Checks how iCloud placeholder names are formed and how cloud items are recognised. The name and
 * probe tests call free functions directly, while the CloudForms tests build Paths over a
 * temporary folder and set item states through the fixture's cloud provider.
 * SystemVersion::Override selects the behaviour under test: before version 17 placeholder files on
 * disk decide whether an item is remote, and from 17 on its download status does.
 */
#include "FileSystemTestSupport.h"

#include "CloudProbes.h"

#include <FileSystem/CloudItems.h>
#include <FileSystem/SecureFileManager.h>

#include <Platform/SystemVersion.h>

using namespace CoreFileSystem;
using namespace CoreFileSystem::Testing;

// The remote name adds a leading dot only when there is none, so a and .a share the placeholder
// .a.icloud. The way back strips that dot, which means .a does not survive a round trip. A name
// already in placeholder form is not wrapped a second time.
TEST(PlaceholderNames, MapBothWays)
{
    struct Case { const char* name; const char* remote; const char* local; };
    // The last two rows are the shortest placeholder forms. In ..icloud the dot and the suffix are
    // separate, so removing both leaves an empty name. In .icloud one dot serves as both, so only
    // that dot is removed and icloud remains.
    const Case cases[] = {
        {"Comic.cbz", ".Comic.cbz.icloud", "Comic.cbz"},
        {"a", ".a.icloud", "a"},
        {".a", ".a.icloud", ".a"},
        {".Comic.cbz.icloud", ".Comic.cbz.icloud", "Comic.cbz"},
        {"a.icloud", ".a.icloud.icloud", "a.icloud"},
        {"..icloud", "..icloud", ""},
        {".icloud", ".icloud", "icloud"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(iCloudRemoteFilename(c.name), c.remote) << c.name;
        EXPECT_EQ(iCloudLocalFileName(c.name), c.local) << c.name;
    }
}

// Both ends are required: Comic.cbz.icloud lacks the leading dot and .Comic.cbz lacks the suffix.
// The two may overlap, which is why .icloud on its own qualifies.
TEST(PlaceholderNames, FormIsALeadingDotAndATrailingIcloud)
{
    for (const char* name : {".Comic.cbz.icloud", ".icloud", "..icloud"})
        EXPECT_TRUE(hasPlaceholderForm(name)) << name;
    for (const char* name : {"Comic.cbz.icloud", ".Comic.cbz", "x.icloud"})
        EXPECT_FALSE(hasPlaceholderForm(name)) << name;
}

// Covers an existing folder and a path with nothing at it; the probes must answer no for both and
// report no error.
TEST(CloudProbes, LocalAndMissingItemsAreNoCloudItems)
{
    QTemporaryDir dir;
    for (const QUrl& url : {QUrl::fromLocalFile(dir.path()), QUrl::fromLocalFile(dir.path() + "/missing")}) {
        EXPECT_FALSE(isUbiquitousItem(url));
        EXPECT_FALSE(ubiquitousItemIsDownloading(url));
        EXPECT_FALSE(isUbiquitousItemCurrent(url));
        EXPECT_FALSE(isUbiquitousItemNotDownloaded(url));
        EXPECT_FALSE(ubiquitousItemDownloadingError(url).has_value());
    }
}

// The location is only a tag on the Path. The files live in the test's temporary folder, which is
// also the security scope, so any location can be tried without a real cloud folder.
class CloudForms : public FileSystemTest {
protected:
    Path inCloud(const QString& relative, FileLocation location = FileLocation::iCloud) const
    {
        const Path base(Path::Kind::folder, root(), {}, QUrl::fromLocalFile(root() + '/'),
                        QUrl::fromLocalFile(root() + '/'), location);
        return base.appendingFile(relative);
    }
};

TEST_F(CloudForms, LocalFormOfAniCloudPlaceholderIsThePlainFile)
{
    const Path local = inCloud(".Comic.cbz.icloud").asCloudLocalFile();
    EXPECT_EQ(local.absolutePath(), at("Comic.cbz"));
    EXPECT_EQ(local.location(), FileLocation::iCloud);
    // The conversion changes the name but must keep the scope, or the resulting Path would lose
    // its access.
    EXPECT_EQ(local.securityScopeURL(), inCloud("x").securityScopeURL());
    // Placeholder names belong to iCloud alone, so the same name under another cloud location
    // comes back unchanged.
    const Path other = inCloud(".Comic.cbz.icloud", FileLocation::thirdPartyCloud);
    EXPECT_EQ(other.asCloudLocalFile().absolutePath(), other.absolutePath());
}

TEST_F(CloudForms, RemoteFormDependsOnTheSystemVersion)
{
    const Path comic = inCloud("Comic.cbz");
    {
        // The inner block ends this override before the one for version 17 begins.
        Platform::SystemVersion::Override old({16, 0});
        EXPECT_EQ(comic.asCloudRemoteFile().lastPathComponent(), ".Comic.cbz.icloud");
    }
    Platform::SystemVersion::Override current({17, 0});
    EXPECT_EQ(comic.asCloudRemoteFile().lastPathComponent(), "Comic.cbz");
    // From version 17 on the remote form is the plain name, so even a placeholder name is turned
    // back into it.
    EXPECT_EQ(inCloud(".Comic.cbz.icloud").asCloudRemoteFile().lastPathComponent(), "Comic.cbz");
    // Folders have no placeholder form and pass through unchanged.
    const Path cloudFolder = inCloud("x").deletingLastPathComponent();
    EXPECT_EQ(cloudFolder.asCloudRemoteFile().absolutePath(), cloudFolder.absolutePath());
}

TEST_F(CloudForms, ExistenceTestsBeforeVersion17UsePlaceholderFiles)
{
    Platform::SystemVersion::Override old({16, 0});
    SecureFileManager manager;
    // With the real file and its placeholder both present the local file wins, whichever of the
    // two names is asked about.
    makeFile("Comic.cbz");
    makeFile(".Comic.cbz.icloud");
    for (const char* name : {"Comic.cbz", ".Comic.cbz.icloud"}) {
        EXPECT_FALSE(manager.cloudPathExistsRemotely(inCloud(name))) << name;
        EXPECT_TRUE(manager.cloudPathExistsLocally(inCloud(name))) << name;
    }
    // Only the placeholder exists now, and asking by the plain name must still find it.
    makeFile(".Other.cbz.icloud");
    EXPECT_TRUE(manager.cloudPathExistsRemotely(inCloud("Other.cbz")));
    EXPECT_FALSE(manager.cloudPathExistsLocally(inCloud("Other.cbz")));
}

TEST_F(CloudForms, ExistenceTestsFromVersion17UseTheDownloadStatus)
{
    Platform::SystemVersion::Override current({17, 0});
    SecureFileManager manager;
    makeFile("Comic.cbz");
    // The file stays on disk throughout the test, so the changed answers can come only from the
    // status. The third-party location shows that the status rule is not limited to iCloud.
    cloud->setCloudItem(at("Comic.cbz"), Platform::NSURLUbiquitousItemDownloadingStatusNotDownloaded);
    EXPECT_TRUE(manager.cloudPathExistsRemotely(inCloud("Comic.cbz", FileLocation::thirdPartyCloud)));
    EXPECT_FALSE(manager.cloudPathExistsLocally(inCloud("Comic.cbz", FileLocation::thirdPartyCloud)));
    cloud->setCloudItem(at("Comic.cbz"), Platform::NSURLUbiquitousItemDownloadingStatusCurrent);
    EXPECT_FALSE(manager.cloudPathExistsRemotely(inCloud("Comic.cbz", FileLocation::thirdPartyCloud)));
    EXPECT_TRUE(manager.cloudPathExistsLocally(inCloud("Comic.cbz", FileLocation::thirdPartyCloud)));
}

// A file with a placeholder name is really there, yet the location alone must rule out a remote
// item. No system version is overridden, because the answer should not depend on it.
TEST_F(CloudForms, NothingExistsRemotelyOutsideTheCloud)
{
    SecureFileManager manager;
    makeFile(".Comic.cbz.icloud");
    for (FileLocation location : {FileLocation::local, FileLocation::externalDrive, FileLocation::SMBServer,
                                  FileLocation::sharedContainer})
        EXPECT_FALSE(manager.cloudPathExistsRemotely(inCloud(".Comic.cbz.icloud", location)));
}

TEST_F(CloudForms, DownloadingErrorComesFromTheProvider)
{
    const Platform::NSError failure(Platform::NSCocoaErrorDomain, 4354);
    // The error is set for one item only, so the second expectation shows that it does not leak to
    // a neighbour.
    cloud->set(at("a"), Platform::NSURLUbiquitousItemDownloadingErrorKey, QVariant::fromValue(failure));
    EXPECT_EQ(inCloud("a").ubiquitousItemDownloadingError(), failure);
    EXPECT_FALSE(inCloud("b").ubiquitousItemDownloadingError().has_value());
}
