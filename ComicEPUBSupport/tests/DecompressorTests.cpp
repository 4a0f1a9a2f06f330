/*
 * Tests the ZIP and the folder decompressor against archives and folders written into temporary
 * directories. Small helpers block on the asynchronous factories and reads and turn an expected
 * exception into a value that can be compared. The cases cover path matching, reads after the
 * archive has changed on disk, extraction, refused input, links that lead out of the folder and
 * the bridging of errors.
 */
#include "TestArchives.h"
#include "TestEPUB.h"

#include <ComicEPUBSupport/ePUBFileDecompressor.h>
#include <ComicEPUBSupport/ePUBFolderWrapper.h>

#include <ArchiveEngines/ZipArchiveUnpacker.h>

#include <Platform/Concurrency/BlockingWait.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace ComicEPUBSupport;
using CoreFileSystem::Path;
using FilePacking::Testing::TestEntry;

namespace {

// An error thrown in make comes out of blockingWait as a C++ exception, which is what
// creationFailure relies on.
std::shared_ptr<ePUBFileDecompressor> openFile(const QString& path) {
    return Platform::blockingWait(ePUBFileDecompressor::make(Path::fromFileURL(QUrl::fromLocalFile(path))));
}

std::shared_ptr<ePUBFolderWrapper> openFolder(const QString& path) {
    return Platform::blockingWait(ePUBFolderWrapper::make(Path::fromFileURL(QUrl::fromLocalFile(path)),
                                                          CoreFileSystem::SecureFileManager::default_()));
}

// Returns the case of the DecompressorError that make throws; another exception type is not caught
// here. If nothing is thrown, a failure is recorded and archivedFileNotFound returned, which also
// differs from the invalidFormat the callers expect.
template <class Make>
DecompressorError::Case creationFailure(Make make) {
    try {
        make();
    } catch (const DecompressorError& error) {
        return error.errorCase();
    }
    ADD_FAILURE() << "no decompressor error";
    return DecompressorError::Case::archivedFileNotFound;
}

// Hands back the path carried by the error, so that the caller can check it is the one asked for.
// A read that succeeds is recorded as a failure here.
QString readMissing(zEREZed::ePUBDecompressor& decompressor, const QString& path) {
    try {
        Platform::blockingWait(decompressor.dataFile(path));
    } catch (const DecompressorError& error) {
        EXPECT_EQ(error.errorCase(), DecompressorError::Case::archivedFileNotFound);
        return error.path();
    }
    ADD_FAILURE() << "read " << qPrintable(path);
    return {};
}

// The same visible name in two spellings: here an e followed by a combining accent, below one code
// point for both. QString's == tells them apart, isSameBookPath does not.
const QString decomposed = QStringLiteral("OEBPS/cafe\u0301.xhtml");
const QString composed = QStringLiteral("OEBPS/caf\u00e9.xhtml");

} // namespace

TEST(ePUBFileDecompressor, ListsAndReadsEntriesByTheirExactPath) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("book.anything"));
    FilePacking::Testing::writeZip(path, {{QStringLiteral("mimetype"), "application/epub+zip"},
                                          {QStringLiteral("OEBPS/page1.xhtml"), "first"},
                                          {decomposed, "accented"},
                                          {QStringLiteral("OEBPS/page1.xhtml"), "second"}});
    const auto book = openFile(path);

    EXPECT_EQ(book->filePath(), path);
    // The listing keeps the order of the archive and does not merge repeated names: four entries
    // written, four paths listed.
    EXPECT_EQ(book->content(), (QStringList{QStringLiteral("mimetype"), QStringLiteral("OEBPS/page1.xhtml"),
                                            decomposed, QStringLiteral("OEBPS/page1.xhtml")}));
    // The ZIP-package engine takes an ordinary ZIP: minizip is never reached.
    EXPECT_TRUE(std::dynamic_pointer_cast<FilePacking::ZipArchiveUnpacker>(book->zipUnpacker()));
    // Repeated names give the first; canonically equal forms are the same path.
    EXPECT_EQ(Platform::blockingWait(book->dataFile(QStringLiteral("OEBPS/page1.xhtml"))), QByteArray("first"));
    EXPECT_EQ(Platform::blockingWait(book->dataFile(composed)), QByteArray("accented"));
    // Only the Unicode form is levelled out. Another case, a leading slash or a leading "./" makes
    // a different path, and the error carries the path just as it was asked for.
    for (const QString& other : {QStringLiteral("oebps/page1.xhtml"), QStringLiteral("/OEBPS/page1.xhtml"),
                                 QStringLiteral("./OEBPS/page1.xhtml"), QStringLiteral("OEBPS/missing.xhtml")}) {
        EXPECT_EQ(readMissing(*book, other), other);
    }
}

TEST(ePUBFileDecompressor, ReadsTheArchiveAsItIsNowWhenTheFileChangedAfterCreation) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("book.epub"));
    const QString replacement = folder.filePath(QStringLiteral("replacement.epub"));
    FilePacking::Testing::writeZip(path, {{QStringLiteral("mimetype"), "application/epub+zip"},
                                          {QStringLiteral("OEBPS/a.xhtml"), "old"}});
    // Opened while the archive holds only mimetype and a.xhtml; the stored listing keeps exactly
    // these two for the rest of the test.
    const auto book = openFile(path);
    EXPECT_EQ(Platform::blockingWait(book->dataFile(QStringLiteral("OEBPS/a.xhtml"))), QByteArray("old"));

    // Rewritten in place, then replaced by another file: each read finds what is there now.
    FilePacking::Testing::writeZip(path, {{QStringLiteral("mimetype"), "application/epub+zip"},
                                          {QStringLiteral("OEBPS/b.xhtml"), "added"},
                                          {QStringLiteral("OEBPS/a.xhtml"), "rewritten"}});
    // The listing made at creation has no b.xhtml, so only a fresh one can find it. In the
    // rewritten archive a.xhtml has also moved from the second to the third entry.
    EXPECT_EQ(Platform::blockingWait(book->dataFile(QStringLiteral("OEBPS/b.xhtml"))), QByteArray("added"));
    EXPECT_EQ(Platform::blockingWait(book->dataFile(QStringLiteral("OEBPS/a.xhtml"))), QByteArray("rewritten"));
    FilePacking::Testing::writeZip(replacement, {{QStringLiteral("mimetype"), "application/epub+zip"},
                                                 {QStringLiteral("OEBPS/c.xhtml"), "replaced"}});
    // QFile::rename does not overwrite an existing file, so the old archive has to go first.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(replacement, path));
    EXPECT_EQ(Platform::blockingWait(book->dataFile(QStringLiteral("OEBPS/c.xhtml"))), QByteArray("replaced"));
    // The stored listing still names a.xhtml, but the new archive lacks it; the error shows that
    // the old listing is no longer consulted for reads.
    EXPECT_EQ(readMissing(*book, QStringLiteral("OEBPS/a.xhtml")), QStringLiteral("OEBPS/a.xhtml"));
    // What was listed at creation stays the book's content.
    EXPECT_EQ(book->content(), (QStringList{QStringLiteral("mimetype"), QStringLiteral("OEBPS/a.xhtml")}));
}

TEST(ePUBFileDecompressor, ExtractsTheWholeBookIntoTheFolder) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("book.epub"));
    FilePacking::Testing::writeZip(path, {{QStringLiteral("META-INF/container.xml"), "c"},
                                          {QStringLiteral("OEBPS/a.xhtml"), "a"}});
    const QString destination = folder.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(destination));
    // The book is a temporary here. It lives until the end of the full expression, and so until
    // blockingWait has returned.
    Platform::blockingWait(openFile(path)->extractEPUB(destination));
    QFile page(destination + QStringLiteral("/OEBPS/a.xhtml"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_EQ(page.readAll(), QByteArray("a"));
}

TEST(ePUBFileDecompressor, RefusesWhatNoZIPEngineOpens) {
    QTemporaryDir folder;
    // The same entries go into each archive below, and the files all end in .epub, so neither the
    // name nor the entries explain a refusal, only the format.
    const QList<TestEntry> entries = {{QStringLiteral("OEBPS/a.xhtml"), "a"}};
    FilePacking::Testing::writeRar4(folder.filePath(QStringLiteral("rar.epub")), entries);
    FilePacking::Testing::write7z(folder.filePath(QStringLiteral("7z.epub")), entries);
    QFile text(folder.filePath(QStringLiteral("text.epub")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not an archive at all");
    text.close();
    // A ZIP cut in half has lost its central directory.
    FilePacking::Testing::writeZip(folder.filePath(QStringLiteral("cut.epub")), entries, false);
    QFile cut(folder.filePath(QStringLiteral("cut.epub")));
    ASSERT_TRUE(cut.resize(cut.size() / 2));

    // missing.epub is never written. It gives invalidFormat like the others, because accepts
    // treats a format check that throws the same as one that answers false.
    for (const char* name : {"rar.epub", "7z.epub", "text.epub", "cut.epub", "missing.epub"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(creationFailure([&] { openFile(folder.filePath(QString::fromLatin1(name))); }),
                  DecompressorError::Case::invalidFormat);
    }
}

TEST(ePUBFolderWrapper, ListsFilesAndFoldersAndReadsFilesOfTheBook) {
    QTemporaryDir folder;
    const QString book = folder.filePath(QStringLiteral("book"));
    Testing::TestBook files;
    // Added to the files that a default TestBook brings along; the listing expected below shows
    // them: container.xml, book.opf and mimetype.
    files.files.insert(QStringLiteral("OEBPS/a.xhtml"), "a");
    Testing::writeBookFolder(book, files);
    const auto wrapper = openFolder(book);

    EXPECT_EQ(wrapper->filePath(), book);
    // Sorted because the wrapper takes its paths from a hash. The folders META-INF and OEBPS are
    // items of their own in the expected list.
    QStringList content = wrapper->content();
    content.sort();
    EXPECT_EQ(content, (QStringList{QStringLiteral("META-INF"), QStringLiteral("META-INF/container.xml"),
                                    QStringLiteral("OEBPS"), QStringLiteral("OEBPS/a.xhtml"),
                                    QStringLiteral("OEBPS/book.opf"), QStringLiteral("mimetype")}));
    EXPECT_EQ(Platform::blockingWait(wrapper->dataFile(QStringLiteral("OEBPS/a.xhtml"))), QByteArray("a"));
    EXPECT_EQ(readMissing(*wrapper, QStringLiteral("OEBPS/b.xhtml")), QStringLiteral("OEBPS/b.xhtml"));

    const QString destination = folder.filePath(QStringLiteral("copy"));
    ASSERT_TRUE(QDir().mkpath(destination));
    Platform::blockingWait(wrapper->extractEPUB(destination));
    EXPECT_TRUE(QFile::exists(destination + QStringLiteral("/OEBPS/a.xhtml")));
}

TEST(ePUBFolderWrapper, NeverReadsThroughALinkThatLeadsOutOfTheBook) {
    QTemporaryDir folder;
    const QString book = folder.filePath(QStringLiteral("book"));
    Testing::writeBookFolder(book, Testing::TestBook());
    // The target lies beside the book folder in the same temporary directory, so its real path
    // does not begin with that of the book.
    QFile secret(folder.filePath(QStringLiteral("secret.txt")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("outside");
    secret.close();
    // The link must exist before the book is opened, since the wrapper lists the folder only once.
    ASSERT_TRUE(QFile::link(secret.fileName(), book + QStringLiteral("/OEBPS/cover.jpg")));
    const auto wrapper = openFolder(book);

    // Without this check the test could pass for the wrong reason: an unlisted link would already
    // fail in itemAt, and staysInside would not be reached.
    ASSERT_TRUE(wrapper->content().contains(QStringLiteral("OEBPS/cover.jpg")));
    EXPECT_EQ(readMissing(*wrapper, QStringLiteral("OEBPS/cover.jpg")), QStringLiteral("OEBPS/cover.jpg"));
}

TEST(ePUBFolderWrapper, RefusesAnythingButAFolder) {
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("book.epub")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // An existing plain file and a path with nothing behind it are both no local directory, so
    // make refuses them before it lists anything.
    for (const QString& path : {file.fileName(), folder.filePath(QStringLiteral("missing"))}) {
        EXPECT_EQ(creationFailure([&] { openFolder(path); }), DecompressorError::Case::invalidFormat);
    }
}

// The domain names the owning class and the code the case, so the same case from the two
// decompressors can be told apart. The codes checked here are 0 for archivedFileNotFound and 2 for
// unableToCalculateContent.
TEST(DecompressorError, BridgesWithItsOwnerAndCaseCode) {
    const auto error = ePUBFolderWrapper::Error::archivedFileNotFound(QStringLiteral("a/b"));
    EXPECT_EQ(error.toNSError().domain(), QStringLiteral("ComicEPUBSupport.ePUBFolderWrapper.Error"));
    EXPECT_EQ(error.toNSError().code(), 0);
    EXPECT_EQ(ePUBFileDecompressor::Error::unableToCalculateContent().toNSError().domain(),
              QStringLiteral("ComicEPUBSupport.ePUBFileDecompressor.Error"));
    EXPECT_EQ(ePUBFileDecompressor::Error::unableToCalculateContent().toNSError().code(), 2);
}
