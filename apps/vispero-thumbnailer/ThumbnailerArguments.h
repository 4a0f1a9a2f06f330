#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <variant>

namespace VisperoThumbnailer {

/// What the command line asks for: the thumbnail's size in pixels, the file (a local file
/// URL) and the PNG to write.
struct ThumbnailerArguments {
    int size = 256;
    QUrl input;
    QString inputText;
    QString output;
};

/// Reads "[-s SIZE] INPUT OUTPUT" (also "--size SIZE", "-sSIZE"); INPUT is a path or a
/// file:// URI. Answers the arguments, or the text of the usage error.
std::variant<ThumbnailerArguments, QString> parseArguments(const QStringList& arguments);

/// The usage line.
QString usage();

} // namespace VisperoThumbnailer
