#pragma once

#include <QByteArray>
#include <QList>

#include <variant>

namespace VisperoThumbnailer {

/// What the command line asks for: the thumbnail's size in pixels, the file and the PNG to
/// write; or only the usage text, for "-h" and "--help". Paths are bytes, as the system
/// names files: a name need not be UTF-8.
struct ThumbnailerArguments {
    bool help = false;
    int size = 256;
    /// INPUT as given, for the error line.
    QByteArray inputText;
    /// The input file's absolute path (a URI's path percent-decoded).
    QByteArray inputPath;
    /// OUTPUT as given.
    QByteArray output;
};

/// Reads "[-s SIZE] INPUT OUTPUT" (also "--size SIZE", "-sSIZE"; "--" ends the options) from
/// the program's arguments as the system gave them (the program's name first); INPUT is a
/// path or a file:// URI of this machine (no host, or "localhost"), whose path is
/// percent-decoded to the bytes it names and may not hold a NUL. Answers the arguments, or
/// the text of the usage error.
std::variant<ThumbnailerArguments, QByteArray> parseArguments(const QList<QByteArray>& arguments);

/// Why the input cannot be read at all, as "NSPOSIXErrorDomain error N: text" (it is missing,
/// or out of the user's reach); empty when it can be tried. Opens nothing.
QByteArray unreadableInput(const QByteArray& inputPath);

/// True when `output` names the input file itself (through any path or link to it): writing
/// the cover there would replace the file it came from.
bool outputIsInput(const QByteArray& inputPath, const QByteArray& output);

/// Why `output` cannot be replaced by a PNG: it exists, its links followed, and is not a
/// regular file ("it is a FIFO", "it is a device", "it is a folder", …), or its links loop
/// (the system's text for ELOOP); empty otherwise (a regular file, or nothing yet, also at the
/// end of links). Opens nothing.
QByteArray nonFileOutput(const QByteArray& output);

/// The usage line.
QByteArray usage();

} // namespace VisperoThumbnailer
