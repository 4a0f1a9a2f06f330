// The reader host on a machine with another local user: the folder the book is extracted into
// must not let them put their own pages in the place of the book a person reads.

#include "TestBooks.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using zEREZed::testbooks::BookFiles;

int runReader(const QStringList& arguments, const QString& temporaryFolder, const QString& home) {
    QProcess process;
    process.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/zerezed-reader"));
    process.setArguments(arguments);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("TMPDIR"), temporaryFolder);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    process.setProcessEnvironment(environment);
    process.start();
    if (!process.waitForFinished(180000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    const int status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (status != 0) {
        ADD_FAILURE() << qPrintable(QString::fromLocal8Bit(process.readAllStandardError()).right(2000));
    }
    return status;
}

QString onlyFileNamed(const QString& folder, const QString& name) {
    QDirIterator files(folder, {name}, QDir::Files, QDirIterator::Subdirectories);
    return files.hasNext() ? files.next() : QString();
}

void chownAll(const QString& path, uid_t owner) {
    ::lchown(QFile::encodeName(path).constData(), owner, owner);
    QDirIterator entries(path, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        ::lchown(QFile::encodeName(entries.next()).constData(), owner, owner);
    }
}

bool isGreen(QRgb pixel) { return qGreen(pixel) > 150 && qRed(pixel) < 100 && qBlue(pixel) < 100; }

} // namespace

// Another user takes the shared root's name, holding a copy of the book with their own page
// (red, where the book's is green): a folder of theirs, closed or open to all; the user's own
// folder left open to all, into which they put their copy; or a link to a folder of theirs.
// The reader shows the book's own page, from a folder of the user's own, and leaves the
// other user's copy as it was.
TEST(ReaderHostFolder, anotherUsersCopyOfTheBookIsNeverShown) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving a folder to another user needs root";
    }
    const passwd* nobody = ::getpwnam("nobody");
    const uid_t other = nobody != nullptr ? nobody->pw_uid : 65534;
    QTemporaryDir books;
    BookFiles files;
    files.manifest = QStringLiteral(
        "<item id=\"toc\" href=\"nav.xhtml\" properties=\"nav\" media-type=\"application/xhtml+xml\"/>"
        "<item id=\"page\" href=\"page.xhtml\" media-type=\"application/xhtml+xml\"/>");
    files.spine = QStringLiteral("<itemref idref=\"page\"/>");
    files.extra.insert(QStringLiteral("OEBPS/nav.xhtml"), zEREZed::testbooks::navDocument(QStringLiteral("<p>Contents</p>")));
    const auto page = [](const char* colour) {
        return QByteArray("<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head><body>"
                          "<div style=\"height:3000px;background:") + colour + "\"></div></body></html>";
    };
    files.extra.insert(QStringLiteral("OEBPS/page.xhtml"), page("#00c000"));
    const QString book = books.filePath(QStringLiteral("story.epub"));
    zEREZed::testbooks::writeEpub(book, files.files());

    enum class Root { othersClosed, othersOpen, ownOpen, linked };
    for (const Root kind : {Root::othersClosed, Root::othersOpen, Root::ownOpen, Root::linked}) {
        SCOPED_TRACE(static_cast<int>(kind));
        QTemporaryDir temporary;
        QTemporaryDir home;
        const QString picture = home.filePath(QStringLiteral("page.png"));
        const QStringList arguments = {QStringLiteral("--size"), QStringLiteral("300x400"), QStringLiteral("--snapshot"),
                                       picture, book};
        // As the other user finds it after the person's first reading: the extracted copy.
        ASSERT_EQ(runReader(arguments, temporary.path(), home.path()), 0);
        ASSERT_TRUE(isGreen(QImage(picture).pixel(150, 150)));
        const QString root = temporary.filePath(QStringLiteral("zEREZed"));
        QString plantedPage = onlyFileNamed(root, QStringLiteral("page.xhtml"));
        ASSERT_FALSE(plantedPage.isEmpty());
        QFile planted(plantedPage);
        ASSERT_TRUE(planted.open(QIODevice::WriteOnly | QIODevice::Truncate));
        planted.write(page("#ff0000"));
        planted.close();
        switch (kind) {
        case Root::othersClosed:
        case Root::othersOpen:
            chownAll(root, other);
            ::chmod(QFile::encodeName(root).constData(), kind == Root::othersOpen ? 0777 : 0700);
            break;
        case Root::ownOpen:
            chownAll(QFileInfo(plantedPage).path(), other);
            ::chmod(QFile::encodeName(root).constData(), 0777);
            break;
        case Root::linked: {
            const QString elsewhere = temporary.filePath(QStringLiteral("elsewhere"));
            ASSERT_TRUE(QDir().rename(root, elsewhere));
            ASSERT_TRUE(QFile::link(elsewhere, root));
            ::lchown(QFile::encodeName(root).constData(), other, other);
            plantedPage = onlyFileNamed(elsewhere, QStringLiteral("page.xhtml"));
            chownAll(elsewhere, other);
            break;
        }
        }

        ASSERT_EQ(runReader(arguments, temporary.path(), home.path()), 0);
        const QImage shown(picture);
        ASSERT_FALSE(shown.isNull());
        EXPECT_TRUE(isGreen(shown.pixel(150, 150))) << "the other user's page was shown";
        const QString own = temporary.filePath(QStringLiteral("zEREZed-%1").arg(::geteuid()));
        EXPECT_FALSE(onlyFileNamed(own, QStringLiteral("page.xhtml")).isEmpty());
        QFile left(plantedPage);
        ASSERT_TRUE(left.open(QIODevice::ReadOnly));
        EXPECT_EQ(left.readAll(), page("#ff0000"));
        chownAll(temporary.path(), ::geteuid()); // so that the fixture can be removed
    }
}
