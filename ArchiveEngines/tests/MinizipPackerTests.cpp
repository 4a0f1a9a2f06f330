/*
 * Packs small files from a temporary folder with MinizipPacker and looks at the archive it leaves.
 * Names and dates are read back through minizip's C interface, so those checks do not depend on
 * the project's own unpacker, which serves just to compare one entry's contents. Failure is
 * covered by a target that cannot be created and by a write cut short through a file size limit.
 */
#include "support/EngineTesting.h"
#include "support/TestArchives.h"

#include <ArchiveEngines/MinizipPacker.h>
#include <ArchiveEngines/MinizipUnpacker.h>

#include <minizip/unzip.h>

#include <QTemporaryDir>

#include <csignal>

#include <sys/resource.h>

#include <gtest/gtest.h>

using namespace FilePacking;
using namespace FilePacking::Testing;
using CoreFileSystem::Path;

namespace {

struct StoredEntry {
    QString name;
    tm_unz date;
};

/// The entries of an archive as minizip reads them back.
QList<StoredEntry> storedEntries(const QString& archive)
{
    QList<StoredEntry> entries;
    unzFile zip = unzOpen(archive.toUtf8().constData());
    // An archive minizip cannot open gives an empty list, just like one without entries, so tests
    // have to expect at least one entry for the result to mean something.
    if (!zip)
        return entries;
    // Any status but UNZ_OK ends the loop, so a read error looks like the normal end of the list.
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        // The zeroed buffer is offered to minizip one byte short, which keeps the name terminated
        // even when it fills the space; longer names are cut at 511 bytes.
        char name[512] = {};
        unz_file_info info {};
        unzGetCurrentFileInfo(zip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0);
        entries.append({QString::fromUtf8(name), info.tmu_date});
    }
    unzClose(zip);
    return entries;
}

class MinizipPackerTest : public ::testing::Test {
protected:
    QString write(const QString& relative, const QByteArray& bytes)
    {
        const QString path = m_folder.filePath(relative);
        // QFile does not create missing parent folders, so they are made first. The file is closed
        // by its destructor on return, before a test can pack it.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }
    /// A file reached through the test folder's scope, so its relative path is `relative`.
    Path scoped(const QString& relative) const { return Path::fromRelativePath(relative, m_folder.path()); }

    QTemporaryDir m_folder;
};

TEST_F(MinizipPackerTest, PacksVisibleRegularFilesUnderTheirRelativePaths)
{
    write("Comics/001.jpg", "first page");
    write("Comics/.hidden.jpg", "secret");
    write("002.jpg", "second page");
    const QString archive = m_folder.filePath("out.cbz");

    MinizipPacker packer;
    // The hidden file and the folder are expected to be left out without an error, while the
    // others keep the order of this list.
    wait(packer.pack({scoped("Comics/001.jpg"), scoped("Comics/.hidden.jpg"), scoped("Comics"), scoped("002.jpg")},
                     filePath(archive)));

    QStringList names;
    for (const StoredEntry& entry : storedEntries(archive))
        names.append(entry.name);
    EXPECT_EQ(names, QStringList({"Comics/001.jpg", "002.jpg"}));
    auto reader = std::make_shared<MinizipUnpacker>(filePath(archive));
    EXPECT_EQ(wait(reader->unpack(wait(reader->contentInfo())[0])), QByteArray("first page"));
}

TEST_F(MinizipPackerTest, DatesEntriesByModificationTimeInTheLocalCalendar)
{
    const QString page = write("001.jpg", "page");
    QFile file(page);
    // QFile can set a time only while the file is open.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), QFileDevice::FileModificationTime));
    file.close();
    const QString archive = m_folder.filePath("out.zip");
    MinizipPacker::packSynchronously({scoped("001.jpg")}, filePath(archive));

    const auto entries = storedEntries(archive);
    ASSERT_EQ(entries.size(), 1);
    const tm_unz& date = entries[0].date;
    EXPECT_EQ(date.tm_year, 2024u);
    // tm_mon counts from 0, so March is 2, while tm_year holds the full year.
    EXPECT_EQ(date.tm_mon, 2u);
    EXPECT_EQ(date.tm_mday, 5u);
    EXPECT_EQ(date.tm_hour, 14u);
    EXPECT_EQ(date.tm_min, 7u);
    EXPECT_EQ(date.tm_sec, 8u); // MS-DOS times count two-second steps
}

TEST_F(MinizipPackerTest, ReplacesAnExistingArchiveAndWritesEmptyOnes)
{
    // Starts as text that is no zip, so the test shows replacement rather than adding to an
    // archive.
    const QString archive = write("out.zip", "an older archive, not even a zip");
    write("001.jpg", "page");
    MinizipPacker::packSynchronously({scoped("001.jpg")}, filePath(archive));
    EXPECT_EQ(storedEntries(archive).size(), 1);

    // Without entries the archive is its end-of-central-directory record alone (minizip's
    // reader declines such archives, other readers list nothing).
    MinizipPacker::packSynchronously({}, filePath(archive));
    // The record has 22 bytes: a 4-byte signature and 18 zero bytes for disk numbers, entry
    // counts, directory size and offset, and comment length. The exact comparison also shows that
    // nothing of the one-entry archive before it remains.
    EXPECT_EQ(contentsOf(archive), QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
}

TEST_F(MinizipPackerTest, AnArchiveThatCannotBeCreatedIsAnError)
{
    write("001.jpg", "page");
    const auto error = errorOf(MinizipPacker().pack({scoped("001.jpg")},
                                                    filePath(m_folder.filePath("no/such/folder/out.zip"))));
    // The packer has a ZipError type of its own, with its own domain, apart from the one the
    // unpackers report.
    const auto* zip = as<Minizipper::ZipError>(error);
    ASSERT_TRUE(zip);
    EXPECT_EQ(zip->toNSError().domain(), QStringLiteral("FilePacking.Minizipper.ZipError"));
    EXPECT_EQ(zip->toNSError().code(), 0);
}

/// Files written by this process stop growing at `bytes` for its life (writes beyond fail
/// with EFBIG instead of raising SIGXFSZ).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // Comes before the limit is lowered, because SIGXFSZ ends the process by default.
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limited = m_previous;
        // Only the soft limit changes. Lowering the hard one could not be undone by an
        // unprivileged process.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        // Undone in reverse order, so the signal stays ignored until the limit is lifted.
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }

private:
    rlimit m_previous {};
    void (*m_previousHandler)(int) = nullptr;
};

TEST_F(MinizipPackerTest, AWriteErrorEndsThePackingAndLeavesNoArchive)
{
    // 3 << 20 is 3 MiB against the 1 MiB limit below; the test relies on the packed page still
    // being larger than that limit.
    write("001.jpg", pageBytes(1, 3 << 20));
    write("002.jpg", "second page");
    const QString archive = m_folder.filePath("out.zip");

    std::exception_ptr error;
    {
        // The limit holds for the whole process, so it applies whichever thread writes. The inner
        // scope lifts it before the checks and later tests run.
        FileSizeLimit limit(1 << 20);
        error = errorOf(MinizipPacker().pack({scoped("001.jpg"), scoped("002.jpg")}, filePath(archive)));
    }
    EXPECT_TRUE(as<Minizipper::ZipError>(error));
    EXPECT_FALSE(QFileInfo::exists(archive));
}

} // namespace
