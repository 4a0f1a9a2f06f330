/*
 * Runs the built program as a child process and judges it from outside, by its exit status, the
 * text on its two output streams and the PNG files it leaves. Each test starts from a new
 * temporary directory whose container folder holds the shipped widget.json; a test that needs
 * other data removes or rewrites that file before its run. Where a run draws, arguments name the
 * output folder, and the pictures are read back from disk once the child has ended.
 */
#include <Platform/Testing/FIFOOpens.h>
#include <Platform/Testing/ImageFixtures.h>
#include <Platform/Testing/TestPaths.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <sys/stat.h>

namespace {

// A crash is stored as -1, which equals neither the 0 of a good run nor the 2 of a refused command
// line, so one comparison covers both the status and the way the child ended.
struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the program that lies beside the test executable, so both must be built into the same
// folder. Arguments go over as a list with no shell between, so none of them needs quoting. The
// output is decoded as UTF-8, which the emoji in the expected lines depend on.
ProgramRun lumetta(const QStringList& arguments, const QString& workingDirectory = {}) {
    QProcess process;
    // An empty path leaves the child in this process's working directory. The program's own path
    // is absolute, so another directory changes how relative arguments resolve, not which program
    // starts.
    process.setWorkingDirectory(workingDirectory);
    process.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("lumetta")), arguments);
    // -1 sets no time limit: a child that never ends would hold the test with it.
    process.waitForFinished(-1);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

class LumettaProgram : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp makes gtest skip the test body. The folder is made first because
    // QFile::copy does not create missing directories.
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("container"))));
        ASSERT_TRUE(QFile::copy(Platform::Testing::sourceDir() + QStringLiteral("/apps/lumetta/sample/widget.json"),
                                m_dir.filePath(QStringLiteral("container/widget.json"))));
    }
    QString container() const { return m_dir.filePath(QStringLiteral("container")); }
    // Only a path: the tests never create this folder, so a picture found in it also shows that
    // the program made the folder.
    QString out() const { return m_dir.filePath(QStringLiteral("out")); }
    QTemporaryDir m_dir;
};

TEST_F(LumettaProgram, renders_every_kind_and_family_of_the_shipped_sample) {
    const ProgramRun run = lumetta({QStringLiteral("--container"), container(), out()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    // A file name is the kind, a hyphen and the family. The kinds do not share one set of
    // families: AppIconWidget is listed with one, the aspect-fit kind with two.
    const QStringList expected = {
        QStringLiteral("ReadingNowWidget-systemSmall"), QStringLiteral("ReadingNowWidget-systemMedium"),
        QStringLiteral("ReadingNowWidget-systemLarge"), QStringLiteral("ReadingNowWidget-accessoryCircular"),
        QStringLiteral("ReadingNowWidget-accessoryRectangular"), QStringLiteral("AppIconWidget-accessoryCircular"),
        QStringLiteral("ReadingNowWidgetAspectFit-systemSmall"), QStringLiteral("ReadingNowWidgetAspectFit-systemLarge")};
    for (const QString& name : expected) {
        const QString path = QDir(out()).filePath(name + QStringLiteral(".png"));
        const QImage image(path);
        EXPECT_FALSE(image.isNull()) << name.toStdString();
        EXPECT_TRUE(run.out.contains(path)) << name.toStdString();
    }
    // With --scale 1 the same widget is 158 pixels wide in the tests below, so 316 here pins the
    // default scale at 2.
    EXPECT_EQ(QImage(QDir(out()).filePath(QStringLiteral("ReadingNowWidget-systemSmall.png"))).size(), QSize(316, 316));
    EXPECT_TRUE(run.out.contains(QStringLiteral("tap: widget-deeplink:///3f2a9c")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("📚 ConfigurableProvider: Found 3 comics")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("reload: never")));
    // The medium widget shows the cards of the comics, each with its own link.
    EXPECT_TRUE(run.out.contains(QStringLiteral("link: widget-deeplink:///series%2F7%23b/1")));
}

TEST_F(LumettaProgram, older_systems_and_missing_files_take_their_own_paths) {
    const ProgramRun legacy = lumetta({QStringLiteral("--system-version"), QStringLiteral("17"), QStringLiteral("--family"), QStringLiteral("large"),
                                QStringLiteral("--container"), container(), out()});
    ASSERT_EQ(legacy.exitCode, 0) << legacy.err.toStdString();
    EXPECT_FALSE(legacy.out.contains(QStringLiteral("ConfigurableProvider"))); // the legacy provider prints nothing

    // The folder "none" is never made. Missing data still counts as a successful run: the status
    // is 0 and the fault is told on the standard output.
    const ProgramRun empty = lumetta({QStringLiteral("--family"), QStringLiteral("small"), QStringLiteral("--container"),
                               m_dir.filePath(QStringLiteral("none")), out()});
    ASSERT_EQ(empty.exitCode, 0) << empty.err.toStdString();
    EXPECT_TRUE(empty.out.contains(QStringLiteral("❌ ConfigurableProvider error: ")));
    // The expected text stops at "after " because the time behind it changes from run to run.
    EXPECT_TRUE(empty.out.contains(QStringLiteral("reload: after ")));
    EXPECT_TRUE(empty.out.contains(QStringLiteral("tap: (opens the application)")));
}

// A "widget.json" that is a FIFO would hold the program until a writer came: it is never
// opened, the line says why, and the widget shows that it has no data. Should the program
// open it, the FIFO's writing end is given to it and closed, so that the test fails and
// does not hang.
TEST_F(LumettaProgram, a_widget_json_that_is_a_fifo_is_not_read_and_the_widget_has_no_data) {
    const QString json = QDir(container()).filePath(QStringLiteral("widget.json"));
    // The sample that SetUp copied has to go first, as mkfifo fails when the name is taken.
    ASSERT_TRUE(QFile::remove(json));
    ASSERT_EQ(::mkfifo(QFile::encodeName(json).constData(), 0600), 0);
    // Set up before the child starts and stopped after it has ended, so that the count covers the
    // whole run.
    Platform::Testing::FIFOOpens opens(json);
    const ProgramRun run = lumetta({QStringLiteral("--family"), QStringLiteral("small"), QStringLiteral("--container"), container(), out()});
    EXPECT_EQ(opens.stop(), 0) << "the FIFO was opened";
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("❌ ConfigurableProvider error: Error Domain=NSCocoaErrorDomain Code=256 "
                                                "\"The file \u201c%1\u201d couldn\u2019t be read because it is a FIFO, not a regular file.\"")
                                     .arg(json)))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("reload: after "))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("tap: (opens the application)"))) << run.out.toStdString();
}

TEST_F(LumettaProgram, every_style_background_and_version_draws_each_family) {
    struct Case {
        QStringList options;
        // Zero means that the corner is not checked. Black can still be expected, because qRgb
        // sets the alpha byte: qRgb(0, 0, 0) is 0xff000000, not 0.
        QRgb smallTopRight;   // what the small widget shows in its top-right corner
    };
    const Case cases[] = {
        {{QStringLiteral("--style"), QStringLiteral("classicFit")}, qRgb(0, 0, 0)},          // beside the fitted cover: black
        {{QStringLiteral("--style"), QStringLiteral("classicFill")}, 0},                      // the cover itself
        {{QStringLiteral("--background"), QStringLiteral("solid")}, qRgb(255, 255, 255)},     // the system's own background
        {{QStringLiteral("--background"), QStringLiteral("blurredCover"), QStringLiteral("--multiple"), QStringLiteral("no"),
          QStringLiteral("--rendering"), QStringLiteral("accented")}, 0},
        {{QStringLiteral("--system-version"), QStringLiteral("16")}, 0},
    };
    int index = 0;
    for (const Case& c : cases) {
        // Each case draws into its own folder, out0 to out4, so a picture from an earlier case
        // cannot pass for one that a later case failed to write.
        const QString folder = out() + QString::number(index++);
        const ProgramRun run = lumetta(c.options + QStringList{QStringLiteral("--scale"), QStringLiteral("1"), QStringLiteral("--container"), container(), folder});
        SCOPED_TRACE(c.options.join(QLatin1Char(' ')).toStdString());
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        for (const char* family : {"systemSmall", "systemMedium", "systemLarge", "accessoryCircular", "accessoryRectangular"}) {
            const QImage image(QDir(folder).filePath(QStringLiteral("ReadingNowWidget-%1.png").arg(QLatin1String(family))));
            EXPECT_FALSE(image.isNull()) << family;
        }
        const QImage small(QDir(folder).filePath(QStringLiteral("ReadingNowWidget-systemSmall.png")));
        // Stops the test before a pixel is read outside the image. At 158 pixels the last column
        // is 157.
        ASSERT_EQ(small.size(), QSize(158, 158));
        if (c.smallTopRight) {
            // The mask drops the alpha byte and leaves red, green and blue to compare.
            EXPECT_EQ(small.pixel(157, 0) & 0xffffff, c.smallTopRight & 0xffffff);
        }
    }
    // Below 18 the medium widget is the notice on black.
    const QImage notice(QDir(out() + QStringLiteral("4")).filePath(QStringLiteral("ReadingNowWidget-systemMedium.png")));
    EXPECT_EQ(notice.pixel(0, 0) & 0xffffff, 0u);
}

// An SVG cover is drawn from its own bytes alone: a picture of the user's or a FIFO that an
// <image> names is never opened (the FIFO has no writer: the program would wait on it until
// the cover's bound and show the placeholder), and an embedded picture that would be refused
// alone (its scans; the bytes its read takes) is left out; the rest of the SVG, red, is the
// cover.
TEST_F(LumettaProgram, an_svg_cover_draws_nothing_from_outside_its_own_bytes) {
    // Green gives a leak away: if the named picture were drawn, it would cover the red that the
    // pixel check expects.
    QImage green(QSize(300, 400), QImage::Format_RGB32);
    green.fill(QColor(0, 200, 0));
    const QString privatePicture = m_dir.filePath(QStringLiteral("private.png"));
    ASSERT_TRUE(green.save(privatePicture, "PNG"));
    const QString fifo = m_dir.filePath(QStringLiteral("fifo.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The last scan is repeated 1990 times to reach the 2,000 scans of the case's label. An empty
    // result would leave nothing to embed, and the case would prove nothing.
    const QByteArray scans = Platform::Testing::withLastScanRepeated(Platform::Testing::progressiveJPEG(green), 1990);
    ASSERT_FALSE(scans.isEmpty());
    // The first two hrefs point outside the SVG, the last two carry their data within it. The PNG
    // has 144 million pixels, so even one byte for each would take 144 MB.
    const std::pair<const char*, QByteArray> hrefs[] = {
        {"a picture by absolute path", QFile::encodeName(privatePicture)},
        {"a FIFO", QFile::encodeName(fifo)},
        {"an embedded JPEG of 2,000 scans", Platform::Testing::dataURI(scans, "image/jpeg")},
        {"an embedded PNG of 12000 x 12000 pixels", Platform::Testing::dataURI(Platform::Testing::flatGreyPNG(12000, 0), "image/png")},
    };
    for (const auto& [name, href] : hrefs) {
        SCOPED_TRACE(name);
        const QString cover = m_dir.filePath(QStringLiteral("cover.svg"));
        QFile svg(cover);
        ASSERT_TRUE(svg.open(QIODevice::WriteOnly | QIODevice::Truncate));
        svg.write(Platform::Testing::redSVG(QSize(300, 400), Platform::Testing::svgImage(href, QRect(0, 0, 300, 400))));
        // Closing flushes the buffered bytes. The child opens the file by name and could otherwise
        // find it empty or cut short.
        svg.close();
        QFile json(QDir(container()).filePath(QStringLiteral("widget.json")));
        ASSERT_TRUE(json.open(QIODevice::WriteOnly | QIODevice::Truncate));
        json.write(QStringLiteral("{\"comics\":[{\"identifier\":\"a\",\"filename\":\"a.cbz\",\"cover\":\"%1\","
                                  "\"comicName\":\"SVG\",\"progress\":0.5}]}")
                       .arg(QUrl::fromLocalFile(cover).toString())
                       .toUtf8());
        json.close();
        // classicFill brings the cover to the checked corner: at 158 pixels wide, a 300 x 400
        // cover is about 211 high and is cropped. Fitted into the same square it would be only
        // about 119 wide.
        const ProgramRun run = lumetta({QStringLiteral("--family"), QStringLiteral("small"), QStringLiteral("--style"),
                                        QStringLiteral("classicFill"), QStringLiteral("--scale"), QStringLiteral("1"),
                                        QStringLiteral("--container"), container(), out()});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QImage small(QDir(out()).filePath(QStringLiteral("ReadingNowWidget-systemSmall.png")));
        ASSERT_EQ(small.size(), QSize(158, 158));
        // Near the top right, away from the title and the progress.
        EXPECT_EQ(small.pixel(150, 8) & 0xffffff, qRgb(255, 0, 0) & 0xffffff) << std::hex << small.pixel(150, 8);
    }
}

TEST_F(LumettaProgram, bad_input_is_one_line_and_a_usage_status) {
    // The empty list lacks an output folder and the pair of folders has one too many. The option
    // cases all end in a usable folder, so only the option or its value can be the reason for the
    // refusal.
    const QStringList bad[] = {
        {},
        {QStringLiteral("--family"), QStringLiteral("huge"), out()},
        {QStringLiteral("--style"), QStringLiteral("fancy"), out()},
        {QStringLiteral("--system-version"), QStringLiteral("x"), out()},
        {QStringLiteral("--bogus"), QStringLiteral("1"), out()},
        {out(), out()},
        {QStringLiteral("--family"), QStringLiteral("inline"), out()},
    };
    for (const QStringList& arguments : bad) {
        const ProgramRun run = lumetta(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(QLatin1Char(' ')).toStdString();
        // Exactly one line break: the message ends its own line and no usage text follows it.
        EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("lumetta: ")));
    }
}

TEST_F(LumettaProgram, reads_its_command_line_as_a_user_would_expect) {
    // Asking for help prints the usage and draws nothing, in whatever form it is asked.
    for (const QString& help : {QStringLiteral("-h"), QStringLiteral("--help")}) {
        // Runs inside m_dir, so a folder made by mistake from a relative name would show in the
        // listing below.
        const ProgramRun run = lumetta({help}, m_dir.path());
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.startsWith(QStringLiteral("usage: lumetta"))) << run.out.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    }
    // A short option it does not know is not taken for the output folder.
    const ProgramRun unknown = lumetta({QStringLiteral("-x")}, m_dir.path());
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.err.startsWith(QStringLiteral("lumetta: unknown option: -x"))) << unknown.err.toStdString();
    // This listing has to come before the next run, which does create a folder named -x.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("container")});

    // After "--" it is; and a family asked for twice is drawn once.
    const ProgramRun run = lumetta({QStringLiteral("--family"), QStringLiteral("small"), QStringLiteral("--family"),
                                    QStringLiteral("systemSmall"), QStringLiteral("--container"), container(),
                                    QStringLiteral("--"), QStringLiteral("-x")},
                                   m_dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.count(QStringLiteral("-x/ReadingNowWidget-systemSmall.png")), 1) << run.out.toStdString();
    EXPECT_FALSE(QImage(m_dir.filePath(QStringLiteral("-x/ReadingNowWidget-systemSmall.png"))).isNull());
}

} // namespace
