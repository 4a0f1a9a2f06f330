#include "ModuleBundle.h"

#include <Platform/StringFormat.h>

#include <QLocale>

namespace Utilities::detail {

namespace {
// An address inside this module, for finding the bundle next to its code.
const char bundleFinder = 0;
} // namespace

const Platform::Bundle& moduleBundle() {
    static const Platform::Bundle bundle =
        Platform::findResourceBundle(QStringLiteral("VoreraZadu_Utilities"), &bundleFinder);
    return bundle;
}

QString localizedModuleString(const Platform::Bundle& bundle, const QString& key, const QString& value) {
    const QString text = bundle.localizedString(key, value, QStringLiteral("Localizable"));
    return Platform::formatString(text, {}, QLocale());
}

} // namespace Utilities::detail
