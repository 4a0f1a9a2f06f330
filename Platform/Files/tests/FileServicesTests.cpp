/*
 * Checks bookmarks, file operations, resource values and security scopes against real files. Each
 * fixture test works in its own temporary folder, builds its items with makeFile, runs an
 * operation and then compares the error code from codeOf or the folder listing from entries. The
 * last test needs no files and watches a counting provider instead.
 */
#include <Platform/Files/Bookmark.h>
#include <Platform/Files/FileErrors.h>
#include <Platform/Files/FileManager.h>
#include <Platform/Files/SecurityScope.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

#include <sys/stat.h>

using namespace Platform;

namespace {

// Turns a thrown NSErrorException into its code and gives 0 when nothing was thrown, so expecting
// a value other than 0 means expecting a failure. Exceptions of unrelated types pass through and
// fail the test.
qint64 codeOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const NSErrorException& error) {
        return error.error().code();
    }
    return 0;
}

class FileServices : public ::testing::Test {
protected:
    QString at(const QString& relative) const { return dir.path() + u'/' + relative; }
    QUrl url(const QString& relative) const { return QUrl::fromLocalFile(at(relative)); }
    // Creates missing parent folders first, so "src/a" works in an empty folder. An existing file
    // is overwritten.
    void makeFile(const QString& relative, const QByteArray& content = "x") const
    {
        QDir().mkpath(QFileInfo(at(relative)).absolutePath());
        QFile file(at(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QStringList entries(const QString& relative = {}) const
    {
        // Hidden and System make the listing include dot files, dangling links and pipes, so
        // leftovers of a failed operation show up in the comparisons.
        return QDir(at(relative)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir dir;
    FileManager manager;
};

} // namespace

TEST_F(FileServices, BookmarksResolveToTheSameItemAndNoticeAReplacement)
{
    makeFile("a");
    const QByteArray bookmark = bookmarkData(url("a"));
    // Starts as true so that the check below proves the call wrote to it.
    bool stale = true;
    EXPECT_EQ(resolveBookmarkData(bookmark, &stale), url("a"));
    EXPECT_FALSE(stale);

    makeFile("replacement"); // Made while the old item lives, so it is another inode.
    // The rename puts another inode at the same path, so the path still resolves and only the
    // recorded identity can reveal the change.
    ASSERT_EQ(::rename(QFile::encodeName(at("replacement")).constData(), QFile::encodeName(at("a")).constData()), 0);
    resolveBookmarkData(bookmark, &stale);
    EXPECT_TRUE(stale);

    QDir().mkdir(at("d"));
    // The URL passed in has no trailing slash, but a folder's bookmark resolves to one that has
    // it.
    EXPECT_EQ(resolveBookmarkData(bookmarkData(url("d"))).toLocalFile(), at("d") + '/');
}

TEST_F(FileServices, BookmarksRefuseForeignOrMalformedData)
{
    makeFile("a");
    const QByteArray good = bookmarkData(url("a"));
    // In order: no prefix, cut-off JSON, a relative path, a path with "..", and a valid bookmark
    // that lost its last three bytes.
    for (const QByteArray& bad : {QByteArray("/etc/passwd"), QByteArray("kvbm1:{"), QByteArray(R"(kvbm1:{"path":"relative","device":"1","inode":"2"})"),
                                  QByteArray(R"(kvbm1:{"path":"/a/../etc","device":"1","inode":"2"})"), good.left(good.size() - 3)})
        EXPECT_EQ(codeOf([&] { resolveBookmarkData(bad); }), NSFileReadCorruptFileError) << bad.constData();
    EXPECT_EQ(codeOf([&] { bookmarkData(url("missing")); }), NSFileReadNoSuchFileError);
}

TEST_F(FileServices, CreatingFoldersReportsWhatWasMade)
{
    QDir().mkdir(at("a"));
    // "a" exists already and is not reported; the new folders come outermost first.
    EXPECT_EQ(manager.createDirectory(at("a/b/c"), true, {}), (QStringList{at("a/b"), at("a/b/c")}));
    EXPECT_TRUE(manager.createDirectory(at("a/b/c"), true, {}).isEmpty());
    // With false as the second argument an existing folder is an error, where true gave an empty
    // list.
    EXPECT_EQ(codeOf([&] { manager.createDirectory(at("a/b/c"), false, {}); }), NSFileWriteFileExistsError);
    makeFile("file");
    // The parent is a regular file. The test asks only for a failure, not for a particular code.
    EXPECT_NE(codeOf([&] { manager.createDirectory(at("file/sub"), true, {}); }), 0);
}

TEST_F(FileServices, AFailedCopyLeavesNothingAtTheDestination)
{
    makeFile("src/a", "content");
    ASSERT_EQ(::mkfifo(QFile::encodeName(at("src/pipe")).constData(), 0600), 0); // Cannot be copied.
    EXPECT_NE(codeOf([&] { manager.copyItem(url("src"), url("dst")); }), 0);
    // Hidden names are listed too, so this also rules out a partial copy left under a temporary
    // name.
    EXPECT_EQ(entries(), QStringList{"src"});
}

TEST_F(FileServices, CopiesKeepLinksAsLinksAndRefuseAnExistingDestination)
{
    makeFile("src/a", "content");
    ASSERT_TRUE(QFile::link("/etc/hostname", at("src/link")));
    manager.copyItem(url("src"), url("dst"));
    // The copy must hold the same target text as the original link, not the content of the file it
    // points to.
    EXPECT_EQ(QFileInfo(at("dst/link")).symLinkTarget(), "/etc/hostname");
    EXPECT_TRUE(QFileInfo(at("dst/link")).isSymLink());
    EXPECT_EQ(codeOf([&] { manager.copyItem(url("src"), url("dst")); }), NSFileWriteFileExistsError);
    EXPECT_EQ(codeOf([&] { manager.moveItem(url("src"), url("dst")); }), NSFileWriteFileExistsError);
    // A missing source is reported as a reading error, unlike the writing errors for an existing
    // destination above.
    EXPECT_EQ(codeOf([&] { manager.copyItem(url("missing"), url("x")); }), NSFileReadNoSuchFileError);
}

TEST_F(FileServices, AFolderIsNotCopiedIntoItself)
{
    makeFile("src/a");
    // The destination would lie inside the folder being copied, so the copy could meet its own
    // output. The listing below shows that nothing was created before the refusal.
    EXPECT_EQ(codeOf([&] { manager.copyItem(url("src"), url("src/copy")); }), NSFileWriteUnknownError);
    EXPECT_EQ(entries("src"), QStringList{"a"});
}

TEST_F(FileServices, ReplacingSwapsFilesAndFolders)
{
    makeFile("old/o");
    makeFile("new/n");
    manager.replaceItem(url("old"), url("new"));
    // The new item takes over the old name and its own name disappears; the old content is not
    // kept beside it.
    EXPECT_EQ(entries(), QStringList{"old"});
    EXPECT_EQ(entries("old"), QStringList{"n"});
    makeFile("f", "old");
    makeFile("g", "new");
    manager.replaceItem(url("f"), url("g"));
    QFile f(at("f"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "new");
}

TEST_F(FileServices, RemovingAMissingItemIsTheNoSuchFileError)
{
    // The same missing path gives different codes: removing it counts as writing, listing it as
    // reading.
    EXPECT_EQ(codeOf([&] { manager.removeItem(url("missing")); }), NSFileNoSuchFileError);
    EXPECT_EQ(codeOf([&] { manager.contentsOfDirectory(at("missing")); }), NSFileReadNoSuchFileError);
}

TEST_F(FileServices, ResourceValuesOnALinkAreNoError)
{
    // "gone" is never created, so the link dangles and the call succeeds only if it works on the
    // link itself.
    ASSERT_TRUE(QFile::link(at("gone"), at("link")));
    manager.setResourceValues({true, true}, url("link"));
    // The unset second value is skipped, yet the missing item is still an error.
    EXPECT_EQ(codeOf([&] { manager.setResourceValues({true, {}}, url("missing")); }), NSFileNoSuchFileError);
}

TEST(SecurityScopes, CountStartsAndStopsPerURLAndRefuseOnRequest)
{
    ScopedSecurityScopeProvider<CountingSecurityScopeProvider> scopes;
    const QUrl a = QUrl::fromLocalFile("/a"), b = QUrl::fromLocalFile("/b");
    // Must come before the guards, because a guard asks for access in its constructor.
    scopes->refuse(b);
    {
        SecurityScopeAccess first(a);
        SecurityScopeAccess nested(a);
        SecurityScopeAccess refused(b);
        EXPECT_TRUE(first.granted());
        EXPECT_FALSE(refused.granted());
        // Two nested accesses to the first URL are open; the refused one does not count.
        EXPECT_EQ(scopes->openAccesses(), 2);
    }
    EXPECT_EQ(scopes->startCount(a), 2);
    EXPECT_EQ(scopes->stopCount(a), 2);
    EXPECT_EQ(scopes->startCount(b), 1);
    // The refused guard must not send a stop, since it never held an access.
    EXPECT_EQ(scopes->stopCount(b), 0);
    EXPECT_EQ(scopes->openAccesses(), 0);
    // Both accesses have been closed by now, so this third stop has no partner.
    stopAccessingSecurityScopedResource(a);
    EXPECT_EQ(scopes->unmatchedStops(), 1);
}
