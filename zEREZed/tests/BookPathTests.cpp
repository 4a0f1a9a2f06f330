/*
 * Checks path handling as plain string work: joining and splitting, normalising a path inside a
 * book, resolving it against a folder, and decoding percent escapes. Refusal is expressed as an
 * empty optional, not as an exception or an empty string, so a caller can tell a refused path from
 * a usable one.
 */
#include "BookPath.h"

#include <gtest/gtest.h>

using namespace zEREZed::detail;

TEST(BookPath, JoinAndFolderWorkOnComponents) {
    EXPECT_EQ(joinPath(QStringLiteral("/tmp/b"), QStringLiteral("OEBPS")), "/tmp/b/OEBPS");
    // A slash on both sides still gives one separator, and the leading one does not restart the
    // path at the root.
    EXPECT_EQ(joinPath(QStringLiteral("/tmp/b/"), QStringLiteral("/x")), "/tmp/b/x");
    EXPECT_EQ(joinPath(QStringLiteral("/tmp/b"), QString()), "/tmp/b");
    EXPECT_EQ(joinPath(QString(), QStringLiteral("x")), "x");
    EXPECT_EQ(folderOf(QStringLiteral("OEBPS/content.opf")), "OEBPS");
    EXPECT_EQ(folderOf(QStringLiteral("content.opf")), "");
}

TEST(BookPath, PathsThatLeaveTheBookAreRefused) {
    // Steps up are counted component by component: "OEBPS/../../x" has one folder to take away and
    // two steps up, so it is refused, while "Text/.." cancels out.
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"OEBPS/Text/ch1.xhtml", QStringLiteral("OEBPS/Text/ch1.xhtml")},
        {"OEBPS/./Text/../Images/a.jpg", QStringLiteral("OEBPS/Images/a.jpg")},
        {"OEBPS//a.jpg", QStringLiteral("OEBPS/a.jpg")},
        {"../content.opf", std::nullopt},
        {"OEBPS/../../x", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"http://example.com/x", std::nullopt},
        // A scheme is a letter, then letters, digits, "+", "." or "-", then ":"; anything
        // else before the first ":" makes a plain name.
        {"x-my.app+1:page", std::nullopt},
        {"C:", std::nullopt},
        {"1x:page", QStringLiteral("1x:page")},
        {"a_b:page", QStringLiteral("a_b:page")},
        {"OEBPS/a:b.xhtml", QStringLiteral("OEBPS/a:b.xhtml")},
        {"\u00e9t\u00e9:x", QStringLiteral("\u00e9t\u00e9:x")},
        {"noscheme", QStringLiteral("noscheme")},
        {"", std::nullopt},
        {".", std::nullopt},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(bookRelativePath(QString::fromUtf8(path)), expected) << path;
    }
    EXPECT_FALSE(resolveInBook(QStringLiteral("OEBPS"), QStringLiteral("/etc/passwd")));
    // The step up is applied after the folder is put in front: it takes away "Text" and stays in
    // the book, though "../Images/1.jpg" alone would leave it.
    EXPECT_EQ(resolveInBook(QStringLiteral("OEBPS/Text"), QStringLiteral("../Images/1.jpg")),
              QStringLiteral("OEBPS/Images/1.jpg"));
}

TEST(BookPath, PercentDecodingRefusesMalformedEscapes) {
    EXPECT_EQ(removingPercentEncoding(QStringLiteral("ch%201.xhtml")), "ch 1.xhtml");
    EXPECT_EQ(removingPercentEncoding(QStringLiteral("%C3%A9")), "é");
    EXPECT_FALSE(removingPercentEncoding(QStringLiteral("ch%2")));
    EXPECT_FALSE(removingPercentEncoding(QStringLiteral("%zz")));
    // The escape is well formed, but the byte 0xFF cannot occur in UTF-8, so there is no text to
    // give.
    EXPECT_FALSE(removingPercentEncoding(QStringLiteral("%FF")));
}
