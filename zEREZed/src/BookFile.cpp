/*
 * Reads a whole file into memory, first checking, when a book folder is given, that the file's
 * resolved path lies below it.
 */
#include "BookFile.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

namespace zEREZed::detail {

namespace {
Q_LOGGING_CATEGORY(bookFileLog, "zEREZed.BookFile")
}

std::optional<QByteArray> readBookFile(const QString& path, const std::optional<QString>& bookFolder) {
    if (bookFolder) {
        // canonicalFilePath is empty for a path that does not exist, so a missing file ends here.
        const QString folder = QFileInfo(*bookFolder).canonicalFilePath();
        const QString file = QFileInfo(path).canonicalFilePath();
        if (folder.isEmpty() || file.isEmpty()) {
            return std::nullopt;
        }
        // The added "/" keeps "/books/ab/x" from passing as inside "/books/a".
        if (!file.startsWith(folder + u'/')) {
            qCWarning(bookFileLog, "Refused a file that leads out of the book: %s", qPrintable(path));
            return std::nullopt;
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace zEREZed::detail
