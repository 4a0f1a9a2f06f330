#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <variant>

namespace VisperoThumbnailer {

/// What the command line asks for: the thumbnail's size in pixels, the file (a local file
/// URL) and the PNG to write; or only the usage text, for "-h" and "--help".
struct ThumbnailerArguments {
    bool help = false;
    int size = 256;
    QUrl input;
    QString inputText;
    QString output;
};

/// Reads "[-s SIZE] INPUT OUTPUT" (also "--size SIZE", "-sSIZE"; "--" ends the options);
/// INPUT is a path or a file:// URI of this machine (no host, or "localhost"). Answers the
/// arguments, or the text of the usage error.
std::variant<ThumbnailerArguments, QString> parseArguments(const QStringList& arguments);

/// Why the input cannot be read at all, as "NSPOSIXErrorDomain error N: text" (it is missing,
/// or out of the user's reach); empty when it can be tried. Opens nothing.
QString unreadableInput(const QUrl& input);

/// True when `output` names the input file itself (through any path or link to it): writing
/// the cover there would replace the file it came from.
bool outputIsInput(const QUrl& input, const QString& output);

/// The usage line.
QString usage();

} // namespace VisperoThumbnailer
