/*
 * Checks two lookups that decide what a page may read: a request path resolved to a file under a
 * root folder, and a path's extension mapped to a MIME type. The first test builds a real folder
 * tree with links in a temporary directory, since the answer depends on what is on disk. The
 * second needs no files. Both run a table of cases and expect an empty optional for whatever is
 * not served.
 */
#include <Platform/Web/ContentRoot.h>
#include <Platform/Web/MimeTypes.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Parent folders are made first because opening a QFile creates none. A failed ASSERT here leaves
// only this helper, so the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(ContentRoot, servesOnlyRegularFilesInsideTheFolder) {
    QTemporaryDir temporary;
    const QString root = temporary.path() + QStringLiteral("/book");
    writeFile(root + QStringLiteral("/OEBPS/page.xhtml"), "<html/>");
    writeFile(root + QStringLiteral("/name with space.css"), "a{}");
    writeFile(temporary.path() + QStringLiteral("/secret.txt"), "secret");
    // These links have paths inside the root but targets that may lie outside it, so comparing
    // path text alone would let out.txt and up/secret.txt through.
    QFile::link(temporary.path() + QStringLiteral("/secret.txt"), root + QStringLiteral("/out.txt"));
    QFile::link(temporary.path(), root + QStringLiteral("/up"));
    QFile::link(root + QStringLiteral("/OEBPS/page.xhtml"), root + QStringLiteral("/in.xhtml"));
    // A sibling folder whose name starts like the root's must not pass for the root.
    writeFile(temporary.path() + QStringLiteral("/book2/x.css"), "b{}");

    struct Case {
        const char* path;
        bool served;
    };
    // Dot segments are refused even when they lead back inside, as in /OEBPS/../OEBPS/page.xhtml,
    // and a path must start with a slash.
    const Case cases[] = {
        {"/OEBPS/page.xhtml", true},
        {"/name with space.css", true},
        {"/in.xhtml", true},
        {"/out.txt", false},
        {"/up/secret.txt", false},
        {"/../secret.txt", false},
        {"/OEBPS/../OEBPS/page.xhtml", false},
        {"/./OEBPS/page.xhtml", false},
        {"/../book2/x.css", false},
        {"OEBPS/page.xhtml", false},
        {"/OEBPS\\page.xhtml", false},
        {"/OEBPS", false},
        {"/missing.xhtml", false},
        {"", false},
    };
    for (const Case& testCase : cases) {
        const auto resolved = Platform::Web::resolveInRoot(root, QString::fromUtf8(testCase.path));
        EXPECT_EQ(resolved.has_value(), testCase.served) << testCase.path;
        if (resolved) {
            // The root is made canonical because the temporary directory may itself be reached
            // through a link.
            EXPECT_TRUE(resolved->startsWith(QFileInfo(root).canonicalFilePath() + QLatin1Char('/'))) << testCase.path;
        }
    }
    EXPECT_FALSE(Platform::Web::resolveInRoot(temporary.path() + QStringLiteral("/missing"),
                                              QStringLiteral("/x.css")));
}

TEST(MimeTypes, comeFromOneTableByExtension) {
    struct Case {
        const char* path;
        const char* type; // nullptr: not served
    };
    const Case cases[] = {
        {"/a/page.xhtml", "application/xhtml+xml"}, {"/page.HTML", "text/html"},   {"/s.css", "text/css"},
        {"/b.js", "text/javascript"},               {"/i.JPG", "image/jpeg"},      {"/i.svg", "image/svg+xml"},
        {"/f.woff2", "font/woff2"},                 {"/a.mp3", "audio/mpeg"},      {"/book.opf", nullptr},
        {"/noextension", nullptr},                  {"/x.exe", nullptr},           {"/archive.tar.gz", nullptr},
    };
    for (const Case& testCase : cases) {
        const auto type = Platform::Web::mimeTypeForPath(QString::fromUtf8(testCase.path));
        if (testCase.type == nullptr) {
            EXPECT_FALSE(type) << testCase.path;
        } else {
            // A missing type becomes "(none)", so it fails as a readable mismatch.
            EXPECT_EQ(type.value_or("(none)"), QByteArray(testCase.type)) << testCase.path;
        }
    }
}

} // namespace
