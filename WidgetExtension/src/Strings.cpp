#include "Strings.h"

#include <Platform/Bundle.h>
#include <Platform/Views/ImageLoader.h>

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <mutex>

namespace Lumetta {

namespace {

const Platform::Bundle& bundle() {
    static int token = 0; // an address inside this library: its bundle lies beside it
    static const Platform::Bundle found = Platform::findResourceBundle(QStringLiteral("Lumetta_Lumetta"), &token);
    return found;
}

} // namespace

QString localized(const QString& key, const QString& english) {
    static std::mutex mutex;
    static QHash<QString, QString> cache;
    std::lock_guard lock(mutex);
    const auto cached = cache.constFind(key);
    if (cached != cache.constEnd()) return *cached;
    QString text = bundle().localizedString(key, english.isEmpty() ? key : english, QStringLiteral("Localizable"));
    text.replace(QStringLiteral("%%"), QStringLiteral("%"));
    cache.insert(key, text);
    return text;
}

namespace {

// The image files of the bundle, listed once: a name is looked up among them and never
// joined into a path, so no name can reach a file outside the bundle.
const QHash<QString, QString>& bundleImages() {
    static const QHash<QString, QString> images = [] {
        QHash<QString, QString> found;
        const auto resources = bundle().resourcePath();
        if (!resources) return found;
        const QFileInfoList files = QDir(*resources).entryInfoList({QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")},
                                                                   QDir::Files);
        for (const QFileInfo& file : files) {
            found.insert(file.fileName(), file.absoluteFilePath());
            if (file.suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0) found.insert(file.completeBaseName(), file.absoluteFilePath());
        }
        return found;
    }();
    return images;
}

} // namespace

std::optional<Platform::Image> bundleImage(const QString& name) {
    const auto path = bundleImages().constFind(name);
    if (path == bundleImages().constEnd()) return std::nullopt;
    try {
        return Platform::Views::ImageLoader::shared().loadFile(*path);
    } catch (const Platform::Views::ImageLoadError&) {
        return std::nullopt;
    }
}

} // namespace Lumetta
