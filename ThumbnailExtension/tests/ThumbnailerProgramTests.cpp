/*
 * Starts the built vispero-thumbnailer as a child process and judges it from outside: by its exit
 * code, its two output streams, the picture it writes and what it leaves in folders. The tests
 * make their inputs in a temporary folder, apart from one book read from the corpus, and pass them
 * to runThumbnailer, which hands back a ProgramRun to check. Its optional arguments change the
 * child's surroundings: a private TMPDIR, extra environment variables, or a function that sets a
 * processor or a time limit. The tests share no state, since each makes its own folder. The
 * program must already be built and lie beside the test executable.
 */
#include "CoverFixtures.h"
#include "TestArchives.h"
#include "TestEPUB.h"
#include "TestPDF.h"

#include <Platform/Testing/ImageFixtures.h>
#include <Platform/Testing/TestPaths.h>

#include <QColorSpace>
#include <QDataStream>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <zlib.h>

namespace {

struct ProgramRun {
    // Stays -1 when the program did not finish, a value that no real exit gives. Ordinary exits
    // are 0 to 255, and a death by signal is reported as 128 plus its number, so SIGSEGV (11)
    // reads as 139.
    int exitCode = -1;
    QString standardError;
    QString standardOutput;
};

// Runs the built host; `temporaryFolder`, when given, is its TMPDIR; `childSetup` runs in the
// child before the host starts (limits, the processors it may run on).
ProgramRun runThumbnailer(const QStringList& arguments, const QString& temporaryFolder = {},
                          const QProcessEnvironment& extra = {}, const std::function<void()>& childSetup = {}) {
    // If the wait below gives up, this object's destructor kills the child, so a hung host does
    // not outlive its test.
    QProcess process;
    // The modifier runs after the fork and before the program is executed, so it must keep to
    // plain system calls. Limits and processor affinity set there carry over into the host, while
    // the test process keeps its own.
    if (childSetup) {
        process.setChildProcessModifier(childSetup);
    }
    // applicationDirPath() needs a QCoreApplication object to exist, so the test's main has to
    // create one before the tests run.
    process.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/vispero-thumbnailer"));
    process.setArguments(arguments);
    // setProcessEnvironment replaces the whole environment, so it has to start from a copy of the
    // test's own. Starting from an empty one would lose settings such as the library search path.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM")); // the program sets it itself
    if (!temporaryFolder.isEmpty()) {
        environment.insert(QStringLiteral("TMPDIR"), temporaryFolder);
    }
    // Applied last, so a TMPDIR in `extra` wins over `temporaryFolder`.
    for (const QString& name : extra.keys()) {
        environment.insert(name, extra.value(name));
    }
    process.setProcessEnvironment(environment);
    process.start();
    // Also false when the program could not be started at all. The error string in the failure
    // tells a missing executable from a run longer than 60 seconds.
    if (!process.waitForFinished(60000)) {
        ADD_FAILURE() << "vispero-thumbnailer did not finish: " << qPrintable(process.errorString());
        return {};
    }
    // A crash is a status of its own: 128 + the signal, as a shell reports it.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : 128 + process.exitCode(),
            QString::fromLocal8Bit(process.readAllStandardError()), QString::fromLocal8Bit(process.readAllStandardOutput())};
}

} // namespace

TEST(VisperoThumbnailer, WritesTheCoverOfAComicGivenAsAURI) {
    QTemporaryDir folder;
    // The name holds a space, which toString() below leaves as it is with its default formatting,
    // so the URI reaches the program with a bare space in it.
    const QString comic = folder.filePath(QStringLiteral("My Comic.cbz"));
    FilePacking::Testing::writeZip(comic, {{QStringLiteral("01.jpg"), VisperoTesting::solidPage(Qt::red)}});
    const QString output = folder.filePath(QStringLiteral("cover.png"));

    const ProgramRun run = runThumbnailer({QStringLiteral("-s"), QStringLiteral("64"),
                                    QUrl::fromLocalFile(comic).toString(), output});

    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.standardError);
    EXPECT_EQ(run.standardError, QString());
    const QImage cover(output, "PNG");
    // The height takes the value of -s and the width follows the page's shape. A page of 2:3, for
    // example, gives 64 * 2 / 3 = 42.67, rounded to 43.
    EXPECT_EQ(cover.size(), QSize(43, 64));
}

TEST(VisperoThumbnailer, ExplainsAFailureInOneLineAndWritesNothing) {
    QTemporaryDir folder;
    const QString missing = folder.filePath(QStringLiteral("missing.cbz"));
    const QString output = folder.filePath(QStringLiteral("cover.png"));

    const ProgramRun run = runThumbnailer({QStringLiteral("-s"), QStringLiteral("128"), missing, output});

    EXPECT_NE(run.exitCode, 0);
    // The message ends in a newline, so a plain split would give an empty last piece. Skipping
    // empty parts makes one message count as one line.
    const QStringList lines = run.standardError.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Has to be an ASSERT: lines[0] is read next, and an empty list would be indexed out of range.
    ASSERT_EQ(lines.size(), 1) << qPrintable(run.standardError);
    EXPECT_TRUE(lines[0].contains(missing)) << qPrintable(lines[0]);
    EXPECT_TRUE(lines[0].contains(QStringLiteral(" error "))) << qPrintable(lines[0]);
    EXPECT_FALSE(QFile::exists(output));

    // The input is missing here too, yet the status is 2 and not the 1 of a file that cannot be
    // read, so the bad size is what decides it.
    EXPECT_EQ(runThumbnailer({QStringLiteral("-s"), QStringLiteral("0"), missing, output}).exitCode, 2);
}

TEST(VisperoThumbnailer, ReadsItsCommandLineAsAUserWouldExpect) {
    QTemporaryDir folder;
    const QString comic = folder.filePath(QStringLiteral("-cover.cbz"));
    FilePacking::Testing::writeZip(comic, {{QStringLiteral("01.jpg"), VisperoTesting::solidPage(Qt::red)}});
    const QString output = folder.filePath(QStringLiteral("cover.png"));
    const QString missing = folder.filePath(QStringLiteral("missing.cbz"));
    // Written by hand because the two URIs must differ in their host alone. They name the same
    // existing comic, so a different outcome can come from nothing but the host.
    const QString onOtherHost = QStringLiteral("file://otherhost") + QUrl::fromLocalFile(comic).path(QUrl::FullyEncoded);
    const QString onLocalhost = QStringLiteral("file://localhost") + QUrl::fromLocalFile(comic).path(QUrl::FullyEncoded);
    struct Case {
        QStringList arguments;
        int exitCode;
        QString standardError; // what the one error line holds; empty: no error line
        // Compared as a prefix, so an empty string matches whatever is printed. Together with exit
        // code 0 an empty string also means that a cover is expected; see `drew` below.
        QString standardOutput;
    };
    // The expected statuses fall into three groups: 0 for a cover or the help text, 1 for a file
    // that could not be drawn, 2 for a command line that is refused. The -h case has a valid input
    // and output as well, and must still print the help and draw nothing.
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
    // Read before the first run, so that the comparison at the end covers all the cases. If the
    // file cannot be opened this is empty, and that comparison then fails, since a ZIP file is
    // never empty.
    const QByteArray comicBytes = [&comic] {
        QFile file(comic);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // The comic itself given as the output, by another path: it is left as it was.
    const QString sameComic = folder.path() + QStringLiteral("/./-cover.cbz");
    // The extra "/./" makes the two paths differ as text while they name one file, so comparing
    // the strings would not find the clash.
    cases.append({{QStringLiteral("-s"), QStringLiteral("64"), QStringLiteral("--"), comic, sameComic}, 2,
                  QStringLiteral("the output is the input itself"), {}});
    for (const Case& testCase : cases) {
        SCOPED_TRACE(qPrintable(testCase.arguments.join(QLatin1Char(' '))));
        // The cases share one output path. Without this, the cover of an earlier case would still
        // be there when a refused one checks that no file exists.
        QFile::remove(output);
        const ProgramRun run = runThumbnailer(testCase.arguments);
        EXPECT_EQ(run.exitCode, testCase.exitCode) << qPrintable(run.standardError);
        if (testCase.standardError.isEmpty()) {
            EXPECT_EQ(run.standardError, QString());
        } else {
            // Counts newlines and not split pieces, so it also proves that the line is terminated.
            EXPECT_EQ(run.standardError.count(QLatin1Char('\n')), 1) << qPrintable(run.standardError);
            EXPECT_TRUE(run.standardError.contains(testCase.standardError)) << qPrintable(run.standardError);
        }
        EXPECT_TRUE(run.standardOutput.startsWith(testCase.standardOutput)) << qPrintable(run.standardOutput);
        // Exit code 0 alone does not mean a picture: --help also ends with 0, but its expected
        // output is the usage text, so `drew` is false and the output must be absent.
        const bool drew = testCase.exitCode == 0 && testCase.standardOutput.isEmpty();
        EXPECT_EQ(QFile::exists(output), drew);
    }
    // Read again from disk after the last case, which named the comic as its own output. An
    // overwritten or truncated comic shows up here.
    QFile file(comic);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), comicBytes);
}

TEST(VisperoThumbnailer, EndsWithOneLineOnFilesThatNeverEndOrThatTheImageLibrariesComplainAbout) {
    QTemporaryDir folder;
    const QString fifo = folder.filePath(QStringLiteral("pipe.cbz"));
    // Nothing ever opens the pipe for writing, so a plain blocking open for reading would wait
    // forever and the run would end in the 60 second timeout.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString endless = folder.filePath(QStringLiteral("zero.png"));
    // The link has a picture's suffix but leads to a device whose reads never reach an end, so
    // reading until the end of the file would not finish.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), endless));
    // libpng and libtiff print their own complaints unless the host routes them.
    const QString truncatedPNG = folder.filePath(QStringLiteral("truncated.png"));
    VisperoTesting::writeFile(truncatedPNG, VisperoTesting::solidPage(Qt::red, QSize(64, 64), "png").left(100));
    const QString damagedTIFF = folder.filePath(QStringLiteral("damaged.tiff"));
    // The length is passed because the bytes contain zeros. Without it the array would end at the
    // first one, after three bytes.
    VisperoTesting::writeFile(damagedTIFF, QByteArray("II*\0\x08\0\0\0\xff\xff", 10));
    const QString output = folder.filePath(QStringLiteral("cover.png"));

    for (const QString& input : {fifo, endless, truncatedPNG, damagedTIFF}) {
        SCOPED_TRACE(qPrintable(input));
        const ProgramRun run = runThumbnailer({QStringLiteral("-s"), QStringLiteral("64"), input, output});
        EXPECT_EQ(run.exitCode, 1);
        const QStringList lines = run.standardError.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 1) << qPrintable(run.standardError);
        // Tests the start of the line and not just its content, so a library's own message cannot
        // pass for the program's.
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("vispero-thumbnailer: ") + input)) << qPrintable(lines[0]);
        EXPECT_FALSE(QFile::exists(output));
    }
}

TEST(VisperoThumbnailer, PrintsNothingWhenItDrawsACoverTheLibrariesHadNotesOn) {
    // The EPUB parser prints a note on each media overlay it cannot read; this book's are absent.
    const QString book = Platform::Testing::corpusPath(QStringLiteral("epub/moby-dick-mo.epub"));
    // The corpus is not made by the test, so its absence is reported as a skip and neither as a
    // pass nor as a failure.
    if (!QFile::exists(book)) {
        GTEST_SKIP() << "corpus missing: " << qPrintable(book);
    }
    QTemporaryDir folder;
    const QString output = folder.filePath(QStringLiteral("cover.png"));

    const ProgramRun run = runThumbnailer({QStringLiteral("-s"), QStringLiteral("64"), book, output});

    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.standardError);
    // Both streams are checked, since a note from the parser could come out on either one.
    EXPECT_TRUE(run.standardOutput.isEmpty()) << qPrintable(run.standardOutput);
    EXPECT_EQ(run.standardError, QString());
    // A null image covers two failures at once: no file was written, or what was written is not a
    // readable PNG.
    EXPECT_FALSE(QImage(output, "PNG").isNull());
}

TEST(VisperoThumbnailer, LeavesItsTemporaryFolderAsItFoundIt) {
    QTemporaryDir folder;
    const QString comic = folder.filePath(QStringLiteral("comic.cbz"));
    FilePacking::Testing::writeZip(comic, {{QStringLiteral("01.jpg"), VisperoTesting::solidPage(Qt::red)}});
    // A folder apart from the one with the comic and the cover, so whatever is found in it
    // afterwards came from the run.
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
    // These bytes are no PNG, so the size check below can pass only if the content was really
    // replaced.
    VisperoTesting::writeFile(output, QByteArray("an older picture"));
    // A link given as the output is written through: the file it names gets the cover.
    const QString linked = folder.filePath(QStringLiteral("linked.png"));
    ASSERT_TRUE(QFile::link(output, linked));
    // Taken once the comic, the old output and the link are all in place. The later listings must
    // equal it exactly, so a stray temporary file next to the cover fails the test.
    const QStringList before = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);

    for (const QString& target : {output, linked}) {
        const ProgramRun run = runThumbnailer({QStringLiteral("-s"), QStringLiteral("64"), comic, target});
        EXPECT_EQ(run.exitCode, 0) << qPrintable(run.standardError);
        EXPECT_EQ(QImage(output, "PNG").size(), QSize(43, 64));
        // The cover is read through `output` in both rounds. This check is what shows that the
        // program did not put a regular file in the link's place.
        EXPECT_TRUE(QFileInfo(linked).isSymLink());
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), before);
    }

    // A folder that cannot take the file: one line, and nothing half-written anywhere.
    const ProgramRun failed = runThumbnailer(
        {QStringLiteral("-s"), QStringLiteral("64"), comic, folder.filePath(QStringLiteral("missing/cover.png"))});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.standardError.count(QLatin1Char('\n')), 1) << qPrintable(failed.standardError);
    EXPECT_TRUE(failed.standardError.contains(QStringLiteral("No such file or directory"))) << qPrintable(failed.standardError);
    // Also proves that the absent "missing" folder was not created on the way to the failure.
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
        // The loader adds a dot and the process id to this name, as in "loader-cbz.1234", which is
        // why the files are looked up by pattern below. The suffix of the input keeps the two logs
        // apart.
        const QString log = folder.filePath(QStringLiteral("loader-") + QFileInfo(input).suffix());
        QProcessEnvironment loader;
        loader.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
        loader.insert(QStringLiteral("LD_DEBUG_OUTPUT"), log);
        const ProgramRun run =
            runThumbnailer({QStringLiteral("-s"), QStringLiteral("64"), input, folder.filePath(QStringLiteral("out.png"))},
                           {}, loader);
        // A host that failed early would have loaded less, and the absence of a library would then
        // prove nothing.
        EXPECT_EQ(run.exitCode, 0) << qPrintable(run.standardError);
        QString text;
        // Should the host start processes of its own, they inherit the variables and write logs
        // under their own ids. The pattern gathers those too, so their libraries count as well.
        for (const QString& name : QDir(folder.path()).entryList({QFileInfo(log).fileName() + QStringLiteral(".*")})) {
            QFile file(folder.filePath(name));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            text += QString::fromLocal8Bit(file.readAll());
            file.remove();
        }
        return text;
    };

    const QString archive = librariesLoadedFor(comic);
    // The checks that follow are all for absence and would pass on an empty text. Finding a
    // library that is expected in the log shows first that there is one.
    ASSERT_TRUE(archive.contains(QStringLiteral("libQt6Gui"))) << "no loader log";
    // A ZIP comic of JPEG pages needs neither libarchive (RAR and 7z), the other picture
    // formats' libraries nor Qt's image plugins.
    for (const char* unused : {"libQt6Widgets", "libQt6Network", "libQt6Pdf", "libpoppler", "libavif", "libQt6WebEngine",
                               "libheif", "libjxl", "libwebp", "libarchive", "imageformats"}) {
        EXPECT_FALSE(archive.contains(QString::fromLatin1(unused))) << unused;
    }
    // A PDF is read and drawn by poppler alone: no second PDF library, nor the network module.
    const QString pdf = librariesLoadedFor(book);
    // Plays the same part as the libQt6Gui check above: without it a missing log would satisfy the
    // absence checks.
    EXPECT_TRUE(pdf.contains(QStringLiteral("libpoppler")));
    for (const char* unused : {"libQt6Pdf", "libQt6Network", "libQt6Widgets"}) {
        EXPECT_FALSE(pdf.contains(QString::fromLatin1(unused))) << unused;
    }
}

namespace {

// Keeps the host on the first processor, where its threads take turns: the way the races
// between the end of a request and the end of the process showed most.
void onOneProcessor() {
    // The affinity set here survives the start of the program and is inherited by the threads it
    // creates, so all of them compete for processor 0.
    cpu_set_t processors;
    CPU_ZERO(&processors);
    CPU_SET(0, &processors);
    ::sched_setaffinity(0, sizeof processors, &processors);
}

// A PDF of `count` pages that share one content stream.
QByteArray manyPagePDF(int count) {
    QByteArray kids;
    for (int i = 0; i < count; ++i) {
        // Objects 1 to 3 are the catalog, the page tree and the content, so pages start at 4. A
        // count of 3 gives "4 0 R 5 0 R 6 0 R ".
        kids += QByteArray::number(4 + i) + " 0 R ";
    }
    // A blue rectangle from (10, 10), 80 by 130, which leaves a margin of 10 on each side of the
    // 100 by 150 page.
    const QByteArray content = "0 0 1 rg 10 10 80 130 re f";
    // The order matters: the references inside the texts fit only when an object's number is its
    // place in this list, counted from 1. An object added before the pages would shift the numbers
    // in `kids` and in the loop below.
    QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Count " + QByteArray::number(count) + " /Kids [" + kids + "] >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
    };
    for (int i = 0; i < count; ++i) {
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 150] /Contents 3 0 R >>");
    }
    return ComicPageGeneration::Testing::pdfOfObjects(objects);
}

QByteArray containerNaming(const QString& packagePath) {
    // The path is put into the XML without escaping, so it must not contain quotes, ampersands or
    // angle brackets.
    return "<?xml version=\"1.0\"?><container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"
           "<rootfiles><rootfile full-path=\"" + packagePath.toUtf8() +
           "\" media-type=\"application/oebps-package+xml\"/></rootfiles></container>";
}

} // namespace

TEST(VisperoThumbnailer, EndsAsDocumentedEveryTimeWhateverTheWorkLeftWhenTheAnswerCame) {
    using ComicEPUBSupport::Testing::item;
    const QString xhtml = QStringLiteral("application/xhtml+xml");
    QTemporaryDir folder;
    // The declared cover is missing and the first page has text only: a failure, after which
    // the request's last results are released on the pool.
    ComicEPUBSupport::Testing::TestBook textOnly;
    // Lists images/cover.jpg, which `files` below leaves out: that is the missing cover. The paths
    // here are relative to the OEBPS folder, while those in `files` start at the root of the
    // archive.
    textOnly.manifest = {item(QStringLiteral("nav"), QStringLiteral("nav.xhtml"), xhtml, QStringLiteral("nav")),
                         item(QStringLiteral("cover"), QStringLiteral("images/cover.jpg"), QStringLiteral("image/jpeg"),
                              QStringLiteral("cover-image")),
                         item(QStringLiteral("p1"), QStringLiteral("p1.xhtml"), xhtml)};
    textOnly.spine = {QStringLiteral("p1")};
    textOnly.files = {{QStringLiteral("OEBPS/nav.xhtml"), ComicEPUBSupport::Testing::navigationDocument({QStringLiteral("p1.xhtml")})},
                      {QStringLiteral("OEBPS/p1.xhtml"), ComicEPUBSupport::Testing::textPage(QStringLiteral("words"))}};
    const QString missingCover = folder.filePath(QStringLiteral("missing-cover.epub"));
    ComicEPUBSupport::Testing::writeEPUB(missingCover, textOnly);
    // A long document, released by the finished render while the cover is written.
    const QString longPDF = folder.filePath(QStringLiteral("long.pdf"));
    VisperoTesting::writeFile(longPDF, manyPagePDF(30000));
    // The parser warns about paths that leave the book: the package's, then the cover's.
    const QString packageOutside = folder.filePath(QStringLiteral("package-outside.epub"));
    FilePacking::Testing::writeZip(packageOutside, {{QStringLiteral("mimetype"), "application/epub+zip"},
                                                    {QStringLiteral("META-INF/container.xml"), containerNaming(QStringLiteral("../book.opf"))}});
    ComicEPUBSupport::Testing::TestBook coverOutside;
    // From OEBPS, the first ".." of the cover's path reaches the root of the book and the second
    // leaves it. The only picture in the book is page.png, shown by the first page, and the run is
    // still expected to give a cover.
    coverOutside.manifest = {item(QStringLiteral("nav"), QStringLiteral("nav.xhtml"), xhtml, QStringLiteral("nav")),
                             item(QStringLiteral("cover"), QStringLiteral("../../cover.jpg"), QStringLiteral("image/jpeg"),
                                  QStringLiteral("cover-image")),
                             item(QStringLiteral("p1"), QStringLiteral("p1.xhtml"), xhtml),
                             item(QStringLiteral("page"), QStringLiteral("page.png"), QStringLiteral("image/png"))};
    coverOutside.spine = {QStringLiteral("p1")};
    coverOutside.files = {{QStringLiteral("OEBPS/nav.xhtml"), ComicEPUBSupport::Testing::navigationDocument({QStringLiteral("p1.xhtml")})},
                          {QStringLiteral("OEBPS/p1.xhtml"), ComicEPUBSupport::Testing::imagePage(QStringLiteral("page.png"))},
                          {QStringLiteral("OEBPS/page.png"), VisperoTesting::solidPage(Qt::red, QSize(40, 60), "png")}};
    const QString coverOutsidePath = folder.filePath(QStringLiteral("cover-outside.epub"));
    ComicEPUBSupport::Testing::writeEPUB(coverOutsidePath, coverOutside);

    struct Case {
        QString input;
        int exitCode;
        QString errorLine; // what the one error line holds; empty: no line at all
    };
    const QList<Case> cases = {
        {missingCover, 1, QStringLiteral("ComicPageGeneration.ComicPageLoadError error 9")},
        {longPDF, 0, {}},
        {packageOutside, 1, QStringLiteral(" error ")},
        {coverOutsidePath, 0, {}},
    };
    const QString output = folder.filePath(QStringLiteral("cover.png"));
    // A race may spare one run and hit the next, so each input is tried 20 times, which makes 80
    // starts of the host in all.
    constexpr int runs = 20;
    for (const Case& testCase : cases) {
        SCOPED_TRACE(qPrintable(testCase.input));
        for (int run = 0; run < runs; ++run) {
            // Makes the picture check below speak for this run and not for an earlier one of the
            // same input.
            QFile::remove(output);
            const ProgramRun result = runThumbnailer({QStringLiteral("-s"), QStringLiteral("64"), testCase.input, output},
                                                    {}, {}, onOneProcessor);
            // ASSERT and not EXPECT: the first bad run ends the test with its number, instead of
            // repeating the same failure up to 20 times.
            ASSERT_EQ(result.exitCode, testCase.exitCode) << "run " << run << ": " << qPrintable(result.standardError);
            if (testCase.errorLine.isEmpty()) {
                ASSERT_EQ(result.standardError, QString()) << "run " << run;
                ASSERT_FALSE(QImage(output, "PNG").isNull()) << "run " << run;
            } else {
                ASSERT_EQ(result.standardError.count(QLatin1Char('\n')), 1) << "run " << run << ": " << qPrintable(result.standardError);
                ASSERT_TRUE(result.standardError.startsWith(QStringLiteral("vispero-thumbnailer: ") + testCase.input))
                    << qPrintable(result.standardError);
                ASSERT_TRUE(result.standardError.contains(testCase.errorLine)) << qPrintable(result.standardError);
            }
            ASSERT_TRUE(result.standardOutput.isEmpty()) << qPrintable(result.standardOutput);
        }
    }
}

namespace {

// An interlaced PNG of one colour, `side` pixels square, written pass by pass and row by row:
// a few hundred bytes that take seconds of processor time to decode (an interlaced picture is
// decoded whole; a plain one is shrunk as its rows are read, which is quick).
QByteArray largeSolidPNG(quint32 side) {
    // Builds one PNG chunk: the length of the data alone, the type, the data, and a checksum.
    // IEND, which has no data, comes to 4 + 4 + 0 + 4 = 12 bytes. QDataStream writes big-endian by
    // default, which is the order PNG requires.
    const auto chunk = [](const QByteArray& type, const QByteArray& data) {
        const QByteArray body = type + data;
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << quint32(data.size());
        // writeRawData adds nothing, whereas streaming the QByteArray with << would put an extra
        // length in front of the type.
        stream.writeRawData(body.constData(), int(body.size()));
        // The checksum covers the type and the data but not the length, hence the joined `body`.
        stream << quint32(::crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size())));
        return bytes;
    };
    QByteArray header;
    // The casts fix the width of each field: two of 4 bytes and five of 1 byte make the 13 that
    // the header must have. 8 bits per channel and colour type 2 mean three bytes a pixel, which
    // the rows below rely on, and the last 1 turns on interlacing.
    QDataStream(&header, QIODevice::WriteOnly) << side << side << quint8(8) << quint8(2) << quint8(0) << quint8(0)
                                               << quint8(1);
    // The zeroed structure matters: deflateInit reads the allocator fields, and null there selects
    // zlib's own.
    z_stream deflater {};
    deflateInit(&deflater, Z_BEST_COMPRESSION);
    QByteArray compressed;
    char buffer[1 << 16];
    // Compresses one row, or ends the stream when given null. Rows go in one at a time, so the
    // roughly 192 MB of pixels for a side of 8000 are never held in memory at once.
    const auto feed = [&](QByteArray* row) {
        deflater.next_in = reinterpret_cast<Bytef*>(row ? row->data() : nullptr);
        deflater.avail_in = row ? uInt(row->size()) : 0;
        // A completely filled buffer may mean that more output is waiting, so deflate is called
        // again until some space is left over. By then the row has been consumed and its memory
        // can be reused.
        do {
            deflater.next_out = reinterpret_cast<Bytef*>(buffer);
            deflater.avail_out = sizeof buffer;
            deflate(&deflater, row ? Z_NO_FLUSH : Z_FINISH);
            compressed.append(buffer, qsizetype(sizeof buffer - deflater.avail_out));
        } while (deflater.avail_out == 0);
    };
    // The seven passes of Adam7: where each starts and how far apart its pixels lie.
    const quint32 passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                  {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    for (const auto& [x0, y0, dx, dy] : passes) {
        // Rounds up, so that a partly covered last step still counts its pixel. For a side of 8000
        // the first pass has (8000 + 7) / 8 = 1000 columns and the last has 8000. The test against
        // x0 keeps the unsigned subtraction from wrapping on tiny pictures: a side of 1 gives
        // width 0 in the second pass.
        const quint32 width = side > x0 ? (side - x0 + dx - 1) / dx : 0;
        const quint32 height = side > y0 ? (side - y0 + dy - 1) / dy : 0;
        // One filter byte, then three bytes a pixel, so 3001 bytes for a width of 1000. The
        // picture has one colour, so the same row serves for the whole pass.
        QByteArray row(1 + qsizetype(width) * 3, char(0xc0));
        row[0] = 0; // no filter
        // A pass without columns must add nothing, not even filter bytes, hence the check of
        // `width` next to the row count.
        for (quint32 y = 0; width > 0 && y < height; ++y) {
            feed(&row);
        }
    }
    // Has to come before deflateEnd: the compressor still holds output that only finishing the
    // stream brings out, and the image data would be cut short without it.
    feed(nullptr);
    deflateEnd(&deflater);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", compressed) + chunk("IEND", {});
}

} // namespace

TEST(VisperoThumbnailer, EndedByItsLimitItLeavesNothingInTheTemporaryFolder) {
    QTemporaryDir folder;
    // The page is extracted to the temporary folder, then decoded for seconds: far beyond the
    // limit, with its memory well within the host's.
    const QString input = folder.filePath(QStringLiteral("slow.cb7"));
    FilePacking::Testing::write7z(input, {{QStringLiteral("000.png"), largeSolidPNG(8000)}});
    QTemporaryDir temporary;
    const QString output = folder.filePath(QStringLiteral("cover.png"));
    // The host keeps a lower limit than its own: one second of processor time.
    const auto lowLimit = [] {
        // The current values are read first because setrlimit sets the soft and the hard limit
        // together. Only the soft one is changed, so the hard limit stays as inherited.
        rlimit limit {};
        ::getrlimit(RLIMIT_CPU, &limit);
        // Counts processor time and not time on the clock, so a busy machine does not end the run
        // sooner. At the soft limit the kernel sends SIGXCPU, which a program can handle, unlike
        // the SIGKILL of the hard limit.
        limit.rlim_cur = 1;
        ::setrlimit(RLIMIT_CPU, &limit);
    };

    const ProgramRun run = runThumbnailer({QStringLiteral("-s"), QStringLiteral("64"), input, output}, temporary.path(), {},
                                          lowLimit);

    // A host simply killed by the signal would show as 128 plus its number. The value 1 shows that
    // it ended by itself and reported the failure.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.standardError, QStringLiteral("vispero-thumbnailer: ") + input + QStringLiteral(": the file takes too long to draw\n"));
    EXPECT_FALSE(QFile::exists(output));
    // Hidden and system entries are included so that dot files and special files count too.
    // Comparing lists, and not just asking whether the folder is empty, prints the names of
    // whatever was left.
    EXPECT_EQ(QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
              QStringList());
}
