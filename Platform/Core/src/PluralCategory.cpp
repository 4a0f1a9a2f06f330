#include <Platform/StringFormat.h>

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Platform {

namespace {

// ICU's plural rules are costly to build; one set per locale is kept for the process.
// Their const members are safe to call from several threads.
const icu::PluralRules* rulesFor(const QLocale& locale) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<icu::PluralRules>> cache;

    std::string name = locale.language() == QLocale::C ? std::string("en")
                                                         : locale.bcp47Name().toStdString();
    std::lock_guard lock(mutex);
    auto found = cache.find(name);
    if (found != cache.end()) {
        return found->second.get();
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::PluralRules> rules(
        icu::PluralRules::forLocale(icu::Locale::forLanguageTag(name, status), status));
    if (U_FAILURE(status)) {
        rules.reset();
    }
    return cache.emplace(name, std::move(rules)).first->second.get();
}

} // namespace

QString pluralCategory(const QLocale& locale, double number) {
    const icu::PluralRules* rules = rulesFor(locale);
    if (!rules) {
        return QStringLiteral("other");
    }
    const icu::UnicodeString keyword = rules->select(number);
    return QString(reinterpret_cast<const QChar*>(keyword.getBuffer()), keyword.length());
}

} // namespace Platform
