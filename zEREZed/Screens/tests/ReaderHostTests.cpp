// The reader host as a person runs it: the built `zerezed-reader` on books of the corpus, each
// run with settings of its own.

#include "TestBooks.h"

#include <Platform/Testing/TestPaths.h>

#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

using zEREZed::testbooks::BookFiles;

double relativeLuminance(QRgb pixel) {
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(pixel)) + 0.7152 * linear(qGreen(pixel)) + 0.0722 * linear(qBlue(pixel));
}

double contrast(QRgb one, QRgb other) {
    const double a = relativeLuminance(one);
    const double b = relativeLuminance(other);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

/// The contrast of an alert's title with its card, in a picture of a window whose middle holds
/// the card: the card's top is the first row down the middle column that differs from the dimmed
/// cover at the window's left edge; the title lies in the band below it.
double alertTitleContrast(const QImage& picture) {
    const int middle = picture.width() / 2;
    const QRgb cover = picture.pixel(2, picture.height() / 2);
    int top = 0;
    while (top < picture.height() && contrast(picture.pixel(middle, top), cover) < 1.2) {
        ++top;
    }
    std::map<QRgb, int> counts;
    QList<QRgb> band;
    for (int y = top + 2; y < std::min(top + 40, picture.height()); ++y) {
        for (int x = middle - 60; x <= middle + 60; ++x) {
            band.append(picture.pixel(x, y));
            ++counts[picture.pixel(x, y)];
        }
    }
    if (band.isEmpty()) {
        return 1;
    }
    const QRgb card = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                          return a.second < b.second;
                      })->first;
    double best = 1;
    for (QRgb pixel : band) {
        best = std::max(best, contrast(pixel, card));
    }
    return best;
}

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
        if (!process.waitForFinished(180000)) {
            ADD_FAILURE() << "zerezed-reader did not finish: " << qPrintable(process.errorString());
            process.kill();
            process.waitForFinished();
            return {};
        }
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromLocal8Bit(process.readAllStandardOutput()), QString::fromLocal8Bit(process.readAllStandardError())};
    }

    /// Writes a generated book into the output folder.
    QString generatedBook(const QString& name, const QMap<QString, QByteArray>& files) const {
        const QString path = output.filePath(name);
        zEREZed::testbooks::writeEpub(path, files);
        return path;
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

// A manifest that lists the book's page twice, as a page and as the navigation document (not
// valid, but such books are about), keeps the later item; the reading order's item for the
// earlier one is the same file, and the book opens at its first page.
TEST_F(ReaderHost, ABookThatListsItsPageTwiceOpensAtItsFirstPage) {
    BookFiles files;
    files.manifest = QStringLiteral(
        "<item id=\"page\" href=\"book.xhtml\" media-type=\"application/xhtml+xml\"/>"
        "<item id=\"toc\" href=\"book.xhtml\" properties=\"nav\" media-type=\"application/xhtml+xml\"/>");
    files.spine = QStringLiteral("<itemref idref=\"page\"/>");
    QString text;
    for (int line = 0; line < 20; ++line) {
        text += QStringLiteral("<p>The page that is also the table of contents, line %1.</p>").arg(line);
    }
    files.extra.insert(QStringLiteral("OEBPS/book.xhtml"),
                       zEREZed::testbooks::navDocument(
                           QStringLiteral("<nav epub:type=\"toc\"><ol><li><a href=\"book.xhtml\">One</a></li></ol></nav>") + text));
    const QString picture = output.filePath(QStringLiteral("twice.png"));
    const HostRun run = runHost({QStringLiteral("--size"), QStringLiteral("400x500"), QStringLiteral("--snapshot"), picture,
                                 generatedBook(QStringLiteral("twice.epub"), files.files())});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.standardError);
    EXPECT_TRUE(run.standardOutput.contains(QStringLiteral("twice.epub: page 1 of 1"))) << qPrintable(run.standardOutput);
    const QImage image(picture);
    ASSERT_FALSE(image.isNull());
    int dark = 0;
    for (int y = 0; y < image.height() - 60; y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 200) << "the page is blank";
}

// A book that cannot be read ends the host with status 1 and a line that says why, at once
// rather than after a blank wait; the picture shows the alert, whose title stands out from
// its card.
TEST_F(ReaderHost, ABookThatCannotBeReadEndsWithAReadableAlert) {
    struct Case {
        const char* name;
        QString spine;
        QString packagePath;
        const char* reason;
    };
    const Case cases[] = {
        {"no-package.epub", QStringLiteral("<itemref idref=\"page\"/>"), QStringLiteral("OEBPS/missing.opf"), "cannot read"},
        {"no-page.epub", QStringLiteral("<itemref idref=\"ghost\"/>"), QStringLiteral("OEBPS/content.opf"), "no page to show"},
    };
    for (const Case& c : cases) {
        BookFiles files;
        files.manifest = QStringLiteral("<item id=\"page\" href=\"book.xhtml\" properties=\"nav\" "
                                        "media-type=\"application/xhtml+xml\"/>");
        files.spine = c.spine;
        files.extra.insert(QStringLiteral("OEBPS/book.xhtml"), zEREZed::testbooks::navDocument(QStringLiteral("<p>Text</p>")));
        QMap<QString, QByteArray> entries = files.files();
        if (c.packagePath != files.packagePath) {
            entries.insert(QStringLiteral("META-INF/container.xml"),
                           zEREZed::testbooks::containerXml(QStringLiteral("full-path=\"%1\"").arg(c.packagePath)));
        }
        const QString picture = output.filePath(QStringLiteral("%1.png").arg(QString::fromUtf8(c.name)));
        const HostRun run = runHost({QStringLiteral("--size"), QStringLiteral("600x400"), QStringLiteral("--snapshot"),
                                     picture, generatedBook(QString::fromUtf8(c.name), entries)});
        EXPECT_EQ(run.exitCode, 1) << c.name;
        EXPECT_TRUE(run.standardError.contains(QString::fromUtf8(c.reason))) << qPrintable(run.standardError);
        const QImage image(picture);
        ASSERT_FALSE(image.isNull()) << c.name << ": no picture of the alert";
        EXPECT_GE(alertTitleContrast(image), 4.5) << c.name;
    }
}

// A first page whose file the book lacks never loads: the host says which page and why at
// once, and ends with status 1, instead of a blank window.
TEST_F(ReaderHost, AFirstPageThatCannotBeLoadedEndsTheHost) {
    BookFiles files;
    files.manifest = QStringLiteral(
        "<item id=\"toc\" href=\"nav.xhtml\" properties=\"nav\" media-type=\"application/xhtml+xml\"/>"
        "<item id=\"page\" href=\"gone.xhtml\" media-type=\"application/xhtml+xml\"/>");
    files.spine = QStringLiteral("<itemref idref=\"page\"/>");
    files.extra.insert(QStringLiteral("OEBPS/nav.xhtml"), zEREZed::testbooks::navDocument(QStringLiteral("<p>Contents</p>")));
    const HostRun run = runHost({QStringLiteral("--snapshot"), output.filePath(QStringLiteral("gone.png")),
                                 generatedBook(QStringLiteral("gone.epub"), files.files())});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.standardError.contains(QStringLiteral("The first page of gone.epub (gone.xhtml) could not be loaded")))
        << qPrintable(run.standardError);
}

} // namespace
