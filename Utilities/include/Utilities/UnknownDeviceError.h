/*
 * Carries one hardware model string as an error. The string is set at construction and feeds both
 * the transformable domain name and the user information, so the two agree.
 */
#pragma once

#include <Utilities/NSErrorTransformable.h>

namespace Utilities {

/// A hardware model the program does not recognise. Domain name
/// "UnknownDevice.<hardware model>", code 404, user information "hardware_model".
class UnknownDeviceError final : public NSErrorTransformable {
public:
    explicit UnknownDeviceError(QString hardwareModel) : m_hardwareModel(std::move(hardwareModel)) {}

    const QString& hardwareModel() const { return m_hardwareModel; }

    QString typeName() const override { return QStringLiteral("UnknownDeviceError"); }
    QString moduleName() const override { return QStringLiteral("Utilities"); }
    qint64 errorCode() const override { return 1; }

    // Model "X1" gives "UnknownDevice.X1", so different models report under different domains; an
    // empty model leaves just "UnknownDevice." with its final dot.
    QString transformableDomainName() const override {
        return QStringLiteral("UnknownDevice.") + m_hardwareModel;
    }
    qint64 transformableErrorCode() const override { return 404; }
    std::optional<QVariantMap> transformableUserInfo() const override {
        return QVariantMap{{QStringLiteral("hardware_model"), m_hardwareModel}};
    }

private:
    QString m_hardwareModel;
};

} // namespace Utilities
