#pragma once

#include <QImage>
#include <QString>

namespace VisperoThumbnailer {

/// Writes the image as an 8-bit RGBA PNG (stored: zlib level 0, rows unfiltered) to a temporary file beside `path`,
/// renamed over it once whole: a reader never sees half a PNG (it is not flushed to the disk:
/// a thumbnail lost to a crash is made again). Written with libpng directly:
/// Qt's writer loads every image plugin of the system to ask each whether it writes PNG,
/// which costs a thumbnailer more than the whole write. Answers the error text, empty on
/// success. Any thread.
QString writePNG(const QImage& image, const QString& path);

} // namespace VisperoThumbnailer
