#pragma once

#include <QChar>
#include <QList>
#include <QString>

#include <utility>

// A reversible encoding that makes any text usable as one file name: "/" and ":" become the
// markers "@slash@" and "@colon@". "@" itself is not escaped, so decoding also turns markers
// that were in the text before encoding into characters. Pure; any thread.
namespace CoreFileSystem {

struct FileSystemNameCompatibility {
    /// The marker words and the characters they stand for, in their stored order.
    static QList<std::pair<QString, QChar>> pairs();
};

QString toEncodedFileSystemCompatible(const QString& text);
QString fromEncodedFileSystemCompatible(const QString& text);

} // namespace CoreFileSystem
