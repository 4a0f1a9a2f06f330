/*
 * Gives the error's message as its user info's one entry.
 */
#include <Platform/Web/ScriptError.h>

namespace Platform::Web {

QVariantMap ScriptError::errorUserInfo() const {
    return {{QStringLiteral("NSLocalizedDescription"), m_message}};
}

} // namespace Platform::Web
