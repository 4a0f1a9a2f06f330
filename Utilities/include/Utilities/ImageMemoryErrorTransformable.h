#pragma once

#include <Utilities/NSErrorTransformable.h>

#include <Fundrel/ImageMemoryError.h>

namespace Utilities {

/// `Fundrel::ImageMemoryError` taking part in the error model: `asTransformableError` gives
/// this for a thrown image memory error. Domain name "unableToFitImageInMemory", code 0,
/// user information "estimatedSize" and "freeMemory" (unsigned 64-bit), and the localized
/// description "Unable to fit image in memory. Estimated size: <n>, free memory: <n>".
class ImageMemoryErrorTransformable final : public NSErrorTransformable {
public:
    explicit ImageMemoryErrorTransformable(Fundrel::ImageMemoryError error) : m_error(std::move(error)) {}

    const Fundrel::ImageMemoryError& error() const { return m_error; }

    QString typeName() const override { return m_error.typeName(); }
    QString moduleName() const override { return m_error.moduleName(); }
    qint64 errorCode() const override { return m_error.errorCode(); }
    QVariantMap errorUserInfo() const override { return m_error.errorUserInfo(); }

    QString transformableDomainName() const override { return QStringLiteral("unableToFitImageInMemory"); }
    qint64 transformableErrorCode() const override { return 0; }
    std::optional<QVariantMap> transformableUserInfo() const override;
    std::optional<QString> transformableLocalizedDescription() const override;

private:
    Fundrel::ImageMemoryError m_error;
};

} // namespace Utilities
