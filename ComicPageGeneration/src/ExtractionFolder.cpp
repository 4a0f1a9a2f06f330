/*
 * Compares cleaned absolute paths as text to decide whether a path lies strictly below a folder.
 */
#include <ComicPageGeneration/ExtractionFolder.h>

#include <QDir>

namespace ComicPageGeneration {

bool isInsideFolder(const CoreFileSystem::Path& path, const CoreFileSystem::Path& folder) {
    const QString cleanFolder = QDir::cleanPath(folder.absolutePath());
    const QString cleanPath = QDir::cleanPath(path.absolutePath());
    if (cleanFolder.isEmpty() || cleanFolder == QStringLiteral("/")) {
        return false;
    }
    // The added slash keeps "/tmp/A10/1.jpg" from counting as inside "/tmp/A1".
    return cleanPath.startsWith(cleanFolder + QLatin1Char('/')) && cleanPath.size() > cleanFolder.size() + 1;
}

} // namespace ComicPageGeneration
