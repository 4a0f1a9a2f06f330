/*
 * Checks how a path value is built from URLs, from explicit parts or from a relative path under a
 * root, and what the paths derived from it keep. The first tests compare values made from invented
 * absolute paths; the state test puts a fake ubiquity provider in place of the cloud; the last
 * group works on real files and links in the fixture's folder. That group also reads the scope
 * counters, because a question that touches the disk opens the path's security scope and has to
 * close it again.
 */
#include "FileSystemTestSupport.h"

#include <FileSystem/Path.h>
#include <FileSystem/SystemPaths.h>

using namespace CoreFileSystem;
using namespace CoreFileSystem::Testing;

namespace {

QUrl fileURL(const QString& path) { return QUrl::fromLocalFile(path); }

} // namespace

TEST(Path, FileIsItsOwnScopeWithItsNameAsRelativePath)
{
    const Path path = Path::fromFileURL(fileURL("/x/y/Book.cbz"));
    EXPECT_EQ(path.relativePath(), "Book.cbz");
    EXPECT_EQ(path.absolutePath(), "/x/y/Book.cbz");
    EXPECT_EQ(path.securityScopeURL(), path.url());
    EXPECT_TRUE(path.isFile());

    // The trailing slash of the URL does not reach the absolute path. A folder that is its own
    // scope has nothing left once the scope is removed, hence the empty relative path and
    // isRoot().
    const Path folder = Path::fromFolderURL(fileURL("/x/y/"));
    EXPECT_EQ(folder.relativePath(), "");
    EXPECT_EQ(folder.absolutePath(), "/x/y");
    EXPECT_TRUE(folder.isRoot());
}

TEST(Path, RelativePathRemovesTheScopeCharacterWise)
{
    struct Case { const char* file; const char* scope; const char* relative; };
    // The scope is cut off as plain characters, then a leading slash is dropped. A scope that is
    // no prefix removes nothing but that slash. In the last row "/x/y" is cut from "/x/yz/a.cbr"
    // in the middle of a folder name, which leaves the same "z/a.cbr" as the first row.
    const Case cases[] = {
        {"/x/y/z/a.cbr", "/x/y", "z/a.cbr"},
        {"/x/y/z/a.cbr", "/other", "x/y/z/a.cbr"},
        {"/x/yz/a.cbr", "/x/y", "z/a.cbr"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Path::fromFileURL(fileURL(c.file), fileURL(c.scope)).relativePath(), c.relative) << c.file;
}

TEST(Path, DerivedPathsKeepScopeAndLocation)
{
    const QUrl scope = fileURL("/s/");
    // The scope is the parent "/s/" and not the folder's own URL, so a derived path that wrongly
    // became its own scope would show up below.
    const Path comics = Path(Path::Kind::folder, "/s/Comics", "Comics", fileURL("/s/Comics/"), scope, FileLocation::iCloud);

    const Path pages = comics.appendingFolder("Pages");
    EXPECT_EQ(pages.relativePath(), "Comics/Pages");
    EXPECT_EQ(pages.securityScopeURL(), scope);
    EXPECT_EQ(pages.location(), FileLocation::iCloud);
    EXPECT_TRUE(pages.isFolder());

    const Path nested = comics.appendingFile("a/b/001.jpg");
    EXPECT_EQ(nested.relativePath(), "Comics/a/b/001.jpg");
    EXPECT_EQ(nested.absolutePath(), "/s/Comics/a/b/001.jpg");

    // The root's relative path is empty, so joining must not leave a slash in front of the name.
    const Path root = Path::fromFolderURL(scope).appendingFile("001.jpg");
    EXPECT_EQ(root.relativePath(), "001.jpg");
}

TEST(Path, ParentOfAFileThatIsItsOwnScopeIsTheFoldersOwnPath)
{
    // The parent does not become its own scope, which would make its relative path empty. The
    // file's URL is no prefix of "/x/y", so just the leading slash goes.
    const Path parent = Path::fromFileURL(fileURL("/x/y/Book.cbz")).deletingLastPathComponent();
    EXPECT_TRUE(parent.isFolder());
    EXPECT_EQ(parent.relativePath(), "x/y");
    EXPECT_EQ(parent.absolutePath(), "/x/y");
}

TEST(Path, ReplacingTheExtensionKeepsTheKind)
{
    const Path file = Path::fromFileURL(fileURL("/x/a.cbz")).replacing("zip");
    EXPECT_EQ(file.lastPathComponent(), "a.zip");
    EXPECT_TRUE(file.isFile());
    // The kind is carried over and not read from the name: a folder called "d.cbz" is still a
    // folder as "d.zip".
    EXPECT_TRUE(Path::fromFolderURL(fileURL("/x/d.cbz/")).replacing("zip").isFolder());
}

TEST(Path, EqualityAndHashFollowTheAbsolutePath)
{
    const Path file = Path::fromFileURL(fileURL("/x/a"));
    const Path folder = Path::fromFolderURL(fileURL("/x/a/"));
    EXPECT_EQ(file, folder);
    // Equal values must hash alike, or a QSet could hold both. The two differ in kind and URL but
    // share "/x/a".
    EXPECT_EQ(qHash(file), qHash(folder));
}

TEST(Path, DebugDescriptionHasTheSystemsLayout)
{
    const Path path(Path::Kind::file, "/v/a.cbz", "a.cbz", fileURL("/v/a.cbz"), fileURL("/v/"), FileLocation::SMBServer);
    EXPECT_EQ(path.debugDescription(),
              "Path\n    - kind : file\n    - relativePath: \"a.cbz\"\n    - absolutePath: \"/v/a.cbz\"\n    - location: SMBServer");
}

TEST(Path, StateOfACloudPlaceholderIsRemoteUnlessDownloading)
{
    Platform::ScopedUbiquityProvider<FakeUbiquityProvider> cloud;
    const Path placeholder(Path::Kind::file, "/c/.Book.cbz.icloud", ".Book.cbz.icloud", fileURL("/c/.Book.cbz.icloud"),
                           fileURL("/c/"), FileLocation::iCloud);
    // No attribute has been set yet, so a placeholder without any download information counts as
    // remote.
    EXPECT_EQ(placeholder.state(), Path::State::remote);
    // The same object answers differently after this call, so the state has to be asked for each
    // time and not stored in the path.
    cloud->set("/c/.Book.cbz.icloud", Platform::NSURLUbiquitousItemIsDownloadingKey, true);
    EXPECT_EQ(placeholder.state(), Path::State::downloading);

    const Path caches = SystemPath().cachesPath().appendingFile("x");
    EXPECT_EQ(caches.state(), Path::State::local);
}

TEST(PathState, RawValuesAreTheCaseNames)
{
    EXPECT_EQ(rawValue(Path::State::downloading), "downloading");
    EXPECT_EQ(pathStateFromRawValue("remote"), Path::State::remote);
    // The match is case-sensitive, and unknown text gives an empty optional instead of a default
    // state.
    EXPECT_FALSE(pathStateFromRawValue("Remote").has_value());
}

class PathOnDisk : public FileSystemTest {};

TEST_F(PathOnDisk, RelativePathFactoryTellsFoldersFromFiles)
{
    makeFolder("Books/Series");
    makeFile("Books/a.cbz");
    // Nothing in the text "Books/Series" says that it is a folder, so the kind comes from the disk
    // and the item must exist before the path is built.
    const Path series = Path::fromRelativePath("Books/Series", root());
    EXPECT_TRUE(series.isFolder());
    EXPECT_EQ(series.relativePath(), "Books/Series");
    const Path book = folder().replacingRelativePath("Books/a.cbz");
    EXPECT_TRUE(book.isFile());
    EXPECT_EQ(book.relativePath(), "Books/a.cbz");
    // An open access would be a start without its stop, an unmatched stop the reverse. Both must
    // be zero after the kind lookups.
    EXPECT_EQ(scopes->openAccesses(), 0);
    EXPECT_EQ(scopes->unmatchedStops(), 0);
}

TEST_F(PathOnDisk, DanglingLinkDoesNotExistButIsSymbolic)
{
    ASSERT_TRUE(QFile::link(at("gone"), at("link")));
    // Existence follows the link to its target, while isSymbolic() looks at the link itself;
    // "gone" is missing until later in the test.
    const Path link = file("link");
    EXPECT_FALSE(link.existsInFileSystem());
    EXPECT_TRUE(link.isSymbolic());
    makeFile("gone");
    EXPECT_TRUE(link.existsInFileSystem());
}

TEST_F(PathOnDisk, ResolvingALinkGivesItsTargetInTheSameScope)
{
    makeFile("real.jpg");
    ASSERT_TRUE(QFile::link(at("real.jpg"), at("a.jpg")));
    // The relative path is worked out again for the target, from "a.jpg" to "real.jpg", while the
    // scope stays the folder's.
    const Path resolved = folder().appendingFile("a.jpg").resolvingSymLinks();
    EXPECT_EQ(resolved.absolutePath(), at("real.jpg"));
    EXPECT_EQ(resolved.relativePath(), "real.jpg");
    EXPECT_EQ(resolved.securityScopeURL(), folder().securityScopeURL());
    EXPECT_EQ(scopes->openAccesses(), 0);
}

TEST_F(PathOnDisk, RefusedScopeStillAnswersAndIsNeverStopped)
{
    makeFile("a.txt", "12345");
    const Path path = file("a.txt");
    scopes->refuse(path.securityScopeURL());
    // The counts are compared as differences, so accesses counted before this point do not matter.
    const int stopsBefore = scopes->stopCount(path.securityScopeURL());
    const int startsBefore = scopes->startCount(path.securityScopeURL());
    EXPECT_EQ(path.fileSize(), 5);
    EXPECT_EQ(scopes->stopCount(path.securityScopeURL()), stopsBefore);
    // The refused attempt counts as a start but gets no stop, because a stop may only follow a
    // start that succeeded. The size is still read, 5 bytes for "12345".
    EXPECT_EQ(scopes->startCount(path.securityScopeURL()), startsBefore + 1);
}
