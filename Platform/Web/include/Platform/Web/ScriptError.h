#pragma once

#include <Platform/Error.h>

namespace Platform::Web {

/// A script evaluated in a page raised an error (or could not be compiled); `message` is
/// the script's own text of it ("TypeError: x is not a function").
class ScriptError final : public Platform::Error {
public:
    explicit ScriptError(QString message) : m_message(std::move(message)) {}
    const QString& message() const { return m_message; }

    QString typeName() const override { return QStringLiteral("ScriptError"); }
    QString moduleName() const override { return QStringLiteral("PlatformWeb"); }
    QVariantMap errorUserInfo() const override;

private:
    QString m_message;
};

} // namespace Platform::Web
