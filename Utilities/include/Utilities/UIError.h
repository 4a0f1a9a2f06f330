#pragma once

#include <Utilities/NSErrorTransformable.h>

#include <optional>

namespace Utilities {

/// An inconsistency a screen meets in its own state. The domain name
/// "UIError.<domain>.<code>" tells errors apart; every code answers 0.
class UIError final : public NSErrorTransformable {
public:
    enum class Code {
        indexOutOfBounds,
        inconsistency,
        doublePageIndexPathNotFound,
        dataSourceInconsistency,
        favoriteRouteIsInvalid,
        sfSymbolDoesNotExist,
        rootLibraryViewControllerMissing,
        unknownSceneFromConfiguration,
        unknownSceneFromActivity,
        realmInitializationRaceCondition,
    };

    /// The case name.
    static QString rawValue(Code code);
    /// The code whose case name is exactly `rawValue` (case-sensitive); nothing otherwise.
    static std::optional<Code> codeFromRawValue(const QString& rawValue);

    /// `domain` names the area that failed; both it and `userInfo` are the raiser's choice.
    UIError(Code code, QString domain, std::optional<QVariantMap> userInfo)
        : m_code(code), m_domain(std::move(domain)), m_userInfo(std::move(userInfo)) {}

    Code code() const { return m_code; }
    const QString& domain() const { return m_domain; }
    const std::optional<QVariantMap>& userInfo() const { return m_userInfo; }

    QString typeName() const override { return QStringLiteral("UIError"); }
    QString moduleName() const override { return QStringLiteral("Utilities"); }
    qint64 errorCode() const override { return 1; }

    QString transformableDomainName() const override;
    qint64 transformableErrorCode() const override { return 0; }
    std::optional<QVariantMap> transformableUserInfo() const override { return m_userInfo; }

private:
    Code m_code;
    QString m_domain;
    std::optional<QVariantMap> m_userInfo;
};

} // namespace Utilities
