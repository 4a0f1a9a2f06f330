#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

namespace Platform::Web {

/// Serves the book scheme: each host is a folder, and only files inside it are served
/// (see `resolveInRoot`), with the MIME type of their extension. Documents made in memory
/// (a page's rewritten HTML) are served as UTF-8 HTML at the URL they are given. Everything
/// else fails: unknown hosts and methods other than GET are denied, missing or escaping files
/// are not found, unknown types are denied. GUI thread.
class SchemeHandler final : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    explicit SchemeHandler(QObject* parent = nullptr);

    /// Serves `folder` under `host` (lower case); replaces an earlier folder of that host.
    void setRoot(const QString& host, const QString& folder);
    /// Serves `html` at `url` (fragment and query ignored) until `removeDocument` with the
    /// returned token; a later document at the same URL wins while it is there.
    quint64 setDocument(const QUrl& url, const QByteArray& html);
    void removeDocument(quint64 token);

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    struct Document {
        quint64 token;
        QString key;
        QByteArray html;
    };
    static QString documentKey(const QUrl& url);

    QHash<QString, QString> m_roots;
    QList<Document> m_documents;
    quint64 m_nextToken = 1;
};

} // namespace Platform::Web
