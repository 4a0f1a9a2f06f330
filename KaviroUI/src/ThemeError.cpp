/*
 * Turns a theme failure into readable text and offers the same text under the platform's key for
 * localized descriptions.
 */
#include <KaviroUI/ThemeError.h>

#include <Platform/NSError.h>

namespace KaviroUI {

QString ThemeError::errorDescription() const
{
    switch (m_case) {
    case Case::cannotDeleteBuiltInTheme:
        return QStringLiteral("Built-in themes cannot be deleted");
    }
    return {};
}

QVariantMap ThemeError::errorUserInfo() const
{
    return {{Platform::NSLocalizedDescriptionKey, errorDescription()}};
}

} // namespace KaviroUI
