/*
 * Gives the thumbnail tests their pages, their requests and their view of the results. A test
 * usually encodes a page with solidPage, stores it with writeFile, draws it with thumbnailOf
 * inside the process or runThumbnailer in a separate one, and then compares a pixel through
 * colourAt and isNear.
 */
#include "CoverFixtures.h"

#include <Vispero/ThumbnailProvider.h>

#include <Platform/Testing/ImageFixtures.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>

namespace VisperoTesting {

QByteArray solidPage(QColor colour, QSize size, const char* format) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return Platform::Testing::encodeWithQt(image, format);
}

// A failed ASSERT returns from this function only; the calling test is marked as failed but
// carries on.
void writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    ASSERT_EQ(file.write(data), data.size());
}

Platform::ThumbnailHost::Outcome thumbnailOf(const QString& path, QSizeF maximumSize) {
    Vispero::ThumbnailProvider provider;
    Platform::ThumbnailHost host(provider);
    Platform::QLFileThumbnailRequest request;
    request.fileURL = QUrl::fromLocalFile(path);
    request.maximumSize = maximumSize;
    return host.run(request);
}

// The limit is inclusive: with a tolerance of 24, a red of 200 matches 176 but not 175.
bool isNear(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

ThumbnailerRun runThumbnailer(const QString& input, const QString& output, int size, const QString& workingFolder) {
    QProcess process;
    if (!workingFolder.isEmpty()) process.setWorkingDirectory(workingFolder);
    process.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/vispero-thumbnailer"));
    process.setArguments({QStringLiteral("-s"), QString::number(size), input, output});
    process.start();
    // -1 sets no time limit, so a program that hangs would hang the test with it.
    if (!process.waitForFinished(-1)) {
        ADD_FAILURE() << "vispero-thumbnailer did not run: " << qPrintable(process.errorString());
        return {};
    }
    // A crash has no meaningful exit code and is reported as -1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)};
}

QColor colourAt(const QImage& image, double x, double y) {
    // Scaled by the side less one, so that 1.0 lands on the last pixel: in a width of 128, 0.5
    // gives column 63 and 1.0 gives 127.
    return image.pixelColor(int(x * (image.width() - 1)), int(y * (image.height() - 1)));
}

// A container that does not exist lists as empty, the same as one with nothing in it.
QStringList extractionFoldersLeft() {
    return QDir(QDir::tempPath() + QStringLiteral("/ComicPageImageGenerator"))
        .entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
}

} // namespace VisperoTesting
