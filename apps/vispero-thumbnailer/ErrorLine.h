#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>

namespace VisperoThumbnailer {

/// The host's one line on standard error: "vispero-thumbnailer: " and the text, made printable
/// so that the line stays one line whatever a file name holds. A process writes at most one
/// such line, from the main thread or from the handler of a signal that ends it, whichever
/// comes first.
namespace ErrorLine {

/// The text as one line's worth of printable UTF-8: a backslash is doubled, a newline, a
/// carriage return and a tab become "\n", "\r" and "\t", the other control characters (C0,
/// DEL and C1) and every byte that is not part of valid UTF-8 become "\xNN", one per byte.
/// Linux file names are bytes: a name in Latin-1 shows as the bytes it holds.
QByteArray printable(QByteArrayView text);

/// The whole line for `text` (made printable), ending in a newline.
QByteArray format(QByteArrayView text);

/// Writes `line` (made by `format`) to the real standard error, unless a line was written
/// already. Any thread; the signals that end the host are held off while it writes.
void write(const QByteArray& line);

/// The same from a signal handler: async-signal-safe, for a line made beforehand.
void writeFromSignalHandler(const char* line, std::size_t size) noexcept;

} // namespace ErrorLine

} // namespace VisperoThumbnailer
