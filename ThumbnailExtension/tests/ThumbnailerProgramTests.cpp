#include "CoverFixtures.h"
#include "TestArchives.h"

#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

struct ProgramRun {
    int exitCode = -1;
    QString standardError;
};

ProgramRun runThumbnailer(const QStringList& arguments) {
    QProcess process;
    process.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/vispero-thumbnailer"));
    process.setArguments(arguments);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM")); // the program sets it itself
    process.setProcessEnvironment(environment);
    process.start();
    if (!process.waitForFinished(60000)) {
        ADD_FAILURE() << "vispero-thumbnailer did not finish: " << qPrintable(process.errorString());
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardError())};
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
