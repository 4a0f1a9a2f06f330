#include <Platform/Web/WebView.h>

#include "SnapshotMarker.h"
#include "WebPage.h"

#include <Platform/Web/SchemeHandler.h>
#include <Platform/Web/Schemes.h>
#include <Platform/Web/ScriptError.h>
#include <Platform/Web/Viewport.h>

#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>

#include <QApplication>
#include <QChildEvent>
#include <QFile>
#include <QFocusEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QTouchEvent>
#include <QUuid>
#include <QWheelEvent>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <vector>
#include <stdexcept>
#include <utility>

#include <signal.h>
#include <sys/types.h>

namespace Platform::Web {

namespace {

quint32 worldId(WebView::World world) {
    return world == WebView::World::main ? QWebEngineScript::MainWorld : QWebEngineScript::ApplicationWorld;
}

// The script as one script string literal (JSON strings are script string literals).
QString scriptLiteral(const QString& script) {
    const QByteArray array = QJsonDocument(QJsonArray{script}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Runs the script in the global scope and hands back its value or its own error, which
// the engine would otherwise only print on the console.
QString wrappedScript(const QString& script) {
    return QStringLiteral("(function () { try { return { \"v\": (0, eval)(%1) }; } "
                          "catch (e) { return { \"e\": String(e) }; } })()")
        .arg(scriptLiteral(script));
}

Async<void> withoutValue(Async<QVariant> call) { co_await std::move(call); }

// Every view of the process (GUI thread): a render process may serve more than one page.
std::vector<WebView*>& liveViews() {
    static std::vector<WebView*> views;
    return views;
}

bool isEngineProcess(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    // The first word: a process the zygote forks may keep its command line as one string.
    return file.open(QIODevice::ReadOnly) &&
           file.readAll().split('\0').first().split(' ').first().endsWith("QtWebEngineProcess");
}

// Whether `pid` is still a render process of the engine (the page's, asked a moment ago) and
// no process that took the number since: an engine process started by another (the zygote
// that forks the renderers, whose command line they keep).
bool isRenderProcess(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 1 || !stat.open(QIODevice::ReadOnly) || !isEngineProcess(pid)) {
        return false;
    }
    // "pid (name) state ppid ...": the name may hold spaces and parentheses.
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    bool number = false;
    const qint64 parent = fields.size() > 1 ? fields[1].toLongLong(&number) : 0;
    return number && parent > 1 && isEngineProcess(parent);
}

// Run in the application world of every frame as its document is made, before any script of
// the page, where the page cannot reach it. A click on a link that the engine dispatches for a
// person (a click, tap or key; never a script's) is told to the view under `nonce`, with the
// link's URL: a link navigation is the person's only when it goes there. Such a link whose
// target would open a new window is followed in the page's own window instead, its target
// "_top" until the click is over: the engine hands it to the policy as the main frame's link
// navigation it is, and a window is only ever asked for by a page's script, which gets none.
// A click with a modifier or the middle button, which the engine would open in a new window
// whatever the target, is followed in the page's window from here.
QString linkScript(const QString& nonce) {
    return QStringLiteral(R"((function () {
  var marker = '%1';
  function hasFrame(view, name) {
    try {
      if (view.name === name) { return true; }
      for (var index = 0; index < view.frames.length; ++index) {
        if (hasFrame(view.frames[index], name)) { return true; }
      }
    } catch (error) {}
    return false;
  }
  function opensWindow(link) {
    var target = link.getAttribute('target');
    if (target === null) {
      var base = document.querySelector('base[target]');
      target = base ? base.getAttribute('target') : '';
    }
    var name = target.toLowerCase();
    if (name === '' || name === '_self' || name === '_parent' || name === '_top') { return false; }
    return name === '_blank' || !hasFrame(window.top, target);
  }
  function clicked(event) {
    if (event.type === 'auxclick' && event.button !== 1) { return; } // a menu's button
    var link = event.isTrusted && event.target instanceof Element
        ? event.target.closest('a[href], a[*|href], area[href]') : null;
    if (!link) { return; }
    var href = link.href;
    var url;
    try {
      url = typeof href === 'string' ? href : new URL(href.baseVal, link.baseURI).href;
      console.log(marker + url);
    } catch (error) { return; }
    if (event.type === 'auxclick' || event.ctrlKey || event.metaKey || event.shiftKey) {
      // The engine opens such a click in a new window whatever the target: followed here.
      event.preventDefault();
      if (!/^javascript:/i.test(url)) { window.top.location.href = url; }
      return;
    }
    if (!opensWindow(link)) { return; }
    var before = link.getAttribute('target');
    link.setAttribute('target', '_top');
    setTimeout(function () {
      if (before === null) { link.removeAttribute('target'); } else { link.setAttribute('target', before); }
    }, 0);
  }
  addEventListener('click', clicked, true);
  addEventListener('auxclick', clicked, true);
})();)")
        .arg(detail::linkMarker() + nonce + QLatin1Char(':'));
}

// Run in the main world of every frame as its document is made: a page's `window.open` gives
// null. A page that finds the engine's own one elsewhere still opens nothing (`createWindow`).
QString noWindowScript() {
    return QStringLiteral("Object.defineProperty(window, 'open', {value: function open() { return null; },"
                          " writable: true, configurable: true, enumerable: true});");
}

} // namespace

WebView::WebView(WebProfile& profile, QWidget* parent)
    : QWebEngineView(parent), m_profile(&profile), m_page(new detail::WebPage(profile.profile(), this)),
      m_waiters(std::make_shared<detail::WebViewWaiters>()) {
    setPage(m_page);
    connect(m_page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
            return;
        }
        const QString key = detail::loadKey(info.url());
        const bool succeeded = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus;
        if (!succeeded && m_waiters->refused.removeOne(key)) {
            return; // a navigation the policy refused: the page itself stays as it was
        }
        // A new document: frames asked for in the old one are asked for again in it.
        for (const auto& [nonce, frame] : m_waiters->frames) {
            m_page->runJavaScript(detail::frameScript(nonce), QWebEngineScript::ApplicationWorld);
        }
        m_waiters->loadEnded(key, succeeded);
    });
    // Before any other listener, so that a drag begins before its first movement is told.
    connect(m_page, &QWebEnginePage::scrollPositionChanged, this, [this](const QPointF& enginePosition) {
        const QPointF position = fromEngine(enginePosition);
        if (m_pageTarget && std::abs(position.x() - *m_pageTarget) < 0.5) {
            m_pageTarget.reset();
        }
        const QPointF previous = std::exchange(m_lastScrollPosition, position);
        if (!m_scrollGestures.isDragging()) {
            m_dragStartPosition = previous; // this movement may begin a drag
        }
        m_scrollGestures.scrolled();
        if (std::exchange(m_animatedScrollLanding, false)) {
            m_scrollGestures.animatedScrollStarted(); // its rest counts from here
        }
    });
    m_scrollGestures.settle = [this] { return settleOnPage(); };
    m_linkNonce = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const std::pair<QString, quint32> frameScripts[] = {
        {linkScript(m_linkNonce), QWebEngineScript::ApplicationWorld},
        {noWindowScript(), QWebEngineScript::MainWorld},
    };
    for (const auto& [source, world] : frameScripts) {
        QWebEngineScript script;
        script.setName(QStringLiteral("kaviro-links"));
        script.setSourceCode(source);
        script.setWorldId(world);
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setRunsOnSubFrames(true);
        m_page->scripts().insert(script);
    }
    liveViews().push_back(this);
    // A process that ended answers nothing more: what waits on it would wait for good.
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this, [this] {
        if (std::exchange(m_endingRenderProcess, false)) {
            return; // ended by `endRenderProcess`, which ended the waits then (a load may follow)
        }
        m_renderProcessEnded = true;
        m_waiters->cancelAll();
    });
}

WebView::~WebView() {
    std::erase(liveViews(), this);
    m_waiters->cancelAll();
    if (m_profile && m_documentToken != 0) {
        m_profile->schemeHandler().removeDocument(m_documentToken);
    }
}

void WebView::setNavigationPolicy(Policy policy) { m_policy = std::move(policy); }

void WebView::endRenderProcess() {
    const qint64 pid = m_page->renderProcessPid();
    m_renderProcessEnded = true;
    m_page->triggerAction(QWebEnginePage::Stop);
    // Ended from here, at once: the engine would end it only once the view went, which what
    // waits on the page may put off for good. A process that also serves another view is
    // left to end with the last of them.
    const auto& views = liveViews();
    const bool shared = std::any_of(views.begin(), views.end(), [this, pid](WebView* view) {
        return view != this && view->m_page->renderProcessPid() == pid;
    });
    if (pid > 0 && !shared && isRenderProcess(pid) && ::kill(static_cast<pid_t>(pid), SIGKILL) == 0) {
        m_endingRenderProcess = true;
    }
    m_waiters->cancelAll();
}

void WebView::setOnScreen(bool onScreen) { m_onScreen = onScreen; }

void WebView::setFitsViewport(bool fits) {
    m_fitsViewport = fits;
    applyViewportScale();
}

void WebView::resizeEvent(QResizeEvent* event) {
    QWebEngineView::resizeEvent(event);
    applyViewportScale();
}

void WebView::applyViewportScale() {
    double scale = 1;
    if (m_fitsViewport && m_declaredViewport && !size().isEmpty()) {
        scale = std::clamp(viewportScale(*m_declaredViewport, QSizeF(size())), 0.25, 5.0);
    } else if (!m_fitsViewport) {
        return; // whoever uses the view sets its zoom
    }
    if (!qFuzzyCompare(m_page->zoomFactor(), scale)) {
        m_page->setZoomFactor(scale);
    }
}

void WebView::showOffScreen(QSize size) {
    setAttribute(Qt::WA_DontShowOnScreen, true);
    resize(size);
    show();
}

NavigationPolicy WebView::decide(NavigationRequest request) {
    const QString engineUrl = request.url.toString(QUrl::FullyEncoded);
    // A page message: "kaviro-book://message/<scheme>/<content>" reaches the policy as
    // "<scheme>:///<content>" (the engine hands on no navigation of a scheme it has no handler
    // for), and never loads.
    bool message = false;
    if (request.url.scheme() == bookScheme() && request.url.host() == messageHost()) {
        const QString path = request.url.path(QUrl::FullyEncoded).mid(1);
        const qsizetype slash = path.indexOf(QLatin1Char('/'));
        const QString scheme = path.left(slash);
        if (slash > 0 && !scheme.contains(QLatin1Char(':'))) {
            QString text = scheme + QStringLiteral(":///") + path.mid(slash + 1);
            if (request.url.hasQuery()) {
                text += QLatin1Char('?') + request.url.query(QUrl::FullyEncoded);
            }
            request.url = QUrl(text);
            message = true;
        } else {
            return NavigationPolicy::cancel;
        }
    }
    if (request.kind == NavigationRequest::Kind::linkActivated) {
        // The person's link: where the link a person clicked goes, and only that (a page's
        // script that navigates in the listener of their click is not the person).
        request.userActivated = m_userInputPending && m_activatedLink == engineUrl;
        if (request.userActivated) {
            m_userInputPending = false;
            m_activatedLink.reset();
        }
    }
    NavigationPolicy policy = NavigationPolicy::cancel;
    if (m_policy) {
        policy = m_policy(request);
    } else if (request.url.scheme() == bookScheme()) {
        policy = NavigationPolicy::allow;
    }
    // Whatever the policy says, the page loads nothing but the book and the empty page.
    const bool loadable = request.url.scheme() == bookScheme() ||
                          request.url.toString() == QLatin1String("about:blank");
    if (!loadable || message) {
        policy = NavigationPolicy::cancel;
    }
    if (policy == NavigationPolicy::cancel && request.isMainFrame && !message) {
        // A load asked for by a caller ends here, refused; the page stays as it was.
        const QString key = detail::loadKey(request.url);
        m_waiters->loadEnded(key, false, false);
        m_waiters->refused.append(key);
        while (m_waiters->refused.size() > 32) {
            m_waiters->refused.removeFirst(); // refusals the engine reported no end for
        }
    }
    return policy;
}

void WebView::childEvent(QChildEvent* event) {
    if (event->added() && event->child()->isWidgetType()) {
        event->child()->installEventFilter(this);
    }
    QWebEngineView::childEvent(event);
}

bool WebView::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        m_activatedLink.reset(); // a link clicked before is no longer the person's latest
        m_pressPosition.reset();
        if (mouse->button() == Qt::LeftButton) {
            m_pressPosition = mouse->position().toPoint();
            m_scrollGestures.pressed();
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            m_scrollGestures.released();
        }
        m_userInputPending = true;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const auto pressed = std::exchange(m_pressPosition, std::nullopt);
        if (mouse->button() == Qt::LeftButton && pressed &&
            (mouse->position().toPoint() - *pressed).manhattanLength() < QApplication::startDragDistance()) {
            emit tapped(mouse->position());
        }
        break;
    }
    case QEvent::TouchBegin: {
        m_activatedLink.reset();
        const auto& points = static_cast<QTouchEvent*>(event)->points();
        m_touchStart = points.isEmpty() ? std::nullopt : std::optional<QPointF>(points.first().globalPosition());
        m_touchTravelled = false;
        m_scrollGestures.pressed();
        break;
    }
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        // A finger that went further than the drag distance swiped (the engine may still fling
        // the page once it is up); a tap did not.
        for (const QEventPoint& point : static_cast<QTouchEvent*>(event)->points()) {
            if (m_touchStart &&
                (point.globalPosition() - *m_touchStart).manhattanLength() >= QApplication::startDragDistance()) {
                m_touchTravelled = true;
            }
        }
        if (event->type() == QEvent::TouchEnd) {
            m_userInputPending = true;
            m_touchStart.reset();
            m_scrollGestures.released(std::exchange(m_touchTravelled, false));
        }
        break;
    }
    case QEvent::TouchCancel:
        m_touchStart.reset();
        m_touchTravelled = false;
        m_scrollGestures.released();
        break;
    case QEvent::Wheel:
        m_scrollGestures.wheelTurned();
        if (m_paging && pageByWheel(*static_cast<QWheelEvent*>(event))) {
            event->accept();
            return true;
        }
        break;
    case QEvent::FocusIn: {
        // The keyboard focus that comes along the focus chain (by Tab, or because the focused
        // widget over the page was hidden, as a closing menu is) comes to the page as a whole:
        // told of it, the engine would focus the page's first link and scroll to it, and the
        // page would no longer show what was being read.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (watched == focusProxy() && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)) {
            QFocusEvent whole(QEvent::FocusIn, Qt::OtherFocusReason);
            QCoreApplication::sendEvent(watched, &whole);
            return true;
        }
        break;
    }
    case QEvent::KeyPress: {
        m_activatedLink.reset();
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            m_userInputPending = true;
        }
        break;
    }
    default:
        break;
    }
    return QWebEngineView::eventFilter(watched, event);
}

// Each asynchronous member hands its work a weak pointer made at the call: an `Async` starts
// only when awaited, by which time the view may have gone.

Async<bool> WebView::load(QUrl url) {
    m_declaredViewport.reset(); // what the page declares is known only for a document given here
    applyViewportScale();
    return loadIn(QPointer<WebView>(this), std::move(url));
}

Async<bool> WebView::loadIn(QPointer<WebView> view, QUrl url) {
    co_await MainActor::shared().enter();
    if (!view) {
        throw CancellationError(); // the view went before the call ran
    }
    auto body = [view, url](CheckedThrowingContinuation<bool> continuation) { // runs at once
        view->m_waiters->loads.push_back({detail::loadKey(url), continuation});
        view->m_renderProcessEnded = false; // the load starts a process of its own
        view->m_page->load(url);
    };
    co_return co_await withCheckedThrowingContinuation<bool>("WebView::load()", body);
}

Async<bool> WebView::loadHtml(QString html, QUrl documentUrl) {
    return loadHtmlIn(QPointer<WebView>(this), std::move(html), std::move(documentUrl));
}

Async<bool> WebView::loadHtmlIn(QPointer<WebView> view, QString html, QUrl documentUrl) {
    co_await MainActor::shared().enter();
    if (!view || !view->m_profile) {
        throw CancellationError();
    }
    view->m_declaredViewport = declaredViewport(html);
    view->applyViewportScale();
    const quint64 previous = view->m_documentToken;
    view->m_documentToken = view->m_profile->schemeHandler().setDocument(documentUrl, html.toUtf8());
    if (previous != 0) {
        view->m_profile->schemeHandler().removeDocument(previous);
    }
    co_return co_await loadIn(view, documentUrl);
}

Async<bool> WebView::nextLoadFinished() { return nextLoadFinishedIn(QPointer<WebView>(this)); }

Async<bool> WebView::nextLoadFinishedIn(QPointer<WebView> view) {
    co_await MainActor::shared().enter();
    if (!view) {
        throw CancellationError();
    }
    auto body = [view](CheckedThrowingContinuation<bool> continuation) { // runs at once
        view->m_waiters->loads.push_back({QString(), continuation});
    };
    co_return co_await withCheckedThrowingContinuation<bool>("WebView::nextLoadFinished()", body);
}

Async<QVariant> WebView::evaluate(QString script, World world) {
    return evaluateIn(QPointer<WebView>(this), std::move(script), world);
}

Async<QVariant> WebView::evaluateIn(QPointer<WebView> view, QString script, World world) {
    co_await MainActor::shared().enter();
    if (!view || view->m_renderProcessEnded) {
        throw CancellationError(); // the view went before the call ran, or its page did
    }
    QPointer<detail::WebPage> page(view->m_page);
    const QString wrapped = wrappedScript(script);
    const quint32 id = worldId(world);
    auto body = [page, waiters = view->m_waiters, wrapped, id](CheckedThrowingContinuation<QVariant> continuation) {
        if (!page) {
            continuation.resumeThrowing(CancellationError());
            return;
        }
        // Kept by the view until the engine answers, so that a view going first ends it.
        const quint64 key = ++waiters->nextEvaluation;
        waiters->evaluations.emplace(key, continuation);
        const std::weak_ptr<detail::WebViewWaiters> weak = waiters;
        page->runJavaScript(wrapped, id, [weak, key](const QVariant& result) {
            const auto owner = weak.lock();
            if (!owner) {
                return;
            }
            const auto found = owner->evaluations.find(key);
            if (found == owner->evaluations.end()) {
                return; // already ended as cancelled
            }
            const auto pending = found->second;
            owner->evaluations.erase(found);
            const QVariantMap reply = result.toMap();
            if (reply.contains(QStringLiteral("e"))) {
                pending.resumeThrowing(ScriptError(reply.value(QStringLiteral("e")).toString()));
            } else {
                pending.resume(reply.value(QStringLiteral("v")));
            }
        });
    };
    co_return co_await withCheckedThrowingContinuation<QVariant>("WebView::evaluate()", body);
}

void WebView::addUserScript(const QString& name, const QString& source, InjectionPoint point, World world) {
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setWorldId(worldId(world));
    script.setRunsOnSubFrames(false);
    switch (point) {
    case InjectionPoint::documentCreation:
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        break;
    case InjectionPoint::documentReady:
        script.setInjectionPoint(QWebEngineScript::DocumentReady);
        break;
    case InjectionPoint::deferred:
        script.setInjectionPoint(QWebEngineScript::Deferred);
        break;
    }
    m_page->scripts().insert(script);
}

QPointF WebView::scrollPosition() const { return fromEngine(m_page->scrollPosition()); }

QPointF WebView::fromEngine(QPointF position) const {
    double x = position.x();
    if (m_fromRight) {
        // The engine tells the position from the page's left end whatever its scroll origin
        // (the content size comes with it, before the position is told).
        const double last = std::max(0.0, contentSize().width() - width());
        x = std::clamp(last - x, 0.0, last);
    }
    // A paging view rests on whole pages; the engine may keep a fraction of a point of a touch
    // scroll that the page's script never sees, and no scroll of the script takes it away.
    if (m_paging && width() > 0) {
        const double page = std::round(x / width()) * width();
        if (std::abs(x - page) < 0.5) {
            x = page;
        }
    }
    return QPointF(x, position.y());
}

QSizeF WebView::contentSize() const { return m_page->contentsSize(); }

bool WebView::pageByWheel(const QWheelEvent& event) {
    const QPoint angle = event.angleDelta();
    if (event.modifiers() != Qt::NoModifier) {
        return false; // the engine's (zooming with Ctrl)
    }
    const int delta = std::abs(angle.x()) > std::abs(angle.y()) ? angle.x() : angle.y();
    if (delta == 0) {
        return false;
    }
    const double width = this->width();
    const double x = scrollPosition().x();
    const double last = std::max(0.0, contentSize().width() - width);
    // Turned down (or right): onwards; the horizontal axis goes the way it turns, which on a
    // page read from the right is backwards.
    const bool acrossAxis = std::abs(angle.x()) > std::abs(angle.y());
    const int step = (delta < 0 ? 1 : -1) * (acrossAxis && m_fromRight ? -1 : 1);
    // Turned again before the engine showed the last step: on from that step.
    const double target = m_pageTarget.value_or(std::round(x / std::max(1.0, width)) * width) + step * width;
    if (width <= 0 || target < -0.5 || target > last + 0.5) {
        m_wheelAngle = 0;
        return false; // past the first or last page: the owner's
    }
    // A touchpad turns in small steps: a page per notch's worth of them.
    if ((m_wheelAngle < 0) != (delta < 0)) {
        m_wheelAngle = 0;
    }
    m_wheelAngle += delta;
    if (std::abs(m_wheelAngle) >= QWheelEvent::DefaultDeltasPerStep) {
        m_wheelAngle = 0;
        m_pageTarget = target;
        Task<void>::on(MainActor::shared(), [step = scrollTo(QPointF(target, 0))]() mutable { return std::move(step); });
    }
    return true;
}

bool WebView::settleOnPage() {
    const double width = this->width();
    if (!m_paging || width <= 0) {
        return false;
    }
    const double x = scrollPosition().x();
    const double last = std::max(0.0, contentSize().width() - width);
    const double target = std::clamp(std::round(x / width) * width, 0.0, last);
    m_pageTarget.reset();
    if (std::abs(target - x) < 0.5) {
        return false;
    }
    Task<void>::on(MainActor::shared(), [step = scrollTo(QPointF(target, 0))]() mutable { return std::move(step); });
    return true;
}

Async<void> WebView::scrollTo(QPointF position, bool animated) {
    // The page's script counts from its scroll origin, leftwards (negative) from a right one.
    const double x = m_fromRight ? -position.x() : position.x();
    const QString script = QStringLiteral("window.scrollTo(%1, %2)").arg(x).arg(position.y());
    if (animated) {
        return animatedScrollIn(QPointer<WebView>(this), script);
    }
    m_scrollGestures.programScrolled();
    return withoutValue(evaluate(script, World::application));
}

Async<void> WebView::animatedScrollIn(QPointer<WebView> view, QString script) {
    // The page has moved once the script returns; the engine tells the view of the move some
    // frames later (many on a busy machine). The rest that ends the animation counts from the
    // view's news of the move, or from now when the page did not move or the news is in.
    co_await MainActor::shared().enter();
    if (!view) {
        co_return;
    }
    const QPointF toldBefore = view->scrollPosition();
    const QVariant moved = co_await evaluateIn(
        view, QStringLiteral("(function () { var x = window.scrollX, y = window.scrollY; %1; "
                             "return window.scrollX !== x || window.scrollY !== y; })()")
                  .arg(script),
        World::application);
    co_await MainActor::shared().enter();
    if (!view) {
        co_return;
    }
    if (moved.toBool() && view->scrollPosition() == toldBefore) {
        view->m_animatedScrollLanding = true;
    } else {
        view->m_scrollGestures.animatedScrollStarted();
    }
}

Async<void> WebView::frameDrawn() { return frameDrawnIn(QPointer<WebView>(this)); }

Async<void> WebView::frameDrawnIn(QPointer<WebView> view) {
    co_await MainActor::shared().enter();
    if (!view) {
        throw CancellationError();
    }
    if (!view->isVisible()) {
        throw std::logic_error("a web view that is not shown draws no frames");
    }
    if (view->m_renderProcessEnded) {
        throw CancellationError(); // no page draws until the next load
    }
    const QString nonce = QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto body = [view, nonce](CheckedThrowingContinuation<void> continuation) { // runs at once
        view->m_waiters->frames.emplace(nonce, continuation);
        view->m_page->runJavaScript(detail::frameScript(nonce), QWebEngineScript::ApplicationWorld);
    };
    co_await withCheckedThrowingContinuation<void>("WebView::frameDrawn()", body);
}

Async<QImage> WebView::snapshot(QRectF rect, std::optional<double> width) {
    return snapshotIn(QPointer<WebView>(this), rect, width);
}

Async<void> WebView::frameShown() {
    // A snapshot of the mark's own corner: its picture is taken only once the view has shown
    // a frame with the mark, and then one without it.
    co_await snapshotIn(QPointer<WebView>(this), QRectF(detail::SnapshotMarker::area()), std::nullopt);
}

Async<QImage> WebView::snapshotIn(QPointer<WebView> view, QRectF rect, std::optional<double> width) {
    co_await MainActor::shared().enter();
    if (!view) {
        throw CancellationError();
    }
    const std::shared_ptr<detail::WebViewWaiters> waiters = view->m_waiters;
    if (waiters->snapshotting) {
        auto queue = [waiters](CheckedThrowingContinuation<void> turn) { waiters->snapshotTurns.push_back(turn); };
        co_await withCheckedThrowingContinuation<void>("WebView::snapshot()", queue);
        if (!view) {
            waiters->endSnapshotTurn();
            throw CancellationError();
        }
    }
    waiters->snapshotting = true;
    // The view's grabs can lag the frames the page reports drawn (more so on a busy machine),
    // so a grab is taken for new only when it proves so: the page paints a mark once it has
    // laid out, and the pixels are those of the first grab, after one that showed the mark,
    // in which the mark is gone again. A page that hides the mark (a filter over the whole
    // document) is grabbed after a bounded number of frames.
    constexpr int frameLimit = 60;
    const detail::SnapshotMarker marker(++waiters->snapshots);
    const QRect corner = detail::SnapshotMarker::area();
    QImage image;
    std::exception_ptr failure;
    try {
        view->m_page->runJavaScript(marker.showScript(view->m_page->zoomFactor()), QWebEngineScript::ApplicationWorld);
        for (int frame = 0; frame < frameLimit; ++frame) {
            co_await frameDrawnIn(view);
            if (!view) {
                throw CancellationError(); // went between the frame and this turn
            }
            if (marker.isShownIn(view->grab(corner).toImage())) {
                break;
            }
        }
        view->m_page->runJavaScript(detail::SnapshotMarker::hideScript(), QWebEngineScript::ApplicationWorld);
        for (int frame = 0; frame < frameLimit; ++frame) {
            co_await frameDrawnIn(view);
            if (!view) {
                throw CancellationError();
            }
            if (!marker.isShownIn(view->grab(corner).toImage()) || frame == frameLimit - 1) {
                image = view->grab(rect.toAlignedRect()).toImage();
                break;
            }
        }
    } catch (...) {
        failure = std::current_exception();
        if (view) {
            view->m_page->runJavaScript(detail::SnapshotMarker::hideScript(), QWebEngineScript::ApplicationWorld);
        }
    }
    waiters->endSnapshotTurn();
    if (failure) {
        std::rethrow_exception(failure);
    }
    if (width && *width > 0 && !image.isNull()) {
        image = image.scaledToWidth(qMax(1, qRound(*width)), Qt::SmoothTransformation);
    }
    co_return image;
}

} // namespace Platform::Web
