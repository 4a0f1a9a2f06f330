/*
 * Checks the text's form with a pattern, then lets the C locale convert it, whatever the user's
 * locale.
 */
#include "CNumber.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace zEREZed::detail {

std::optional<double> parseCNumber(const QString& text) {
    static const QRegularExpression number(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!number.match(text).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    // "1e999" fits the pattern but no double, and is refused here.
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

} // namespace zEREZed::detail
