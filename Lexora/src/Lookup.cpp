#include "Lookup.h"

#include <Platform/Logger.h>

namespace Lexora::detail {

namespace {

const QString kTable = QStringLiteral("Localizable");

// Its address names this library's code when the bundle next to it is asked for.
const char bundleFinder = 0;

const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Lexora"), QStringLiteral("L10nGlobal"));
    return instance;
}

} // namespace

const Platform::Bundle& stringsBundle() {
    static const Platform::Bundle bundle = Platform::findResourceBundle(
        QStringLiteral("Fundrel_Lexora"), &bundleFinder, QStringLiteral("Lexora/resource_bundle_accessor"), 44);
    return bundle;
}

QString lookupIn(const Platform::Bundle& bundle, const QString& key, const QString& fallback,
                 const QList<Platform::FormatArgument>& arguments, const QLocale& locale) {
    const Platform::LocalizedFormat found = bundle.localizedFormat(key, fallback, kTable);
    const Platform::FormattedString formatted = Platform::formatChecked(found, arguments, locale);
    if (formatted.fits) {
        return formatted.text;
    }
    // A translation whose conversions do not fit the arguments: show English rather than
    // a broken text. The English table carries the plural rules the code default lacks.
    logger().error("The text of \"%@\" does not fit its %ld argument(s): \"%@\"", key,
                   qint64(arguments.size()), found.format);
    if (bundle.localizations().contains(QStringLiteral("en"))) {
        const Platform::LocalizedFormat english = bundle.localizedFormat(key, fallback, kTable, QStringLiteral("en"));
        const Platform::FormattedString englishText = Platform::formatChecked(english, arguments, locale);
        if (englishText.fits) {
            return englishText.text;
        }
    }
    return Platform::formatChecked(Platform::LocalizedFormat(fallback), arguments, locale).text;
}

QString lookup(const QString& key, const QString& fallback, const QList<Platform::FormatArgument>& arguments) {
    return lookupIn(stringsBundle(), key, fallback, arguments, QLocale());
}

} // namespace Lexora::detail
