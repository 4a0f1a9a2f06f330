/*
 * Builds an off-the-record engine profile in which pages can load only book content and data
 * already in memory. Every request first meets the interceptor, which judges it by scheme alone;
 * one for the book scheme then goes to the handler, which looks to the folders registered through
 * `addRoot`. `url` makes the matching addresses, so the host given to it should be one that
 * `addRoot` was given. The settings switch off further engine features that a book's page has no
 * use for.
 */
#include <Platform/Web/WebProfile.h>

#include <Platform/Web/SchemeHandler.h>
#include <Platform/Web/Schemes.h>

#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

namespace Platform::Web {

namespace {

// The last gate before a request leaves the engine: pages of a book read nothing but the
// book scheme and inline data, whatever else a navigation policy or a page asks for.
class LocalOnlyInterceptor final : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QString scheme = info.requestUrl().scheme();
        // Any scheme not listed is refused: an image at an https address yields "https", matches
        // none of the four, and is blocked.
        const bool allowed = scheme == bookScheme() || scheme == QLatin1String("data") ||
                             scheme == QLatin1String("blob") || scheme == QLatin1String("about");
        info.block(!allowed);
    }
};

} // namespace

WebProfile::WebProfile(QObject* parent)
    : QObject(parent), m_profile(new QWebEngineProfile(this)), m_handler(new SchemeHandler(this)) {
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_profile->setSpellCheckEnabled(false);
    // The profile does not take ownership of an interceptor, so parenting it to the profile is
    // what frees it.
    m_profile->setUrlRequestInterceptor(new LocalOnlyInterceptor(m_profile));
    m_profile->installUrlSchemeHandler(bookScheme().toLatin1(), m_handler);

    QWebEngineSettings* settings = m_profile->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    settings->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    settings->setAttribute(QWebEngineSettings::AllowGeolocationOnInsecureOrigins, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    // Otherwise the engine would put an error page of its own in place of a document that failed
    // to load.
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    settings->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    settings->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    settings->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
    // A book's documents are UTF-8 unless they declare otherwise (a byte order mark, a
    // charset, an XML declaration's encoding); the engine's own default is Windows-1252.
    settings->setDefaultTextEncoding(QStringLiteral("utf-8"));
}

WebProfile::~WebProfile() = default;

void WebProfile::addRoot(const QString& host, const QString& folder) { m_handler->setRoot(host, folder); }

QUrl WebProfile::url(const QString& host, const QString& relativePath) {
    QUrl url;
    url.setScheme(bookScheme());
    url.setHost(host);
    QString path = relativePath;
    // A URL with a host is invalid unless its path begins with a slash: "text/a.xhtml" becomes
    // "/text/a.xhtml".
    if (!path.startsWith(QLatin1Char('/'))) {
        path.prepend(QLatin1Char('/'));
    }
    // Decoded mode takes the path as a plain file name: in "a#1.xhtml" the "#" is encoded as "%23"
    // and starts no fragment. A caller that wants a fragment or query must therefore set it on the
    // returned URL.
    url.setPath(path, QUrl::DecodedMode);
    return url;
}

} // namespace Platform::Web
