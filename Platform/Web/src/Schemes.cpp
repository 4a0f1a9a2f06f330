#include <Platform/Web/Schemes.h>

#include <QWebEngineProfile>
#include <QWebEngineUrlScheme>

namespace Platform::Web {

QString bookScheme() { return QStringLiteral("kaviro-book"); }

QString messageHost() { return QStringLiteral("message"); }

void registerSchemes() {
    static const bool registered = [] {
        QWebEngineUrlScheme scheme(bookScheme().toLatin1());
        // Host and port: each host is a folder of its own, and so its own origin.
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
        scheme.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
        // Secure, and not local: a page of a non-local scheme can never reach `file:` URLs. The
        // page's content security policy is kept (no ContentSecurityPolicyIgnored), and no flag
        // grants access to other content.
        scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
        QWebEngineUrlScheme::registerScheme(scheme);
        return true;
    }();
    (void)registered;
}

void startEngine() {
    // The default profile is made in the engine's context, which starts the engine.
    static QWebEngineProfile* const profile = QWebEngineProfile::defaultProfile();
    (void)profile;
}

} // namespace Platform::Web
