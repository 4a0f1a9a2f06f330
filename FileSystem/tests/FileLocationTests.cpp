/*
 * Checks how file URLs are classified into locations, how paths are compared and which folders the
 * system paths report. Classification is tested mostly with invented paths, so it has to work for
 * files that do not exist. Where no known folder matches, a scoped fake ubiquity provider supplies
 * the cloud flag that decides the result. The system path tests compare with what Qt reports for
 * the machine they run on.
 */
#include "FileSystemTestSupport.h"

#include <FileSystem/FileLocation.h>
#include <FileSystem/PathComparison.h>
#include <FileSystem/SystemPaths.h>

#include <QStandardPaths>

using namespace CoreFileSystem;
using namespace CoreFileSystem::Testing;

namespace {
QUrl fileURL(const QString& path) { return QUrl::fromLocalFile(path); }
} // namespace

TEST(FileLocation, ClassifiesByTheAuthorizedFoldersInOrder)
{
    struct Case { const char* path; FileLocation location; };
    // What stands before "Library" varies between the rows and does not matter. The two LiveFiles
    // rows differ only in the folder after it, and that alone separates an external drive from an
    // SMB server.
    const Case cases[] = {
        {"/var/mobile/Library/Mobile Documents/com~apple~CloudDocs/Comics/a.cbz", FileLocation::iCloud},
        {"/Users/u/Library/Mobile Documents/com~apple~CloudDocs/a.cbz", FileLocation::iCloud},
        {"/x/Library/CloudStorage/Drive/a.cbz", FileLocation::thirdPartyCloud},
        {"/x/Library/LiveFiles/com.apple.filesystems.userfsd/USB/a.cbz", FileLocation::externalDrive},
        {"/x/Library/LiveFiles/com.apple.filesystems.smbclientd/NAS/a.cbz", FileLocation::SMBServer},
        {"/x/Containers/Shared/AppGroup/a.cbz", FileLocation::sharedContainer},
        {"/nowhere/at/all.cbz", FileLocation::local},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fileLocation(fileURL(c.path)), c.location) << c.path;
    // The order decides overlaps: a cloud-storage folder below the home folder.
    EXPECT_EQ(fileLocation(fileURL(SystemPath().homeDirectory() + "/Library/CloudStorage/a")), FileLocation::thirdPartyCloud);
    EXPECT_EQ(fileLocation(fileURL(SystemPath().cachesDirectory() + "/a")), FileLocation::local);
}

TEST(FileLocation, UnknownCloudItemsAreUbiquitous)
{
    Platform::ScopedUbiquityProvider<FakeUbiquityProvider> cloud;
    // The path matches none of the known folders, so without this flag it would come out as local,
    // like "/nowhere/at/all.cbz" above.
    cloud->set("/provider/a.cbz", Platform::NSURLIsUbiquitousItemKey, true);
    EXPECT_EQ(fileLocation(fileURL("/provider/a.cbz")), FileLocation::unknownUbiquitousContainer);
}

TEST(FileLocation, RawValuesAndPredicates)
{
    EXPECT_EQ(rawValue(FileLocation::SMBServer), "SMBServer");
    EXPECT_EQ(fileLocationFromRawValue("SMBServer"), FileLocation::SMBServer);
    // Raw values are case-sensitive: "icloud" is not "iCloud". The lookup answers with an empty
    // optional, while decoding the same text throws.
    EXPECT_FALSE(fileLocationFromRawValue("icloud").has_value());
    EXPECT_EQ(encode(FileLocation::iCloud), QJsonValue("iCloud"));
    EXPECT_EQ(decodeFileLocation(QJsonValue("sharedContainer")), FileLocation::sharedContainer);
    EXPECT_THROW(decodeFileLocation(QJsonValue("icloud")), Fundrel::DecodingError);
    EXPECT_TRUE(isCloud(FileLocation::unknownUbiquitousContainer));
    // These three are neither local nor cloud, so the two predicates are not opposites and one
    // cannot be replaced by negating the other.
    for (FileLocation l : {FileLocation::externalDrive, FileLocation::SMBServer, FileLocation::sharedContainer})
        EXPECT_FALSE(isLocal(l) || isCloud(l));
}

TEST(PathComparison, SystemEqualityIgnoresPrivateAndSlashes)
{
    // Dropping "/private" from the first and the trailing slash from the second leaves
    // "/var/tmp/x" on both sides.
    EXPECT_TRUE(isEqualToSystem(QUrl("file:///private/var/tmp/x"), QUrl("file:///var/tmp/x/")));
    EXPECT_FALSE(isEqualToSystem(QUrl("file:///var/tmp/x"), QUrl("file:///var/tmp/y")));
    EXPECT_TRUE(urlPathIsEqualTo("/private/a/b/", "/a/b"));
}

TEST(PathComparison, BasePathIsACharacterPrefix)
{
    // "bc" is not inside "b", yet the text "/a/bc" starts with "/a/b" and that is enough. A true
    // answer therefore does not prove that one folder contains the other.
    EXPECT_TRUE(urlPathHasBasePath("/a/bc", "/a/b"));
    EXPECT_TRUE(urlPathHasBasePath("/anything", "/"));
    // Once "/private" is dropped, at most the root is left of the base, so it matches like "/"
    // above.
    EXPECT_TRUE(urlPathHasBasePath("/anything", "/private"));
    EXPECT_FALSE(urlPathHasBasePath("/a/b", "/c"));
    // The base carries "/var/mobile" in front and the path does not; they still match.
    EXPECT_TRUE(pathHasBasePath(fileURL("/m/Mobile Documents/x"), "/var/mobile/m/Mobile Documents"));
}

TEST(SystemPaths, FoldersAreResolvedAndTheirPathsCarryFixedLocations)
{
    const SystemPaths& system = SystemPath();
    EXPECT_EQ(system.authorizedSMBServerContainerPath().location(), FileLocation::SMBServer);
    EXPECT_EQ(system.authorizediCloudContainerPath().absolutePath(), "/var/mobile/Library/Mobile Documents/com~apple~CloudDocs");
    EXPECT_TRUE(system.temporaryPath().isFolder());
    EXPECT_TRUE(system.temporaryPath().isRoot());
    // canonicalPath resolves symbolic links, so the reported folder must be resolved too for the
    // strings to be equal.
    EXPECT_EQ(Path::temporaryFolder().absolutePath(), QDir(QDir::tempPath()).canonicalPath());
    EXPECT_EQ(Path::homeFolder().absolutePath(), QDir(QDir::homePath()).canonicalPath());
    // Callers append "/name" themselves, as the location tests above do, so a trailing slash would
    // double the separator.
    EXPECT_FALSE(system.cachesDirectory().endsWith('/'));
}
