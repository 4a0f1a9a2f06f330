#include "ModuleBundle.h"

#include <Platform/StringFormat.h>

#include <QLocale>

namespace ComicPageGeneration::detail {

namespace {
// An address inside this module, for finding the bundle next to its code.
const char bundleFinder = 0;
} // namespace

const Platform::Bundle& moduleBundle() {
    static const Platform::Bundle bundle =
        Platform::findResourceBundle(QStringLiteral("VoreraZadu_ComicPageGeneration"), &bundleFinder);
    return bundle;
}

QString localizedString(const QString& key, const QString& value) {
    const QString text = moduleBundle().localizedString(key, value, QStringLiteral("Localizable"));
    return Platform::formatString(text, {}, QLocale());
}

} // namespace ComicPageGeneration::detail
