#pragma once

#include <Platform/Web/NavigationRequest.h>

#include <Platform/Concurrency/Continuation.h>

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QWebEnginePage>

#include <deque>
#include <map>
#include <vector>

namespace Platform::Web {

class WebView;

namespace detail {

/// What a view's awaiting callers wait for; resumed by the page's signals, and with the
/// cancellation error when the view goes.
struct WebViewWaiters {
    struct Load {
        QString key; // empty: the next finished load, whatever its URL
        CheckedThrowingContinuation<bool> continuation;
    };
    std::vector<Load> loads;
    std::map<QString, CheckedThrowingContinuation<void>> frames;
    /// Script evaluations the engine has not answered yet: the engine drops their callbacks
    /// unanswered when the page goes, so the view ends them itself.
    std::map<quint64, CheckedThrowingContinuation<QVariant>> evaluations;
    quint64 nextEvaluation = 0;
    /// URLs the policy refused, whose aborted loads are no finished loads of the page.
    QList<QString> refused;
    /// Snapshots take turns, each with its own mark on the page: one under way, the others
    /// waiting for their turn.
    bool snapshotting = false;
    std::deque<CheckedThrowingContinuation<void>> snapshotTurns;
    quint64 snapshots = 0;

    /// Hands the turn to the next snapshot waiting, if any.
    void endSnapshotTurn();

    /// Resumes the waiters of `key` (and, when `anyLoad`, those of any load).
    void loadEnded(const QString& key, bool succeeded, bool anyLoad = true);
    void cancelAll();
};

/// The key under which loads are matched: the URL without fragment.
QString loadKey(const QUrl& url);

/// The marker of the console lines by which the page tells that a frame was drawn.
QString frameMarker();
/// The script, run in the application world, that reports the second animation frame
/// from now under `nonce`.
QString frameScript(const QString& nonce);

/// The marker of the console lines by which the application world tells of a link a person
/// clicked: the marker, the view's nonce, ":" and the link's URL.
QString linkMarker();

NavigationRequest::Kind navigationKind(QWebEnginePage::NavigationType type);

/// The page of a `WebView`: routes navigation requests, window requests and the frame
/// reports of the application world to its view.
///
/// None of its answers to the engine turns an event loop: the engine's own dialogs (alert,
/// confirm, prompt, a file chooser) would each run one inside the engine's call, while the
/// page, held by its dialog, answers nothing and may be given up, or its view closed, under
/// that call. A page's dialogs are answered as dismissed and never shown.
class WebPage final : public QWebEnginePage {
    Q_OBJECT
public:
    WebPage(QWebEngineProfile* profile, WebView* view);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                  const QString& sourceID) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& message, const QString& defaultValue,
                          QString* result) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                            const QStringList& acceptedMimeTypes) override;

private:
    WebView* m_view;
};

} // namespace detail
} // namespace Platform::Web
