#include "CoverFixtures.h"
#include "TestArchives.h"
#include "TestPDF.h"

#include <Platform/Testing/ImageFixtures.h>
#include <Platform/Testing/TestPaths.h>

#include <QColorSpace>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

struct ProgramRun {
    int exitCode = -1;
    QString standardError;
    QString standardOutput;
};

// Runs the built host; `temporaryFolder`, when given, is its TMPDIR.
ProgramRun runThumbnailer(const QStringList& arguments, const QString& temporaryFolder = {},
                          const QProcessEnvironment& extra = {}) {
    QProcess process;
    process.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/vispero-thumbnailer"));
    process.setArguments(arguments);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM")); // the program sets it itself
    if (!temporaryFolder.isEmpty()) {
        environment.insert(QStringLiteral("TMPDIR"), temporaryFolder);
    }
    for (const QString& name : extra.keys()) {
        environment.insert(name, extra.value(name));
    }
    process.setProcessEnvironment(environment);
    process.start();
    if (!process.waitForFinished(60000)) {
        ADD_FAILURE() << "vispero-thumbnailer did not finish: " << qPrintable(process.errorString());
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardError()), QString::fromLocal8Bit(process.readAllStandardOutput())};
}

} // namespace

TEST(VisperoThumbnailer, WritesTheCoverOfAComicGivenAsAURI) {
    QTemporaryDir folder;
    const QString comic = folder.filePath(QStringLiteral("My Comic.cbz"));
    FilePacking::Testing::writeZip(comic, {{QStringLiteral("01.jpg"), VisperoTesting::solidPage(Qt::red)}});
    const QString output = folder.filePath(QStringLiteral("cover.png"));

    const ProgramRun run = runThumbnailer({QStringLiteral("-s"), QStringLiteral("64"),
                                    QUrl::fromLocalFile(comic).toString(), output});

    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.standardError);
    EXPECT_EQ(run.standardError, QString());
    const QImage cover(output, "PNG");
    EXPECT_EQ(cover.size(), QSize(43, 64));
}

TEST(VisperoThumbnailer, ExplainsAFailureInOneLineAndWritesNothing) {
    QTemporaryDir folder;
    const QString missing = folder.filePath(QStringLiteral("missing.cbz"));
    const QString output = folder.filePath(QStringLiteral("cover.png"));

    const ProgramRun run = runThumbnailer({QStringLiteral("-s"), QStringLiteral("128"), missing, output});

    EXPECT_NE(run.exitCode, 0);
    const QStringList lines = run.standardError.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << qPrintable(run.standardError);
    EXPECT_TRUE(lines[0].contains(missing)) << qPrintable(lines[0]);
    EXPECT_TRUE(lines[0].contains(QStringLiteral(" error "))) << qPrintable(lines[0]);
    EXPECT_FALSE(QFile::exists(output));

    EXPECT_EQ(runThumbnailer({QStringLiteral("-s"), QStringLiteral("0"), missing, output}).exitCode, 2);
}

TEST(VisperoThumbnailer, ReadsItsCommandLineAsAUserWouldExpect) {
    QTemporaryDir folder;
    const QString comic = folder.filePath(QStringLiteral("-cover.cbz"));
    FilePacking::Testing::writeZip(comic, {{QStringLiteral("01.jpg"), VisperoTesting::solidPage(Qt::red)}});
    const QString output = folder.filePath(QStringLiteral("cover.png"));
    const QString missing = folder.filePath(QStringLiteral("missing.cbz"));
    const QString onOtherHost = QStringLiteral("file://otherhost") + QUrl::fromLocalFile(comic).path(QUrl::FullyEncoded);
    const QString onLocalhost = QStringLiteral("file://localhost") + QUrl::fromLocalFile(comic).path(QUrl::FullyEncoded);
    struct Case {
        QStringList arguments;
        int exitCode;
        QString standardError; // what the one error line holds; empty: no error line
        QString standardOutput;
    };
    QList<Case> cases = {
        {{QStringLiteral("--help")}, 0, {}, QStringLiteral("usage: vispero-thumbnailer")},
        {{QStringLiteral("-s"), QStringLiteral("64"), QStringLiteral("-h"), comic, output}, 0, {}, QStringLiteral("usage:")},
        // "--" ends the options, so a file whose name starts with a dash can be drawn.
        {{QStringLiteral("-s"), QStringLiteral("64"), QStringLiteral("--"), comic, output}, 0, {}, {}},
        {{QStringLiteral("-s"), QStringLiteral("64"), onLocalhost, output}, 0, {}, {}},
        // Not read as the local path "/otherhost/…".
        {{QStringLiteral("-s"), QStringLiteral("64"), onOtherHost, output}, 2, QStringLiteral("is not a local file URI"), {}},
        {{QStringLiteral("-s"), QStringLiteral("64"), QStringLiteral("file:cover.cbz"), output}, 2, QStringLiteral("is not a local file URI"), {}},
        {{QStringLiteral("-s"), QStringLiteral("64"), missing, output}, 1, missing + QStringLiteral(": NSPOSIXErrorDomain error 2: "), {}},
        {{QStringLiteral("-s"), QStringLiteral("64"), QString(), output}, 2, QStringLiteral("must not be empty"), {}},
        {{QStringLiteral("-s"), QStringLiteral("64"), comic, QString()}, 2, QStringLiteral("must not be empty"), {}},
    };
    const QByteArray comicBytes = [&comic] {
        QFile file(comic);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // The comic itself given as the output, by another path: it is left as it was.
    const QString sameComic = folder.path() + QStringLiteral("/./-cover.cbz");
    cases.append({{QStringLiteral("-s"), QStringLiteral("64"), QStringLiteral("--"), comic, sameComic}, 2,
                  QStringLiteral("the output is the input itself"), {}});
    for (const Case& testCase : cases) {
        SCOPED_TRACE(qPrintable(testCase.arguments.join(QLatin1Char(' '))));
        QFile::remove(output);
        const ProgramRun run = runThumbnailer(testCase.arguments);
        EXPECT_EQ(run.exitCode, testCase.exitCode) << qPrintable(run.standardError);
        if (testCase.standardError.isEmpty()) {
            EXPECT_EQ(run.standardError, QString());
        } else {
            EXPECT_EQ(run.standardError.count(QLatin1Char('\n')), 1) << qPrintable(run.standardError);
            EXPECT_TRUE(run.standardError.contains(testCase.standardError)) << qPrintable(run.standardError);
        }
        EXPECT_TRUE(run.standardOutput.startsWith(testCase.standardOutput)) << qPrintable(run.standardOutput);
        const bool drew = testCase.exitCode == 0 && testCase.standardOutput.isEmpty();
        EXPECT_EQ(QFile::exists(output), drew);
    }
    QFile file(comic);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), comicBytes);
}

TEST(VisperoThumbnailer, EndsWithOneLineOnFilesThatNeverEndOrThatTheImageLibrariesComplainAbout) {
    QTemporaryDir folder;
    const QString fifo = folder.filePath(QStringLiteral("pipe.cbz"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString endless = folder.filePath(QStringLiteral("zero.png"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), endless));
    // libpng and libtiff print their own complaints unless the host routes them.
    const QString truncatedPNG = folder.filePath(QStringLiteral("truncated.png"));
    VisperoTesting::writeFile(truncatedPNG, VisperoTesting::solidPage(Qt::red, QSize(64, 64), "png").left(100));
    const QString damagedTIFF = folder.filePath(QStringLiteral("damaged.tiff"));
    VisperoTesting::writeFile(damagedTIFF, QByteArray("II*\0\x08\0\0\0\xff\xff", 10));
    const QString output = folder.filePath(QStringLiteral("cover.png"));

    for (const QString& input : {fifo, endless, truncatedPNG, damagedTIFF}) {
        SCOPED_TRACE(qPrintable(input));
        const ProgramRun run = runThumbnailer({QStringLiteral("-s"), QStringLiteral("64"), input, output});
        EXPECT_EQ(run.exitCode, 1);
        const QStringList lines = run.standardError.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 1) << qPrintable(run.standardError);
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("vispero-thumbnailer: ") + input)) << qPrintable(lines[0]);
        EXPECT_FALSE(QFile::exists(output));
    }
}

TEST(VisperoThumbnailer, PrintsNothingWhenItDrawsACoverTheLibrariesHadNotesOn) {
    // The EPUB parser prints a note on each media overlay it cannot read; this book's are absent.
    const QString book = Platform::Testing::corpusPath(QStringLiteral("epub/moby-dick-mo.epub"));
    if (!QFile::exists(book)) {
        GTEST_SKIP() << "corpus missing: " << qPrintable(book);
    }
    QTemporaryDir folder;
    const QString output = folder.filePath(QStringLiteral("cover.png"));

    const ProgramRun run = runThumbnailer({QStringLiteral("-s"), QStringLiteral("64"), book, output});

    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.standardError);
    EXPECT_TRUE(run.standardOutput.isEmpty()) << qPrintable(run.standardOutput);
    EXPECT_EQ(run.standardError, QString());
    EXPECT_FALSE(QImage(output, "PNG").isNull());
}

TEST(VisperoThumbnailer, LeavesItsTemporaryFolderAsItFoundIt) {
    QTemporaryDir folder;
    const QString comic = folder.filePath(QStringLiteral("comic.cbz"));
    FilePacking::Testing::writeZip(comic, {{QStringLiteral("01.jpg"), VisperoTesting::solidPage(Qt::red)}});
    QTemporaryDir temporary;
    const QString output = folder.filePath(QStringLiteral("cover.png"));

    const ProgramRun run = runThumbnailer({QStringLiteral("-s"), QStringLiteral("64"), comic, output},
                                          temporary.path());

    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.standardError);
    EXPECT_TRUE(QFile::exists(output));
    EXPECT_TRUE(QDir(temporary.path()).isEmpty());
}

TEST(VisperoThumbnailer, ReplacesItsOutputWholeAndLeavesNothingBesideIt) {
    QTemporaryDir folder;
    const QString comic = folder.filePath(QStringLiteral("comic.cbz"));
    FilePacking::Testing::writeZip(comic, {{QStringLiteral("01.jpg"), VisperoTesting::solidPage(Qt::red)}});
    const QString output = folder.filePath(QStringLiteral("cover.png"));
    VisperoTesting::writeFile(output, QByteArray("an older picture"));
    // A link given as the output is written through: the file it names gets the cover.
    const QString linked = folder.filePath(QStringLiteral("linked.png"));
    ASSERT_TRUE(QFile::link(output, linked));
    const QStringList before = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);

    for (const QString& target : {output, linked}) {
        const ProgramRun run = runThumbnailer({QStringLiteral("-s"), QStringLiteral("64"), comic, target});
        EXPECT_EQ(run.exitCode, 0) << qPrintable(run.standardError);
        EXPECT_EQ(QImage(output, "PNG").size(), QSize(43, 64));
        EXPECT_TRUE(QFileInfo(linked).isSymLink());
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), before);
    }

    // A folder that cannot take the file: one line, and nothing half-written anywhere.
    const ProgramRun failed = runThumbnailer(
        {QStringLiteral("-s"), QStringLiteral("64"), comic, folder.filePath(QStringLiteral("missing/cover.png"))});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.standardError.count(QLatin1Char('\n')), 1) << qPrintable(failed.standardError);
    EXPECT_TRUE(failed.standardError.contains(QStringLiteral("No such file or directory"))) << qPrintable(failed.standardError);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), before);
}

TEST(VisperoThumbnailer, LoadsOnlyTheLibrariesTheFileNeeds) {
    QTemporaryDir folder;
    const QString comic = folder.filePath(QStringLiteral("comic.cbz"));
    // Pages often carry a colour profile: still read without Qt's image plugins.
    QImage page(64, 96, QImage::Format_RGB32);
    page.fill(Qt::red);
    page.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    FilePacking::Testing::writeZip(comic, {{QStringLiteral("01.jpg"), Platform::Testing::encodeWithQt(page, "jpeg")}});
    const QString book = folder.filePath(QStringLiteral("book.pdf"));
    VisperoTesting::writeFile(book, ComicPageGeneration::Testing::makePDF({{QRectF(0, 0, 100, 150), std::nullopt, 0}}));

    // The dynamic loader names every object it opens, at start-up and later.
    const auto librariesLoadedFor = [&folder](const QString& input) {
        const QString log = folder.filePath(QStringLiteral("loader-") + QFileInfo(input).suffix());
        QProcessEnvironment loader;
        loader.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
        loader.insert(QStringLiteral("LD_DEBUG_OUTPUT"), log);
        const ProgramRun run =
            runThumbnailer({QStringLiteral("-s"), QStringLiteral("64"), input, folder.filePath(QStringLiteral("out.png"))},
                           {}, loader);
        EXPECT_EQ(run.exitCode, 0) << qPrintable(run.standardError);
        QString text;
        for (const QString& name : QDir(folder.path()).entryList({QFileInfo(log).fileName() + QStringLiteral(".*")})) {
            QFile file(folder.filePath(name));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            text += QString::fromLocal8Bit(file.readAll());
            file.remove();
        }
        return text;
    };

    const QString archive = librariesLoadedFor(comic);
    ASSERT_TRUE(archive.contains(QStringLiteral("libQt6Gui"))) << "no loader log";
    // A ZIP comic of JPEG pages needs neither libarchive (RAR and 7z), the other picture
    // formats' libraries nor Qt's image plugins.
    for (const char* unused : {"libQt6Widgets", "libQt6Network", "libQt6Pdf", "libpoppler", "libavif", "libQt6WebEngine",
                               "libheif", "libjxl", "libwebp", "libarchive", "imageformats"}) {
        EXPECT_FALSE(archive.contains(QString::fromLatin1(unused))) << unused;
    }
    // A PDF is read and drawn by poppler alone: no second PDF library, nor the network module.
    const QString pdf = librariesLoadedFor(book);
    EXPECT_TRUE(pdf.contains(QStringLiteral("libpoppler")));
    for (const char* unused : {"libQt6Pdf", "libQt6Network", "libQt6Widgets"}) {
        EXPECT_FALSE(pdf.contains(QString::fromLatin1(unused))) << unused;
    }
}
