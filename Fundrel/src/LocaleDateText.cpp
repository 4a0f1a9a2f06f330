// The locale's own arrangement of a date, found with ICU's date-pattern generator (the
// counterpart of the platform's date-format templates, which Qt lacks).
#include <Fundrel/Dates.h>

#include <QLocale>

#include <unicode/udat.h>
#include <unicode/udatpg.h>

#include <memory>

namespace Fundrel {

namespace {

struct PatternGeneratorClose {
    void operator()(UDateTimePatternGenerator* generator) const { udatpg_close(generator); }
};
struct DateFormatClose {
    void operator()(UDateFormat* format) const { udat_close(format); }
};

// Day of two digits, full month name, calendar year of four digits.
constexpr char16_t skeleton[] = u"ddMMMMyyyy";

std::optional<QString> icuText(const QDateTime& date, const QByteArray& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UDateTimePatternGenerator, PatternGeneratorClose> generator(
        udatpg_open(locale.constData(), &status));
    if (U_FAILURE(status))
        return std::nullopt;
    UChar pattern[128];
    const int32_t patternLength =
        udatpg_getBestPattern(generator.get(), skeleton, -1, pattern, std::size(pattern), &status);
    if (U_FAILURE(status) || patternLength >= int32_t(std::size(pattern)))
        return std::nullopt;
    // No time zone given: ICU's default, the system's.
    const std::unique_ptr<UDateFormat, DateFormatClose> format(
        udat_open(UDAT_PATTERN, UDAT_PATTERN, locale.constData(), nullptr, 0, pattern, patternLength, &status));
    if (U_FAILURE(status))
        return std::nullopt;
    UChar text[256];
    const int32_t textLength =
        udat_format(format.get(), UDate(date.toMSecsSinceEpoch()), text, std::size(text), nullptr, &status);
    if (U_FAILURE(status) || textLength >= int32_t(std::size(text)))
        return std::nullopt;
    return QString(reinterpret_cast<const QChar*>(text), textLength);
}

} // namespace

QString localeBasedString(const QDateTime& date)
{
    const QLocale locale;
    if (const auto text = icuText(date, locale.name().toUtf8()))
        return *text;
    return locale.toString(date.toLocalTime(), QStringLiteral("dd MMMM yyyy"));
}

} // namespace Fundrel
