// The folders a book is extracted into are nobody else's: another local user must not be able
// to put their own pages (and scripts) in the place of the book a person reads, nor keep them
// from reading by holding the shared folder's name.

#include "ExtractionFolder.h"
#include "TestBooks.h"

#include <zEREZed/EPUBResource.h>
#include <zEREZed/Parser.h>

#include <Platform/Concurrency/BlockingWait.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zEREZed;
using zEREZed::testbooks::BookFiles;

namespace {

const QByteArray plantedPage = "<html><body><p>MALLORY WAS HERE</p></body></html>";

void writeFixture(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray fixtureBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct stat statOf(const QString& path) {
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

// A real folder (no link) of this user's, open to them only.
bool isPrivateToUs(const QString& path) {
    const struct stat info = statOf(path);
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 07777) == 0700;
}

uid_t otherUser() {
    const passwd* nobody = ::getpwnam("nobody");
    return nobody != nullptr ? nobody->pw_uid : 65534;
}

void chownAll(const QString& path, uid_t owner) {
    ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), owner, owner), 0) << qPrintable(path);
    if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink()) {
        for (const QString& entry : QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            chownAll(path + u'/' + entry, owner);
        }
    }
}

} // namespace

// The shared root in the temporary folder is used only when it is a real folder of the user's
// that nobody else can write into; otherwise the user's own "zEREZed-<uid>" beside it, and
// when even that is taken, the user's cache folder. What was planted is left as it was.
TEST(ExtractionFolder, aRootAnotherUserMadeOrCanWriteIntoOrALinkIsNeverUsed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving a folder to another user needs root";
    }
    struct Case {
        const char* name;
        std::function<void(const QString& root, const QString& elsewhere)> plant;
    };
    const auto plantedCopy = [](const QString& folder) {
        writeFixture(folder + QStringLiteral("/0123456789abcdef0123/Story.epub/OEBPS/a.xhtml"), plantedPage);
    };
    const Case cases[] = {
        {"another user's, private",
         [&](const QString& root, const QString&) {
             plantedCopy(root);
             chownAll(root, otherUser());
             ::chmod(QFile::encodeName(root).constData(), 0700);
         }},
        {"another user's, open to all",
         [&](const QString& root, const QString&) {
             plantedCopy(root);
             chownAll(root, otherUser());
             ::chmod(QFile::encodeName(root).constData(), 0777);
         }},
        {"the user's, open to all",
         [&](const QString& root, const QString&) {
             plantedCopy(root);
             ::chmod(QFile::encodeName(root).constData(), 0777);
         }},
        {"a link to a private folder",
         [&](const QString& root, const QString& elsewhere) {
             plantedCopy(elsewhere);
             ::chmod(QFile::encodeName(elsewhere).constData(), 0700);
             ASSERT_TRUE(QFile::link(elsewhere, root));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir temporary;
        QTemporaryDir cache;
        const QStringList candidates = detail::extractionRootCandidates(temporary.path(), cache.path());
        ASSERT_EQ(candidates.size(), 3);
        const QString root = temporary.filePath(QStringLiteral("zEREZed"));
        const QString own = temporary.filePath(QStringLiteral("zEREZed-%1").arg(::geteuid()));
        ASSERT_EQ(candidates, (QStringList{root, own, cache.filePath(QStringLiteral("zEREZed"))}));
        const QString elsewhere = temporary.filePath(QStringLiteral("elsewhere"));
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        c.plant(root, elsewhere);
        const struct stat before = statOf(root);

        EXPECT_EQ(detail::privateExtractionRoot(candidates), own);
        EXPECT_TRUE(isPrivateToUs(own));
        EXPECT_TRUE(QDir(own).isEmpty());
        // The planted folder is left as it was: its owner, its mode, its pages.
        const struct stat after = statOf(root);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(fixtureBytes(root + QStringLiteral("/0123456789abcdef0123/Story.epub/OEBPS/a.xhtml")), plantedPage);

        // Another user holding "zEREZed-<uid>" too: the user's cache folder.
        ASSERT_TRUE(QDir(own).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(own));
        chownAll(own, otherUser());
        EXPECT_EQ(detail::privateExtractionRoot(candidates), cache.filePath(QStringLiteral("zEREZed")));
        EXPECT_TRUE(isPrivateToUs(cache.filePath(QStringLiteral("zEREZed"))));
        chownAll(temporary.path(), ::geteuid()); // so that the fixture can be removed
    }
}

// Inside the user's root, a link in the place of the book's key folder or of the book's own
// folder is taken away, never followed: the book is extracted afresh, and neither its table of
// contents nor its pages are read from what the link pointed to.
TEST(ExtractionFolder, aLinkInThePlaceOfTheBooksFolderIsNeverFollowed) {
    BookFiles files;
    files.manifest = QStringLiteral("<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>"
                                    "<item id=\"a\" href=\"a.xhtml\" media-type=\"application/xhtml+xml\"/>");
    files.spine = QStringLiteral("<itemref idref=\"a\"/>");
    const auto ncx = [](const char* title) {
        return QStringLiteral("<?xml version=\"1.0\"?><ncx><navMap><navPoint><navLabel><text>%1</text></navLabel>"
                              "<content src=\"a.xhtml\"/></navPoint></navMap></ncx>")
            .arg(QString::fromUtf8(title))
            .toUtf8();
    };
    const QByteArray realPage = "<html><body><p>The real page</p></body></html>";
    files.extra.insert(QStringLiteral("OEBPS/toc.ncx"), ncx("Real"));
    files.extra.insert(QStringLiteral("OEBPS/a.xhtml"), realPage);

    for (const bool linkedKey : {true, false}) {
        SCOPED_TRACE(linkedKey ? "the key folder a link" : "the book's folder a link");
        const QString bookPath = QStringLiteral("/x/%1/Story.epub").arg(QUuid::createUuid().toString(QUuid::Id128));
        auto decompressor = std::make_shared<testbooks::MemoryDecompressor>(bookPath, files.files());
        const auto parser = ePUB::Parser::make(decompressor);
        const QString folder = parser->bookBasePath();
        const QString keyFolder = QFileInfo(folder).path();
        ASSERT_TRUE(isPrivateToUs(QFileInfo(keyFolder).path()));

        QTemporaryDir planted;
        const QString plantedBook = planted.filePath(QStringLiteral("Story.epub"));
        writeFixture(plantedBook + QStringLiteral("/OEBPS/a.xhtml"), plantedPage);
        writeFixture(plantedBook + QStringLiteral("/OEBPS/toc.ncx"), ncx("MALLORY"));
        if (linkedKey) {
            ASSERT_TRUE(QFile::link(planted.path(), keyFolder));
        } else {
            ASSERT_TRUE(QDir().mkpath(keyFolder));
            ASSERT_TRUE(QFile::link(plantedBook, folder));
        }

        Platform::blockingWait(parser->loadMetadata());
        const ePUB::BookPtr book = parser->book();
        ASSERT_EQ(book->tableOfContents.size(), 1);
        EXPECT_EQ(book->tableOfContents.first()->title.value_or(QString()), QStringLiteral("Real"));

        Platform::blockingWait(parser->readBook());
        EXPECT_EQ(decompressor->extractCalls, 1);
        EXPECT_TRUE(isPrivateToUs(keyFolder));
        EXPECT_TRUE(isPrivateToUs(folder));
        const ePUB::ResourcePtr page = book->resources.findById(QStringLiteral("a"));
        ASSERT_TRUE(page);
        EXPECT_EQ(Platform::blockingWait(ePUB::getHTMLContent(page)), QString::fromUtf8(realPage));
        // What the link pointed to is as it was.
        EXPECT_EQ(fixtureBytes(plantedBook + QStringLiteral("/OEBPS/a.xhtml")), plantedPage);
        EXPECT_EQ(QDir(plantedBook + QStringLiteral("/OEBPS")).entryList(QDir::Files),
                  (QStringList{QStringLiteral("a.xhtml"), QStringLiteral("toc.ncx")}));
        EXPECT_EQ(QDir(planted.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("Story.epub")});
        QDir(keyFolder).removeRecursively();
    }
}
