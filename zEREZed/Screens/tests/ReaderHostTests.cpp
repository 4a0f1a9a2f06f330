// The reader host as a person runs it: the built `zerezed-reader` on books of the corpus, each
// run with settings of its own.

#include <Platform/Testing/TestPaths.h>

#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct HostRun {
    int exitCode = -1;
    QString standardOutput;
    QString standardError;
};

class ReaderHost : public ::testing::Test {
protected:
    HostRun runHost(const QStringList& arguments) const {
        QProcess process;
        process.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/zerezed-reader"));
        process.setArguments(arguments);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The saved places go to the test's own settings.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), settings.path());
        process.setProcessEnvironment(environment);
        process.start();
        if (!process.waitForFinished(120000)) {
            ADD_FAILURE() << "zerezed-reader did not finish: " << qPrintable(process.errorString());
            process.kill();
            process.waitForFinished();
            return {};
        }
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromLocal8Bit(process.readAllStandardOutput()), QString::fromLocal8Bit(process.readAllStandardError())};
    }

    static QString book(const char* name) {
        return Platform::Testing::corpusPath(QStringLiteral("epub/%1.epub").arg(QString::fromUtf8(name)));
    }

    QTemporaryDir settings;
    QTemporaryDir output;
};

// Closing the reader keeps the place: the next opening of the book starts there.
TEST_F(ReaderHost, ABookOpensAgainWhereItWasClosed) {
    const QString picture = output.filePath(QStringLiteral("page.png"));
    const HostRun first = runHost({QStringLiteral("--page"), QStringLiteral("2"), QStringLiteral("--snapshot"), picture, book("trees")});
    ASSERT_EQ(first.exitCode, 0) << qPrintable(first.standardError);
    EXPECT_TRUE(first.standardOutput.contains(QStringLiteral("trees.epub: page 2 of 3"))) << qPrintable(first.standardOutput);

    const HostRun again = runHost({QStringLiteral("--snapshot"), picture, book("trees")});
    ASSERT_EQ(again.exitCode, 0) << qPrintable(again.standardError);
    EXPECT_TRUE(again.standardOutput.contains(QStringLiteral("trees.epub: page 2 of 3"))) << qPrintable(again.standardOutput);
}

// A chapter the engine takes a while to lay out (children's literature keeps its whole text in
// one 330 KB file) is shown, not given up as blank.
TEST_F(ReaderHost, ALongChapterIsShown) {
    const QString picture = output.filePath(QStringLiteral("long.png"));
    const HostRun run = runHost({QStringLiteral("--page"), QStringLiteral("3"), QStringLiteral("--snapshot"), picture,
                                 book("childrens-literature")});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.standardError);
    const QImage image(picture);
    ASSERT_FALSE(image.isNull());
    // Dark text on the page above the indicator line.
    int dark = 0;
    for (int y = 0; y < image.height() - 60; y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 500) << "the page is blank";
}

} // namespace
