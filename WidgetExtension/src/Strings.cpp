#include "Strings.h"

#include <Platform/Bundle.h>
#include <Platform/Views/ImageLoader.h>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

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

std::optional<Platform::Image> bundleImage(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9 _.-]*$"));
    if (!plain.match(name).hasMatch() || name.contains(QStringLiteral(".."))) return std::nullopt;
    const auto resources = bundle().resourcePath();
    if (!resources) return std::nullopt;
    const QDir folder(*resources);
    const QString suffix = QFileInfo(name).suffix().toLower();
    const bool hasImageSuffix = suffix == QLatin1String("png") || suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
    for (const QString& candidate : {name + QStringLiteral(".png"), hasImageSuffix ? name : QString()}) {
        if (candidate.isEmpty() || !QFileInfo(folder.filePath(candidate)).isFile()) continue;
        try {
            return Platform::Views::ImageLoader::shared().loadFile(folder.filePath(candidate));
        } catch (const Platform::Views::ImageLoadError&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace Lumetta
