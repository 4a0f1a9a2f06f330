#pragma once

#include <Platform/NSError.h>
#include <Platform/ThumbnailHost.h>

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

namespace VisperoTesting {

/// A page of one colour, encoded by Qt's writer ("jpeg", "png", …).
QByteArray solidPage(QColor colour, QSize size = QSize(200, 300), const char* format = "jpeg");

/// Writes bytes to a file (the test fails when it cannot).
void writeFile(const QString& path, const QByteArray& data);

/// Runs one request through the thumbnail host and Vispero's provider, as the service does.
Platform::ThumbnailHost::Outcome thumbnailOf(const QString& path, QSizeF maximumSize = QSizeF(256, 256));

/// Whether two colours differ by at most `tolerance` in each channel (lossy pages).
bool isNear(QColor a, QColor b, int tolerance = 24);

/// The colour at a point given as fractions of the picture's width and height.
QColor colourAt(const QImage& image, double x, double y);

/// How the thumbnailer host ended: its status (-1 when it crashed or did not run) and the
/// lines it wrote on standard error.
struct ThumbnailerRun {
    int exitCode = -1;
    QStringList errorLines;
};

/// Runs the host `vispero-thumbnailer -s SIZE INPUT OUTPUT` beside the test program, from
/// `workingFolder` when one is given, and waits for its end (its own limits end it).
ThumbnailerRun runThumbnailer(const QString& input, const QString& output, int size = 64, const QString& workingFolder = {});

/// The entries left in the extraction folders' container ("ComicPageImageGenerator" of the
/// temporary folder).
QStringList extractionFoldersLeft();

} // namespace VisperoTesting
