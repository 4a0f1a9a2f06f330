/*
 * Answers the engine's GET requests from two sources: HTML documents held in memory, then files in
 * the folder set for the URL's host. A request passes the checks in order (method, host, held
 * document, suffix, file), and the first that settles it replies or fails the job. A held document
 * therefore hides a file of the same URL, and still needs its host to have a root.
 */
#include <Platform/Web/SchemeHandler.h>

#include <Platform/Web/ContentRoot.h>
#include <Platform/Web/MimeTypes.h>

#include <QBuffer>
#include <QFile>
#include <QWebEngineUrlRequestJob>

namespace Platform::Web {

SchemeHandler::SchemeHandler(QObject* parent) : QWebEngineUrlSchemeHandler(parent) {}

void SchemeHandler::setRoot(const QString& host, const QString& folder) { m_roots.insert(host.toLower(), folder); }

// Query and fragment do not tell documents apart: "/a/../b.html?x=1#p" and "/b.html" on one host
// share a key.
QString SchemeHandler::documentKey(const QUrl& url) {
    return url.adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery | QUrl::NormalizePathSegments)
        .toString(QUrl::FullyEncoded);
}

// One URL may hold several documents at once; the token lets `removeDocument` take away just its
// own.
quint64 SchemeHandler::setDocument(const QUrl& url, const QByteArray& html) {
    const quint64 token = m_nextToken++;
    m_documents.append({token, documentKey(url), html});
    return token;
}

void SchemeHandler::removeDocument(quint64 token) {
    m_documents.removeIf([token](const Document& document) { return document.token == token; });
}

void SchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    if (job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const QUrl url = job->requestUrl();
    const auto root = m_roots.constFind(url.host().toLower());
    if (root == m_roots.constEnd()) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const QString key = documentKey(url);
    // Newest first: after a second `setDocument` for a URL the later HTML is served, and the
    // earlier one again once the later is removed.
    for (auto document = m_documents.crbegin(); document != m_documents.crend(); ++document) {
        if (document->key == key) {
            // The job owns the buffer, which must last as long as the engine reads from it.
            auto* buffer = new QBuffer(job);
            buffer->setData(document->html);
            // An HTML string, parsed as HTML whatever its name, and always handed over as UTF-8.
            job->reply("text/html; charset=utf-8", buffer);
            return;
        }
    }
    // Decoded first, so that `resolveInRoot` checks the very characters the file lookup uses: an
    // encoded dot or slash counts as a plain one.
    const QString path = url.path(QUrl::FullyDecoded);
    const std::optional<QByteArray> type = mimeTypeForPath(path);
    if (!type) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const std::optional<QString> file = resolveInRoot(*root, path);
    if (!file) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto* reply = new QFile(*file, job);
    if (!reply->open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    job->reply(*type, reply);
}

} // namespace Platform::Web
