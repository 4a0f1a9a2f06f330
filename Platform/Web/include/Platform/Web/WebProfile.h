#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class QWebEngineProfile;

namespace Platform::Web {

class SchemeHandler;

/// The web settings shared by the pages of one book: an off-the-record engine profile whose
/// pages read files only through the book scheme, from the folders given here. Local content
/// reaches neither `file:` URLs nor remote ones: every request other than the book scheme,
/// `data:`, `blob:` and `about:` is blocked before it leaves the engine. Pages cannot open
/// windows or read the clipboard by script. GUI thread; the schemes must be registered
/// (`registerSchemes`) before the application was made.
class WebProfile final : public QObject {
    Q_OBJECT
public:
    explicit WebProfile(QObject* parent = nullptr);
    ~WebProfile() override;

    /// Serves `folder` at "kaviro-book://<host>/".
    void addRoot(const QString& host, const QString& folder);
    /// "kaviro-book://<host>/<relativePath>", the path percent-encoded as needed.
    static QUrl url(const QString& host, const QString& relativePath);

    QWebEngineProfile* profile() const { return m_profile; }
    SchemeHandler& schemeHandler() const { return *m_handler; }

private:
    QWebEngineProfile* m_profile;
    SchemeHandler* m_handler;
};

} // namespace Platform::Web
