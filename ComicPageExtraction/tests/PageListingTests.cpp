/*
 * Checks which archive entries count as comic pages, in what order they come out, and how their
 * paths are cleaned. The listing tests turn plain path strings into fake archive entries, pass
 * them through detail::orderedPageEntries and compare the resulting entry paths. The last test
 * calls detail::normalisedEntryPath directly.
 */
#include "EntryPath.h"
#include "PageListing.h"
#include "FakeFileInfo.h"

#include <Platform/SystemVersion.h>

#include <gtest/gtest.h>

using namespace ComicPageExtraction;

namespace {

QList<FilePacking::AnyFileInfo> listing(const QStringList& paths) {
    QList<FilePacking::AnyFileInfo> entries;
    for (const QString& path : paths) {
        // The size is read before the append, so the second argument is the path's zero-based
        // position in the list.
        entries << std::make_shared<FakeFileInfo>(path, std::uint64_t(entries.size()));
    }
    return entries;
}

QStringList orderedPaths(const QStringList& paths) {
    QStringList ordered;
    for (const detail::ListedPage& page : detail::orderedPageEntries(listing(paths))) {
        ordered << page.entryPath;
    }
    return ordered;
}

} // namespace

TEST(PageListing, PagesOrderByNumberAndFolderBeforeFileName) {
    struct Case {
        QStringList listed;
        QStringList ordered;
    };
    // The folder decides first: a/02.jpg precedes b/01.jpg although 2 is greater than 1. Numbers
    // compare by value in folder names too, so "Issue #2" precedes "Issue #12".
    const QList<Case> cases{
        {{"page1.jpg", "page10.jpg", "page2.jpg"}, {"page1.jpg", "page2.jpg", "page10.jpg"}},
        {{"Page 10.jpg", "Page 2.jpg", "Page 1.jpg"}, {"Page 1.jpg", "Page 2.jpg", "Page 10.jpg"}},
        {{"b/01.jpg", "a/02.jpg"}, {"a/02.jpg", "b/01.jpg"}},
        {{"Issue #12/p 3.png", "Issue #2/p 10.png", "Issue #2/p 9.png"},
         {"Issue #2/p 9.png", "Issue #2/p 10.png", "Issue #12/p 3.png"}},
        // Keys that differ only in letter case keep the archive's order.
        {{"PAGE.jpg", "page.jpg"}, {"PAGE.jpg", "page.jpg"}},
        {{"page.jpg", "PAGE.jpg"}, {"page.jpg", "PAGE.jpg"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orderedPaths(c.listed), c.ordered);
    }
}

TEST(PageListing, OnlyVisiblePageImagesInsideTheFolderAreKept) {
    const QStringList listed{
        "Comic/", "Comic/01.JPG", "Comic/02.jpeg", "Comic/.hidden.jpg", "__MACOSX/Comic/._01.JPG",
        "Comic/notes.txt", "Comic/ComicInfo.xml", "Comic/03.pbm", "Comic/04.pgm", "Comic/05.ppm",
        "Comic/06.webp", "Comic/07.AVIF", "Comic/08.heic", "Comic/noextension", "../escape.jpg",
        "/etc/absolute.jpg", "C:/drive.jpg", "Comic/../../up.jpg", "Comic/./sub/../09.png", "Comic/10.tif"};
    // Kept paths come out normalised: "Comic/./sub/../09.png" becomes "Comic/09.png", while
    // "Comic/../../up.jpg" climbs above the root and is dropped.
    EXPECT_EQ(orderedPaths(listed),
              QStringList({"Comic/01.JPG", "Comic/02.jpeg", "Comic/03.pbm", "Comic/04.pgm", "Comic/05.ppm",
                           "Comic/06.webp", "Comic/07.AVIF", "Comic/08.heic", "Comic/09.png", "Comic/10.tif"}));
    const auto pages = detail::orderedPageEntries(listing(listed));
    // The folder entry "Comic/" holds position 0, so the first page has 1: the index is the place
    // in the archive, not the rank among pages.
    EXPECT_EQ(pages.first().record.index(), 1u);
    // The key is lower-cased and its number padded with zeros; with such padding, plain text
    // comparison puts 2 before 10.
    EXPECT_EQ(pages.first().record.sortableFileName(), "comic/000000000000001.jpg");
    EXPECT_EQ(pages.last().record.archivePath(), "Comic/10.tif");
}

TEST(PageListing, JpegXLIsAPageFromSystemVersion17) {
    {
        // The inner block ends this override before the next one begins, so the two never overlap.
        const Platform::SystemVersion::Override version({16, 4});
        EXPECT_EQ(orderedPaths({"a.jxl", "b.jpg"}), QStringList({"b.jpg"}));
    }
    const Platform::SystemVersion::Override version({17, 0});
    EXPECT_EQ(orderedPaths({"a.jxl", "b.jpg"}), QStringList({"a.jxl", "b.jpg"}));
}

// A ".." may cancel an earlier folder but not climb past the start: "a/../../b.jpg" goes one level
// down, then two up, and gives no path. "a/.." leaves nothing, so it is refused like an empty
// path.
TEST(EntryPath, PathsAreNormalisedAndNeverLeaveTheFolder) {
    const QList<std::pair<QString, std::optional<QString>>> cases{
        {"a/b.jpg", "a/b.jpg"},
        {"./a//b.jpg", "a/b.jpg"},
        {"a/../b.jpg", "b.jpg"},
        {"a/../../b.jpg", std::nullopt},
        {"..", std::nullopt},
        {"/b.jpg", std::nullopt},
        {"c:\\b.jpg", std::nullopt},
        {"", std::nullopt},
        {"a/..", std::nullopt},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(detail::normalisedEntryPath(path), expected) << path.toStdString();
    }
}
