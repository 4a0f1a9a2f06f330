#include <Platform/Web/ContentRoot.h>

#include <QDir>
#include <QFileInfo>

namespace Platform::Web {

std::optional<QString> resolveInRoot(const QString& rootFolder, const QString& urlPath) {
    if (!urlPath.startsWith(QLatin1Char('/')) || urlPath.contains(QLatin1Char('\\')) ||
        urlPath.contains(QChar(0))) {
        return std::nullopt;
    }
    const QStringList segments = urlPath.mid(1).split(QLatin1Char('/'));
    for (const QString& segment : segments) {
        if (segment == QLatin1String("..") || segment == QLatin1String(".")) {
            return std::nullopt;
        }
    }
    const QString root = QFileInfo(rootFolder).canonicalFilePath();
    if (root.isEmpty()) {
        return std::nullopt;
    }
    const QFileInfo file(root + urlPath);
    // The canonical path resolves every symbolic link on the way: a link that leads out of
    // the folder gives a path outside it.
    const QString canonical = file.canonicalFilePath();
    if (canonical.isEmpty() || !canonical.startsWith(root + QLatin1Char('/')) || !QFileInfo(canonical).isFile()) {
        return std::nullopt;
    }
    return canonical;
}

} // namespace Platform::Web
