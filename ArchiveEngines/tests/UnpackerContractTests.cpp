// Every engine goes through the same checks: listing, single and whole extraction, names
// that lead out of the destination, damaged data, other files, repeated names.
#include "support/EngineTesting.h"
#include "support/TestArchives.h"

#include <ArchiveEngines/LZMAUnpacker.h>
#include <ArchiveEngines/MinizipUnpacker.h>
#include <ArchiveEngines/RarUnpacker.h>
#include <ArchiveEngines/ZipArchiveUnpacker.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace FilePacking;
using namespace FilePacking::Testing;

namespace {

// Each of these structs ties an engine to a writer for its format, so that one test body can run
// over them all. The zip writers get false for deflate and the 7z writer gets "copy": pages are
// stored uncompressed, and the damage test can find their bytes in the file.
struct MinizipEngine {
    using Engine = MinizipUnpacker;
    static void write(const QString& path, const QList<TestEntry>& entries) { writeZip(path, entries, false); }
};
// Uses the same writer as the minizip struct, so two engines have to agree on identical zip files.
struct ZipArchiveEngine {
    using Engine = ZipArchiveUnpacker;
    static void write(const QString& path, const QList<TestEntry>& entries) { writeZip(path, entries, false); }
};
struct RarEngine {
    using Engine = RarUnpacker;
    static void write(const QString& path, const QList<TestEntry>& entries) { writeRar4(path, entries); }
};
struct SevenZipEngine {
    using Engine = LZMAUnpacker;
    static void write(const QString& path, const QList<TestEntry>& entries) { write7z(path, entries, "copy"); }
};

// The base class depends on the template parameter, which is why the tests reach the members below
// through this->.
template <class Traits>
class UnpackerContract : public ::testing::Test {
protected:
    using Engine = typename Traits::Engine;

    std::shared_ptr<Engine> engineFor(const QList<TestEntry>& entries)
    {
        // The name has no extension, so an engine cannot tell the format from it. The damage test
        // opens the file by this same name, so the two must change together.
        const QString path = m_folder.filePath(QStringLiteral("archive"));
        Traits::write(path, entries);
        return std::make_shared<Engine>(filePath(path));
    }

    /// A fresh destination folder inside the test folder.
    QString destination(const QString& name = QStringLiteral("out"))
    {
        // mkpath() also makes the parents, so a name such as "deep/out" works.
        QDir(m_folder.path()).mkpath(name);
        return m_folder.filePath(name);
    }

    QTemporaryDir m_folder;
};

using Engines = ::testing::Types<MinizipEngine, ZipArchiveEngine, RarEngine, SevenZipEngine>;
// Runs each TYPED_TEST below once per listed engine. A new engine needs a traits struct and a
// place in the list to be held to the same checks.
TYPED_TEST_SUITE(UnpackerContract, Engines);

// Holds one folder and two files, which is where the counts of 3 in the tests below come from. The
// folder comes before the file inside it.
const QList<TestEntry> book = {
    {QStringLiteral("Chapter 1/"), {}},
    {QStringLiteral("Chapter 1/001.jpg"), pageBytes(1)},
    {QStringLiteral("002.jpg"), pageBytes(2)},
};

QString withoutTrailingSlash(QString name)
{
    // The slash that marks a folder may or may not be part of the path an engine reports, so names
    // are compared without it.
    if (name.endsWith(QLatin1Char('/')))
        name.chop(1);
    return name;
}

TYPED_TEST(UnpackerContract, ListsEveryEntryFoldersIncludedWithTheirPositions)
{
    auto engine = this->engineFor(book);
    ASSERT_TRUE(wait(engine->isValidFormat()));
    const auto entries = wait(engine->contentInfo());
    ASSERT_EQ(entries.size(), 3);
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        names.append(withoutTrailingSlash(entries[i].archivePath()));
        // The index must equal the position in the list, whichever entry stands there.
        EXPECT_EQ(entries[i].index(), std::uint64_t(i));
    }
    // Sorted, because the test does not fix the order in which an engine lists the entries.
    names.sort();
    EXPECT_EQ(names, QStringList({"002.jpg", "Chapter 1", "Chapter 1/001.jpg"}));
    // A folder's file name is expected without a slash, even where its archive path has one.
    EXPECT_EQ(entryNamed(entries, "Chapter 1").fileName(), QStringLiteral("Chapter 1"));
    EXPECT_EQ(entryNamed(entries, "Chapter 1/001.jpg").fileName(), QStringLiteral("001.jpg"));
}

TYPED_TEST(UnpackerContract, ExtractsOneEntryToAFolderAndIntoMemory)
{
    auto engine = this->engineFor(book);
    const auto entries = wait(engine->contentInfo());
    const QString out = this->destination();
    // The parent folder is made beforehand, so this test does not depend on a single extraction
    // creating it. The whole extraction in the next test starts without it.
    QDir(out).mkpath(QStringLiteral("Chapter 1"));

    const auto written = wait(engine->unpack(entryNamed(entries, "Chapter 1/001.jpg"), folderPath(out)));
    EXPECT_EQ(written.absolutePath(), out + QStringLiteral("/Chapter 1/001.jpg"));
    EXPECT_EQ(contentsOf(written.absolutePath()), pageBytes(1));
    EXPECT_EQ(wait(engine->unpack(entryNamed(entries, "002.jpg"))), pageBytes(2));
}

TYPED_TEST(UnpackerContract, ExtractsEveryEntry)
{
    auto engine = this->engineFor(book);
    const QString out = this->destination();
    const auto summary = wait(engine->unpack(folderPath(out)));
    // The folder entry counts along with the two files.
    EXPECT_EQ(summary.unpackedFiles.size(), 3);
    EXPECT_LE(summary.startDate, summary.finishDate);
    EXPECT_EQ(contentsOf(out + QStringLiteral("/Chapter 1/001.jpg")), pageBytes(1));
    EXPECT_EQ(contentsOf(out + QStringLiteral("/002.jpg")), pageBytes(2));
}

TYPED_TEST(UnpackerContract, NeverWritesOutsideTheDestination)
{
    auto engine = this->engineFor({
        {QStringLiteral("../evil.jpg"), pageBytes(3)},
        {QStringLiteral("a/../../evil2.jpg"), pageBytes(4)},
        {QStringLiteral("/abs.jpg"), pageBytes(5)},
    });
    // Lies two levels down on purpose: "../evil.jpg" and "a/../../evil2.jpg" would both land in
    // "deep", still inside the test folder, where the tree check at the end would find them.
    const QString out = this->destination(QStringLiteral("deep/out"));
    const auto entries = wait(engine->contentInfo());
    ASSERT_EQ(entries.size(), 3);

    EXPECT_TRUE(errorOf(engine->unpack(entryNamed(entries, "../evil.jpg"), folderPath(out))));
    EXPECT_TRUE(errorOf(engine->unpack(entryNamed(entries, "a/../../evil2.jpg"), folderPath(out))));
    // A leading "/" is joined like any separator: the entry lands inside.
    EXPECT_EQ(wait(engine->unpack(entryNamed(entries, "/abs.jpg"), folderPath(out))).absolutePath(),
              out + QStringLiteral("/abs.jpg"));
    (void)errorOf(engine->unpack(folderPath(out)));

    // The result of the whole extraction is dropped above, since an engine may stop at the first
    // bad name or go on. What counts is that "deep" holds nothing but the destination and abs.jpg.
    EXPECT_EQ(treeOf(this->m_folder.filePath(QStringLiteral("deep"))),
              QStringList({QStringLiteral("out"), QStringLiteral("out/abs.jpg")}));
}

TYPED_TEST(UnpackerContract, NeverWritesThroughASymbolicLinkInTheDestination)
{
    auto engine = this->engineFor({{QStringLiteral("link/page.jpg"), pageBytes(6)}});
    const QString out = this->destination();
    const QString elsewhere = this->destination(QStringLiteral("elsewhere"));
    // The stored name "link/page.jpg" has no ".." and looks harmless as text. Only the link on
    // disk would lead it out, so an engine has to look at the destination itself and not just at
    // the name.
    ASSERT_TRUE(QFile::link(elsewhere, out + QStringLiteral("/link")));
    const auto entries = wait(engine->contentInfo());

    EXPECT_TRUE(errorOf(engine->unpack(entries[0], folderPath(out))));
    (void)errorOf(engine->unpack(folderPath(out)));
    // Looks behind the link, where page.jpg would have landed if either extraction had followed
    // it.
    EXPECT_TRUE(treeOf(elsewhere).isEmpty());
}

TYPED_TEST(UnpackerContract, ReportsADamagedEntryAndLeavesNoPartialFile)
{
    const QByteArray page = pageBytes(7, 5000);
    auto engine = this->engineFor({{QStringLiteral("001.jpg"), pageBytes(8)}, {QStringLiteral("002.jpg"), page}});
    // Changes 16 bytes from offset 2000 of the second page, well inside its data, so the headers
    // and 001.jpg stay intact and the archive still lists two entries.
    damageFirst(this->m_folder.filePath(QStringLiteral("archive")), page.mid(2000, 16));
    const QString out = this->destination();
    const auto entries = wait(engine->contentInfo());
    ASSERT_EQ(entries.size(), 2);

    const auto damaged = entryNamed(entries, "002.jpg");
    EXPECT_TRUE(errorOf(engine->unpack(damaged, folderPath(out))));
    // Reading into memory has to notice the damage as well, not just writing to a folder.
    EXPECT_TRUE(errorOf(engine->unpack(damaged)));
    // Only the damaged entry was asked for, so not even 001.jpg may be here.
    EXPECT_TRUE(treeOf(out).isEmpty());
}

TYPED_TEST(UnpackerContract, AnswersFalseForFilesOfAnotherKind)
{
    const QString text = this->m_folder.filePath(QStringLiteral("notes.txt"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an archive at all, just some words\n");
    file.close();
    using Engine = typename TypeParam::Engine;
    EXPECT_FALSE(wait(std::make_shared<Engine>(filePath(text))->isValidFormat()));
    // A missing file is answered with false too, not with an error.
    EXPECT_FALSE(wait(std::make_shared<Engine>(filePath(this->m_folder.filePath(QStringLiteral("missing"))))->isValidFormat()));
    // Unlike the format check, listing has no way to say no, so it has to throw.
    EXPECT_TRUE(errorOf(std::make_shared<Engine>(filePath(text))->contentInfo()));
}

TYPED_TEST(UnpackerContract, GivesTheEntryAskedForWhenTwoShareAName)
{
    // Not one after the other: the RAR reader takes a header repeating the name just before
    // it for the next part of a split entry.
    auto engine = this->engineFor({{QStringLiteral("p.jpg"), pageBytes(9)},
                                   {QStringLiteral("q.jpg"), pageBytes(11)},
                                   {QStringLiteral("p.jpg"), pageBytes(10)}});
    const auto entries = wait(engine->contentInfo());
    ASSERT_EQ(entries.size(), 3);
    // Makes sure that the name cannot tell the two entries apart, which leaves the index.
    ASSERT_EQ(entries[2].archivePath(), entries[0].archivePath());
    // The later entry is asked for first: an engine that searched by name would stop at the first
    // p.jpg and return pageBytes(9). Asking for entry 0 next also makes the reader go back.
    EXPECT_EQ(wait(engine->unpack(entries[2])), pageBytes(10));
    EXPECT_EQ(wait(engine->unpack(entries[0])), pageBytes(9));
}

TYPED_TEST(UnpackerContract, ACancelledCallerStillGetsWhatTheLibraryDid)
{
    auto engine = this->engineFor(book);
    const QString out = this->destination();
    // Cancellation reaches the engine's task, but library work is never interrupted: the
    // caller gets its outcome.
    auto caller = Platform::Task<int>::detached([engine, out]() -> Platform::Async<int> {
        auto operation = engine->unpack(folderPath(out));
        const UnpackContentSummary summary = co_await std::move(operation);
        co_return int(summary.unpackedFiles.size());
    });
    // May come before the extraction starts, while it runs or after it ends; the checks below hold
    // for each of these.
    caller.cancel();
    // The caller gets its value, the 3 entries of `book`, and not a cancellation error.
    EXPECT_EQ(Platform::blockingWait(caller), 3);
    EXPECT_EQ(contentsOf(out + QStringLiteral("/002.jpg")), pageBytes(2));
}

} // namespace
