/*
 * Wraps one refusal reason in the platform's error type, so that callers can catch it as a
 * Platform::Error or compare it by case.
 */
#pragma once

#include <Platform/Error.h>

namespace KaviroUI {

/// What the theme manager refuses.
class ThemeError final : public Platform::Error {
public:
    enum class Case { cannotDeleteBuiltInTheme };

    explicit ThemeError(Case value) : m_case(value) {}
    Case value() const { return m_case; }

    /// "Built-in themes cannot be deleted".
    QString errorDescription() const;

    QString typeName() const override { return QStringLiteral("ThemeError"); }
    QString moduleName() const override { return QStringLiteral("KaviroUI"); }
    // The code is the enumerator's position, 0 for cannotDeleteBuiltInTheme, so new cases belong
    // at the end.
    qint64 errorCode() const override { return qint64(m_case); }
    QVariantMap errorUserInfo() const override;

    friend bool operator==(const ThemeError& a, const ThemeError& b) { return a.m_case == b.m_case; }

private:
    Case m_case;
};

} // namespace KaviroUI
