/*
 * These tests fix the rules of path helpers that work on plain strings and do not consult the file
 * system. Most rules are rows in two tables, for operations with one and with two strings, run by
 * a loop that prints the operation's name and inputs on failure. Empty components matter
 * throughout: a doubled or trailing slash can change the result. Matching of prefixes, suffixes
 * and components treats canonically equal Unicode spellings as the same text.
 */
#include <Fundrel/StringPath.h>

#include <gtest/gtest.h>

#include <functional>

using namespace Fundrel;

namespace {

// The name is there for the failure message, since a std::function cannot be printed.
struct UnaryCase {
    const char* name;
    std::function<QString(const QString&)> operation;
    QString input;
    QString expected;
};

// The input is the path being worked on; the argument is the second parameter, such as the base
// for "relative" or the text to remove.
struct BinaryCase {
    const char* name;
    std::function<QString(const QString&, const QString&)> operation;
    QString input;
    QString argument;
    QString expected;
};

} // namespace

// Splitting gives one component more than there are slashes: four slashes in "/a//b/" make five,
// and an empty path still has one, the empty string.
TEST(StringPath, ComponentsKeepEveryEmptyComponent)
{
    EXPECT_EQ(pathComponents(QStringLiteral("/a//b/")), (QStringList{"", "a", "", "b", ""}));
    EXPECT_EQ(pathComponents(QString()), QStringList{""});
}

TEST(StringPath, UnaryOperationsFollowTheirRules)
{
    // The extension rules look for the last dot in the whole string, not in the last component, so
    // "a.b/c" has the extension "b/c" and "dir.d/file" is cut to "dir". When collapsing, ".."
    // removes the component before it and is dropped if none is left: in "a/../../b" the first one
    // removes a and the second finds nothing, leaving "b". A single "." is kept.
    const UnaryCase cases[] = {
        {"last", lastPathComponent, "/", "/"},
        {"last", lastPathComponent, "//", ""},
        {"last", lastPathComponent, "", ""},
        {"last", lastPathComponent, "/a/b/", "b"},
        {"last", lastPathComponent, "a/..", ".."},
        {"deletingLast", deletingLastPathComponent, "/", "/"},
        {"deletingLast", deletingLastPathComponent, "//", "/"},
        {"deletingLast", deletingLastPathComponent, "/a/b/", "/a"},
        {"deletingLast", deletingLastPathComponent, "/a", "/"},
        {"deletingLast", deletingLastPathComponent, "a", ""},
        {"deletingLast", deletingLastPathComponent, "a//b", "a"},
        {"deletingLast", deletingLastPathComponent, "", ""},
        {"parent", parentDirectory, "/a/b", "/a"},
        {"deletingFirst", deletingFirstPathComponent, "/", "/"},
        {"deletingFirst", deletingFirstPathComponent, "//", "/"},
        {"deletingFirst", deletingFirstPathComponent, "/a/b", "/b"},
        {"deletingFirst", deletingFirstPathComponent, "a/b/c", "b/c"},
        {"deletingFirst", deletingFirstPathComponent, "/a", "/"},
        {"deletingFirst", deletingFirstPathComponent, "a", ""},
        {"extension", pathExtension, "a.b/c", "b/c"},
        {"extension", pathExtension, ".profile", "profile"},
        {"extension", pathExtension, "a.", ""},
        {"extension", pathExtension, "abc", ""},
        {"deletingExtension", deletingPathExtension, "a.b.c", "a.b"},
        {"deletingExtension", deletingPathExtension, ".profile", ""},
        {"deletingExtension", deletingPathExtension, "dir.d/file", "dir"},
        {"deletingExtension", deletingPathExtension, "a//b.c", "a/b"},
        {"deletingExtension", deletingPathExtension, "x", "x"},
        {"deletingExtension", deletingPathExtension, "..", "."},
        {"deletingExtension", deletingPathExtension, ".", "."},
        {"deletingExtension", deletingPathExtension, "/.x", "/"},
        {"trimming", trimmingComponentSeparator, "//a/b//", "a/b"},
        {"trimming", trimmingComponentSeparator, "/", ""},
        {"collapse", collapseParentReferences, "/a/b/../c", "/a/c"},
        {"collapse", collapseParentReferences, "a/../../b", "b"},
        {"collapse", collapseParentReferences, "../a", "a"},
        {"collapse", collapseParentReferences, "/..", ""},
        {"collapse", collapseParentReferences, "a/./b", "a/./b"},
    };
    // The expected values are compared as text, so a slash too many or too few fails a row.
    for (const UnaryCase& c : cases)
        EXPECT_EQ(c.operation(c.input), c.expected) << c.name << " of '" << c.input.toStdString() << "'";
}

TEST(StringPath, BinaryOperationsFollowTheirRules)
{
    // Appending makes sure of a slash at the join but keeps further ones, so "a" and "//b" give
    // "a//b"; an empty base returns the argument unchanged. For "relative", "/a/x" seen from
    // "/a/b/c" shares "/a", climbs two levels and descends to x. A trailing slash on the base
    // counts as one more level, hence ".." for "/a/b" from "/a/b/". Removing a prefix is textual
    // and may cut inside a component, as "/a/bc" without "/a/b" leaves "c".
    const BinaryCase cases[] = {
        {"appending", appendingPathComponent, "a/", "b", "a/b"},
        {"appending", appendingPathComponent, "/a", "b", "/a/b"},
        {"appending", appendingPathComponent, "/", "x", "/x"},
        {"appending", appendingPathComponent, "a", "", "a/"},
        {"appending", appendingPathComponent, "a", "/b/", "a/b/"},
        {"appending", appendingPathComponent, "a", "//b", "a//b"},
        {"appending", appendingPathComponent, "", "/x", "/x"},
        {"appending", appendingPathComponent, "", "//x//", "//x//"},
        {"relative", relative, "/a/b/c", "/a", "b/c"},
        {"relative", relative, "/a/x", "/a/b/c", "../../x"},
        {"relative", relative, "/a/b/", "/a/b", ""},
        {"relative", relative, "/a/b", "/a/b/", ".."},
        {"relative", relative, "a", "", "../a"},
        {"relative", relative, "", "", ""},
        {"deletingPrefix", deletingPrefix, "/a/bc", "/a/b", "c"},
        {"deletingPrefix", deletingPrefix, "/a/bc", "", "/a/bc"},
        {"deletingPrefix", deletingPrefix, "/a/bc", "/x", "/a/bc"},
        {"deletingPrefix", deletingPrefix, "/a", "/a/b", "/a"},
        {"deletingSuffix", deletingSuffix, "a/b.txt", ".txt", "a/b"},
        {"deletingSuffix", deletingSuffix, "a/b.txt", ".jpg", "a/b.txt"},
        {"addingPrefix", addingPrefix, "/a", "/", "/a"},
        {"addingPrefix", addingPrefix, "a", "/", "/a"},
    };
    for (const BinaryCase& c : cases)
        EXPECT_EQ(c.operation(c.input, c.argument), c.expected)
            << c.name << " of '" << c.input.toStdString() << "' with '" << c.argument.toStdString() << "'";
}

// Trailing slashes go before the dot is added, so the extension lands on the last name. An empty
// extension still adds the dot, and a path with no name to extend gives no result.
TEST(StringPath, AppendingAnExtensionNeedsSomethingBesidesSlashes)
{
    EXPECT_EQ(appendingPathExtension(QStringLiteral("/a/b/"), QStringLiteral("txt")), QStringLiteral("/a/b.txt"));
    EXPECT_EQ(appendingPathExtension(QStringLiteral("a"), QString()), QStringLiteral("a."));
    EXPECT_EQ(appendingPathExtension(QStringLiteral("/"), QStringLiteral("txt")), std::nullopt);
    EXPECT_EQ(appendingPathExtension(QString(), QStringLiteral("txt")), std::nullopt);
}

TEST(StringPath, PrefixesAndSuffixesMatchWholeCanonicallyEqualCharacters)
{
    const QString decomposed = QStringLiteral("Cafe\u0301/x"); // "e" with a combining accent
    const QString precomposed = QStringLiteral("Caf\u00e9");
    // The match covers four characters on both sides but five code units in the path. Cutting by
    // the prefix's own length of four would leave the accent behind.
    EXPECT_EQ(deletingPrefix(decomposed, precomposed), QStringLiteral("/x"));
    // "Cafe" ends in the middle of the accented character, so it is no prefix and the path stays
    // whole.
    EXPECT_EQ(deletingPrefix(decomposed, QStringLiteral("Cafe")), decomposed);
    EXPECT_EQ(deletingSuffix(QStringLiteral("x/Caf\u00e9"), QStringLiteral("Cafe\u0301")), QStringLiteral("x/"));
    // The same rule from the other end: a lone accent is not a whole character of this string and
    // is not removed.
    EXPECT_EQ(deletingSuffix(QStringLiteral("e\u0301"), QStringLiteral("\u0301")), QStringLiteral("e\u0301"));
    // The components are spelled differently but canonically equal, so they count as shared and no
    // ".." appears.
    EXPECT_EQ(relative(QStringLiteral("/Caf\u00e9/a"), QStringLiteral("/Cafe\u0301")), QStringLiteral("a"));
}
