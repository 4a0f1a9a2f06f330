/*
 * Checks the queries and flag setters for file URLs against real items on disk, and the helpers
 * that turn URLs into text and back. The fixture builds a fresh temporary folder for each test,
 * with one small file and two symbolic links, and the tests address its items through path and
 * fileURL. Flag tests that write extended attributes first probe whether the file system takes
 * them. The URLStrings tests need no folder.
 */
#include <Fundrel/URLResources.h>

#include <Platform/Error.h>
#include <Platform/SystemVersion.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/xattr.h>
#include <unistd.h>

using namespace Fundrel;

namespace {

class URLResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ASSERT rather than EXPECT: a failed step ends the setup, and GoogleTest then skips the
        // test body.
        ASSERT_TRUE(folder.isValid());
        QFile file(path("file.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("12345");
        file.close();
        // The targets are relative, so the system looks them up in the folder that holds the link.
        // "missing.txt" is not created, which leaves "dangling" without a target.
        ASSERT_EQ(::symlink("file.txt", QFile::encodeName(path("link")).constData()), 0);
        ASSERT_EQ(::symlink("missing.txt", QFile::encodeName(path("dangling")).constData()), 0);
    }

    QString path(const QString& name) const { return folder.filePath(name); }
    QUrl fileURL(const QString& name) const { return QUrl::fromLocalFile(path(name)); }

    bool supportsUserAttributes() const
    {
        const QByteArray file = QFile::encodeName(path("file.txt"));
        // A trial write is the test for support, since some file systems refuse attributes in the
        // "user." namespace. The probe is removed again so that file.txt starts without it.
        if (::setxattr(file.constData(), "user.test", "1", 1, 0) != 0)
            return false;
        ::removexattr(file.constData(), "user.test");
        return true;
    }

    QTemporaryDir folder;
};

} // namespace

TEST_F(URLResources, AnswersQuestionsAboutTheItemItself)
{
    EXPECT_TRUE(isLocalDirectory(QUrl::fromLocalFile(folder.path())));
    EXPECT_FALSE(isLocalDirectory(fileURL("file.txt")));
    EXPECT_FALSE(isLocalDirectory(fileURL("missing")));
    EXPECT_FALSE(isLocalDirectory(QUrl(QStringLiteral("https://example.com/"))));

    // The five bytes are the "12345" written by SetUp. A folder gives no size although it exists,
    // just like a missing item.
    EXPECT_EQ(fileSize(fileURL("file.txt")), 5);
    EXPECT_EQ(fileSize(fileURL("missing")), std::nullopt);
    EXPECT_EQ(fileSize(QUrl::fromLocalFile(folder.path())), std::nullopt);
    // The allocated size depends on the file system's block size, so just its presence is checked.
    EXPECT_TRUE(fileAllocatedSize(fileURL("file.txt")).has_value());

    EXPECT_TRUE(isReadable(fileURL("file.txt")));
    EXPECT_FALSE(isReadable(fileURL("missing")));
    EXPECT_TRUE(contentModificationDate(fileURL("file.txt")).has_value());
    EXPECT_EQ(contentModificationDate(fileURL("missing")), std::nullopt);
    EXPECT_EQ(attributeModificationDate(fileURL("missing")), std::nullopt);
    EXPECT_EQ(creationDate(fileURL("missing")), std::nullopt);
}

TEST_F(URLResources, TellsLinksFromTheirTargets)
{
    EXPECT_TRUE(isSymbolicLink(fileURL("link")));
    EXPECT_TRUE(isReferenceURL(fileURL("link")));
    // The link itself is examined, not its target, so a dangling link counts as well.
    EXPECT_TRUE(isReferenceURL(fileURL("dangling")));
    EXPECT_FALSE(isReferenceURL(fileURL("file.txt")));
    EXPECT_FALSE(isAliasFile(fileURL("link")));
}

TEST_F(URLResources, ResolvesLinks)
{
    // The temporary folder may itself lie behind a link, so the expected URL for a resolved link
    // starts from the folder's canonical path.
    const QString canonicalFolder = resolvingSymlinksInPath(folder.path());
    EXPECT_EQ(resolvedURL(fileURL("link")), QUrl::fromLocalFile(canonicalFolder + "/file.txt"));
    // With no target to canonicalize, the result is the link's target joined to the folder as it
    // was given.
    EXPECT_EQ(resolvedURL(fileURL("dangling")), fileURL("missing.txt"));
    // A plain file comes back unchanged, without its folder being resolved.
    EXPECT_EQ(resolvedURL(fileURL("file.txt")), fileURL("file.txt"));
    const QUrl web(QStringLiteral("https://example.com/a"));
    EXPECT_EQ(resolvedURL(web), web);
}

TEST_F(URLResources, FlagWritesOnMissingItemsChangeNothing)
{
    // The setters report nothing, so the test reads the flags back to see that a missing item
    // stays unflagged.
    setIsHidden(fileURL("missing"), true);
    setIsExcludedFromBackup(fileURL("missing"), true);
    EXPECT_FALSE(isHidden(fileURL("missing")));
    EXPECT_FALSE(isExcludedFromBackup(fileURL("missing")));
    // The leading dot hides local files; a web URL with a dotted last component is not hidden.
    EXPECT_FALSE(isHidden(QUrl(QStringLiteral("https://example.com/.x"))));
}

TEST_F(URLResources, FlagsRoundTripThroughExtendedAttributes)
{
    // Skipping keeps a file system without these attributes from looking like a failure.
    if (!supportsUserAttributes())
        GTEST_SKIP() << "the temporary folder's file system has no user extended attributes";
    const QUrl file = fileURL("file.txt");
    // Reading the flag before the first write shows that the later true comes from the setter.
    EXPECT_FALSE(isHidden(file));
    setIsHidden(file, true);
    EXPECT_TRUE(isHidden(file));
    setIsHidden(file, false);
    EXPECT_FALSE(isHidden(file));

    EXPECT_FALSE(isExcludedFromBackup(file));
    setIsExcludedFromBackup(file, true);
    EXPECT_TRUE(isExcludedFromBackup(file));
    setIsExcludedFromBackup(file, false);
    EXPECT_FALSE(isExcludedFromBackup(file));
}

TEST_F(URLResources, DotFilesAreHidden)
{
    QFile dotFile(path(".profile"));
    ASSERT_TRUE(dotFile.open(QIODevice::WriteOnly));
    dotFile.close();
    // The name alone makes it hidden: no flag was set on this file.
    EXPECT_TRUE(isHidden(fileURL(".profile")));
}

TEST(URLStrings, RedactsEveryOccurrenceOfTheHost)
{
    // The host also appears in the path and in the query, so three replacements are expected.
    const QUrl url(QStringLiteral("https://example.com/example.com/page?from=example.com"));
    EXPECT_EQ(absoluteStringRedactingHost(url), QStringLiteral("https://[redacted]/[redacted]/page?from=[redacted]"));
    // A URL without a host is returned as it is.
    EXPECT_EQ(absoluteStringRedactingHost(QUrl(QStringLiteral("file:///a/b"))), QStringLiteral("file:///a/b"));
}

TEST(URLStrings, PathsComeEncodedOrDecoded)
{
    // The name holds a space and a literal percent sign, which encode to "%20" and "%25"; the
    // decoded form gives both back.
    const QUrl url = QUrl::fromLocalFile(QStringLiteral("/a b/c%d"));
    EXPECT_EQ(urlPath(url, true), QStringLiteral("/a%20b/c%25d"));
    EXPECT_EQ(urlPath(url, false), QStringLiteral("/a b/c%d"));
    {
        // While the system version is overridden to 15.4, asking for the encoded path yields the
        // decoded one. The braces limit the override's lifetime.
        Platform::SystemVersion::Override older({15, 4});
        EXPECT_EQ(urlPath(url, true), QStringLiteral("/a b/c%d"));
    }
    // The local variable `url` hides the function of that name, hence the qualified call.
    EXPECT_EQ(Fundrel::url(QStringLiteral("/a b")), url.resolved(QUrl(QStringLiteral("/a b"))));
    // A relative path is made absolute, so the local file starts with a slash.
    EXPECT_TRUE(Fundrel::url(QStringLiteral("rel")).toLocalFile().startsWith(u'/'));
}
