/*
 * Checks how a stored entry name becomes a path below the destination folder. Two table tests
 * cover the pure string side, normalising names and judging link targets. The last one works on
 * real temporary folders, where a link already on disk must stop both the check and the creation
 * of folders.
 */
#include "Common/EntryTarget.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using FilePacking::detail::EntryTarget;

namespace {

TEST(EntryTarget, NamesStayBelowTheFolderOrAreRefused)
{
    const struct {
        const char* stored;
        std::optional<QString> relative;
    } cases[] = {
        {"001.jpg", QStringLiteral("001.jpg")},
        {"Chapter 1/001.jpg", QStringLiteral("Chapter 1/001.jpg")},
        {"/x.jpg", QStringLiteral("x.jpg")},
        {"//a//./b.jpg", QStringLiteral("a/b.jpg")},
        {"a/../x.jpg", QStringLiteral("x.jpg")},
        {"a\\b.jpg", QStringLiteral("a\\b.jpg")},
        {"Covers/", QStringLiteral("Covers")},
        {"../x.jpg", std::nullopt},
        {"a/../../x.jpg", std::nullopt},
        {"..", std::nullopt},
    };
    // An expected nullopt means refusal, so one comparison covers both outcomes: "a/../x.jpg"
    // folds to "x.jpg", while "a/../../x.jpg" climbs one level above the folder and yields
    // nothing.
    for (const auto& c : cases)
        EXPECT_EQ(EntryTarget::normalised(QString::fromUtf8(c.stored)), c.relative) << c.stored;
}

TEST(EntryTarget, LinksAreJudgedFromTheirOwnFolder)
{
    // Targets count from the folder holding the link: from "bin", "../samples/tool.py" ends at
    // "samples/tool.py", but "../../elsewhere" climbs past the top.
    const struct {
        const char* link;
        const char* target;
        bool leaves;
    } cases[] = {
        {"bin/tool", "../samples/tool.py", false},
        {"bin/tool", "../../elsewhere", true},
        {"tool", "/etc/passwd", true},
        {"a/b/c", "../../d", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EntryTarget::linkLeavesFolder(c.link, c.target), c.leaves) << c.link << " -> " << c.target;
}

TEST(EntryTarget, NeverPassesThroughALinkOnDisk)
{
    QTemporaryDir folder;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder.filePath("link")));
    EXPECT_FALSE(EntryTarget::hasNoLinks(folder.path(), "link/page.jpg"));
    // The last component counts too, not just the folders before it.
    EXPECT_FALSE(EntryTarget::hasNoLinks(folder.path(), "link"));
    EXPECT_FALSE(EntryTarget::createFolders(folder.path(), "link/inner"));
    EXPECT_TRUE(EntryTarget::createFolders(folder.path(), "real/inner"));
    EXPECT_TRUE(EntryTarget::hasNoLinks(folder.path(), "real/inner/page.jpg"));
    // Shows that the refused createFolders() call made no "inner" behind the link.
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

} // namespace
