#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace VisperoThumbnailer {

/// Writes the image as an 8-bit RGBA PNG (stored: zlib level 0, rows unfiltered) to a temporary file beside `path`,
/// renamed over it once whole: a reader never sees half a PNG (it is not flushed to the disk:
/// a thumbnail lost to a crash is made again). A link is written through: the name its links
/// end at is replaced (a file, or nothing yet), never a link on the way; links that loop fail
/// the write. Written with libpng directly:
/// Qt's writer loads every image plugin of the system to ask each whether it writes PNG,
/// which costs a thumbnailer more than the whole write. `path` is the file name's bytes.
/// Answers the error text, empty on success. One write at a time, any thread.
QString writePNG(const QImage& image, const QByteArray& path);

/// Removes the temporary file of the write under way, if any, with async-signal-safe calls
/// only: a signal handler that ends the process while the PNG is written calls it.
void removePartialPNGNow() noexcept;

} // namespace VisperoThumbnailer
