/*
 * Converts UI error codes to text names and back through one shared table, and appends that name
 * to the error's domain.
 */
#include <Utilities/UIError.h>

#include <array>

namespace Utilities {

namespace {

// Indexed by the numeric value of Code in both directions, so the entries must keep the
// enumeration's order: value 1 is "inconsistency".
constexpr std::array<const char*, 10> rawValues = {
    "indexOutOfBounds",
    "inconsistency",
    "doublePageIndexPathNotFound",
    "dataSourceInconsistency",
    "favoriteRouteIsInvalid",
    "sfSymbolDoesNotExist",
    "rootLibraryViewControllerMissing",
    "unknownSceneFromConfiguration",
    "unknownSceneFromActivity",
    "realmInitializationRaceCondition",
};

} // namespace

QString UIError::rawValue(Code code) {
    return QString::fromLatin1(rawValues[std::size_t(code)]);
}

// The match is exact, case included; a name outside the table gives nullopt.
std::optional<UIError::Code> UIError::codeFromRawValue(const QString& rawValue) {
    for (std::size_t i = 0; i < rawValues.size(); ++i) {
        if (rawValue == QLatin1String(rawValues[i])) {
            return Code(i);
        }
    }
    return std::nullopt;
}

QString UIError::transformableDomainName() const {
    return QStringLiteral("UIError.") + m_domain + QLatin1Char('.') + rawValue(m_code);
}

} // namespace Utilities
