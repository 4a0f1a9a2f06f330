/*
 * Connects the engine's page callbacks to the `WebView`: navigations go to its `decide`, and
 * console messages carrying a marker end a wait for a frame or record a clicked link. Dialogs,
 * file choosers and new windows are answered at once without showing anything. The waiters hold
 * the continuations of suspended calls, and each is taken out of its container before it is
 * resumed, as the resumed code may start another wait or end the view.
 */
#include "WebPage.h"

#include <Platform/Web/WebView.h>

#include <Platform/Error.h>

#include <QCoreApplication>

namespace Platform::Web::detail {

// A wait with an empty key is for whichever load comes next and ends when `anyLoad` is set; the
// others end only on their own key. Matches are moved out first, so that a resumed caller can add
// to `loads` without disturbing the loop.
void WebViewWaiters::loadEnded(const QString& key, bool succeeded, bool anyLoad) {
    std::vector<Load> ended;
    for (auto load = loads.begin(); load != loads.end();) {
        if ((anyLoad && load->key.isEmpty()) || load->key == key) {
            ended.push_back(std::move(*load));
            load = loads.erase(load);
        } else {
            ++load;
        }
    }
    for (const Load& load : ended) {
        load.continuation.resume(succeeded);
    }
}

// Empties all four containers before the first resume: a wait begun by a resumed caller lands in
// the fresh containers and is not cancelled with the old ones. `snapshotting` is left as it is.
void WebViewWaiters::cancelAll() {
    std::vector<Load> ended;
    ended.swap(loads);
    std::map<QString, CheckedThrowingContinuation<void>> drawn;
    drawn.swap(frames);
    std::map<quint64, CheckedThrowingContinuation<QVariant>> evaluated;
    evaluated.swap(evaluations);
    std::deque<CheckedThrowingContinuation<void>> turns;
    turns.swap(snapshotTurns);
    for (const Load& load : ended) {
        load.continuation.resumeThrowing(CancellationError());
    }
    for (const auto& [nonce, frame] : drawn) {
        frame.resumeThrowing(CancellationError());
    }
    for (const auto& [id, evaluation] : evaluated) {
        evaluation.resumeThrowing(CancellationError());
    }
    for (const auto& turn : turns) {
        turn.resumeThrowing(CancellationError());
    }
}

// With B and C queued behind A, A's end resumes B and B's end resumes C, the flag staying set
// throughout; only C's end clears it.
void WebViewWaiters::endSnapshotTurn() {
    if (snapshotTurns.empty()) {
        snapshotting = false;
        return;
    }
    const auto next = snapshotTurns.front();
    snapshotTurns.pop_front();
    next.resume(); // still snapshotting: the turn passes on
}

// Unlike `SchemeHandler::documentKey` this keeps the query: "a.html?x=1#p" becomes "a.html?x=1".
QString loadKey(const QUrl& url) { return url.adjusted(QUrl::RemoveFragment).toString(QUrl::FullyEncoded); }

QString frameMarker() { return QStringLiteral("kaviro-frame-drawn:"); }

QString linkMarker() { return QStringLiteral("kaviro-link-clicked:"); }

// An animation callback runs before its frame is drawn, so the report waits for the second one, by
// which time the first frame is past. The nonce goes unescaped into a quoted string and must hold
// no quote or backslash.
QString frameScript(const QString& nonce) {
    return QStringLiteral("requestAnimationFrame(function () { requestAnimationFrame(function () { "
                          "console.log('%1%2'); }); });")
        .arg(frameMarker(), nonce);
}

NavigationRequest::Kind navigationKind(QWebEnginePage::NavigationType type) {
    switch (type) {
    case QWebEnginePage::NavigationTypeLinkClicked:
        return NavigationRequest::Kind::linkActivated;
    case QWebEnginePage::NavigationTypeTyped:
        return NavigationRequest::Kind::typed;
    case QWebEnginePage::NavigationTypeFormSubmitted:
        return NavigationRequest::Kind::formSubmitted;
    case QWebEnginePage::NavigationTypeBackForward:
        return NavigationRequest::Kind::backForward;
    case QWebEnginePage::NavigationTypeReload:
        return NavigationRequest::Kind::reload;
    case QWebEnginePage::NavigationTypeRedirect:
        return NavigationRequest::Kind::redirect;
    default:
        return NavigationRequest::Kind::other;
    }
}

WebPage::WebPage(QWebEngineProfile* profile, WebView* view) : QWebEnginePage(profile, view), m_view(view) {}

// The engine needs its answer from this very call, so `decide` cannot wait for anything.
bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    NavigationRequest request;
    request.url = url;
    request.kind = navigationKind(type);
    request.isMainFrame = isMainFrame;
    return m_view->decide(request) == NavigationPolicy::allow;
}

QWebEnginePage* WebPage::createWindow(WebWindowType) {
    // Only a page's script asks for a window here (a link a person clicks is followed in the
    // view's own page, see `WebView`): it opens nothing.
    return nullptr;
}

void WebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                       const QString& sourceID) {
    // Frame and link reports come from the application world; a page script cannot forge
    // one, not knowing the nonce. Frame reports' scripts have no source URL.
    const QString link = linkMarker() + m_view->m_linkNonce + QLatin1Char(':');
    if (message.startsWith(link)) {
        // Parsed and written out again, so that the link is stored fully encoded however the page
        // spelled it.
        m_view->m_activatedLink = QUrl(message.mid(link.size())).toString(QUrl::FullyEncoded);
        return;
    }
    if (sourceID.isEmpty() && message.startsWith(frameMarker())) {
        const QString nonce = message.mid(frameMarker().size());
        // A copy of the shared pointer keeps the waiters alive should the resumed code destroy the
        // view.
        auto waiters = m_view->m_waiters;
        // A nonce nobody waits for, such as one already cancelled, is ignored.
        if (const auto found = waiters->frames.find(nonce); found != waiters->frames.end()) {
            const auto continuation = found->second;
            waiters->frames.erase(found);
            continuation.resume();
        }
    }
}

void WebPage::javaScriptAlert(const QUrl&, const QString&) {}

// Any other question gets false, as if cancelled. The text is compared in its translated form, so
// source text and context must match the engine's to the letter, or leaving such a page would be
// refused.
bool WebPage::javaScriptConfirm(const QUrl&, const QString& message) {
    // The engine asks its question before a page with an unload handler is left through this
    // same call: the page is left, as the view's owner asked (a reload, a load of its own).
    return message == QCoreApplication::translate("QWebEnginePage", "Are you sure you want to leave this page? "
                                                                    "Changes that you made may not be saved.");
}

// False means dismissed: the script's `prompt` gets null.
bool WebPage::javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) { return false; }

// An empty list tells the engine that no file was chosen.
QStringList WebPage::chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) { return {}; }

} // namespace Platform::Web::detail
