/*
 * Presents an image memory error as user info and as text, both from the same two sizes. The user
 * info stores them as quint64, so readers find one fixed type.
 */
#include <Utilities/ImageMemoryErrorTransformable.h>

namespace Utilities {

std::optional<QVariantMap> ImageMemoryErrorTransformable::transformableUserInfo() const {
    return QVariantMap{{QStringLiteral("estimatedSize"), QVariant::fromValue<quint64>(m_error.estimatedSize())},
                       {QStringLiteral("freeMemory"), QVariant::fromValue<quint64>(m_error.freeMemory())}};
}

std::optional<QString> ImageMemoryErrorTransformable::transformableLocalizedDescription() const {
    return QStringLiteral("Unable to fit image in memory. Estimated size: %1, free memory: %2")
        .arg(m_error.estimatedSize())
        .arg(m_error.freeMemory());
}

} // namespace Utilities
