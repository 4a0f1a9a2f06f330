#include <zEREZed/EngineWebView.h>

#include <zEREZed/EPUBPageView.h>
#include <zEREZed/NavigationDecision.h>
#include <zEREZed/PageScripts.h>

#include <Platform/Web/Schemes.h>

#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>

#include <Platform/Concurrency/Continuation.h>

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QVariantAnimation>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <map>

namespace zEREZed {

namespace {

const QString bookHost = QStringLiteral("book");

// The engine's side of the reader's shared web-view configuration: one profile, shared by
// the reader's pages while any of them lives.
std::shared_ptr<Platform::Web::WebProfile> profileFor(const std::shared_ptr<EPUBReader>& reader) {
    // Keyed by the configuration's identity, not its address, which a later one may reuse.
    static std::map<std::weak_ptr<WebViewConfiguration>, std::weak_ptr<Platform::Web::WebProfile>, std::owner_less<>>
        profiles;
    std::erase_if(profiles, [](const auto& entry) { return entry.first.expired() || entry.second.expired(); });
    auto& entry = profiles[reader->sharedWebViewConfiguration()];
    if (auto profile = entry.lock()) {
        return profile;
    }
    auto profile = std::make_shared<Platform::Web::WebProfile>();
    entry = profile;
    return profile;
}

QString hostForFolder(const QString& folder) {
    return QStringLiteral("files-") +
           QString::fromLatin1(QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

} // namespace

EngineWebView::EngineWebView(const std::shared_ptr<EPUBReader>& reader, QSize size)
    : m_reader(reader), m_bookFolder(QDir::cleanPath(reader->parser()->bookBasePath())), m_profile(profileFor(reader)),
      m_view(new Platform::Web::WebView(*m_profile)) {
    m_profile->addRoot(bookHost, m_bookFolder);
    m_view->setNavigationPolicy([this](const Platform::Web::NavigationRequest& request) { return decide(request); });
    // The page view shows no scroll indicators.
    m_view->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    // A drag over a picture starts no drag-and-drop: the engine would carry the picture out
    // of the window (and leave its ghost on screen until Escape).
    m_view->addUserScript(QStringLiteral("zEREZed-no-drag"),
                          QStringLiteral("addEventListener('dragstart', function (event) { event.preventDefault(); }, true);"),
                          Platform::Web::WebView::InjectionPoint::documentCreation, Platform::Web::WebView::World::application);
    // Where a person pressed, for the tap's question to the page (a link followed within the
    // chapter scrolls the page before the page answers it).
    m_view->addUserScript(QStringLiteral("zEREZed-press"), PageScripts::pressNote(),
                          Platform::Web::WebView::InjectionPoint::documentCreation, Platform::Web::WebView::World::main);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(m_view.data(), &QWidget::customContextMenuRequested, m_view.data(),
                     [this](const QPoint& position) { showContextMenu(position); });
    m_view->showOffScreen(size);
}

EngineWebView::~EngineWebView() {
    // The page goes here, before the profile this object holds (unless the cell's widget
    // already took it down).
    delete m_view.data();
}

EPUBPageView::WebViewFactory EngineWebView::factory(QSize size) {
    return [size](const std::shared_ptr<EPUBReader>& reader) { return std::make_shared<EngineWebView>(reader, size); };
}

void EngineWebView::attach(const std::shared_ptr<EPUBPageView>& pageView) {
    m_pageView = pageView;
    if (!m_view) {
        return;
    }
    // Only an on-screen page hands links to the system; an off-screen one opens nothing.
    pageView->setSystemOpener([view = QPointer<Platform::Web::WebView>(m_view.data())](const QUrl& url) {
        if (view && view->isOnScreen()) {
            QDesktopServices::openUrl(url);
        }
    });
    // The page view's single-tap recognizer on this web view; where it was, in the page's own
    // coordinates (a page fitted to the view is zoomed).
    QObject::connect(m_view.data(), &Platform::Web::WebView::tapped, m_view.data(),
                     [weak = std::weak_ptr<EPUBPageView>(pageView), view = m_view](QPointF at) {
                         const auto page = weak.lock();
                         if (page && view) {
                             const double zoom = view->zoomFactor() > 0 ? view->zoomFactor() : 1;
                             page->handleTapGesture(at / zoom);
                         }
                     });
    // Only finished loads are reported: a load that fails ends through the render wait's time-out.
    QObject::connect(m_view.data(), &QWebEngineView::loadFinished, m_view.data(),
                     [this, weak = std::weak_ptr<EPUBPageView>(pageView)](bool ok) {
                         // Scripts sent before the document was in place may never be answered
                         // (the engine drops them with the document they reached).
                         m_unanswered = 0;
                         m_answerDoubted = false;
                         if (const auto bound = answerBound(); ok && bound) {
                             watchAnswers(*bound);
                         }
                         const auto page = weak.lock();
                         if (ok && page && page->pageWebView().get() == this) {
                             page->webViewDidFinish(page->pageWebView());
                         }
                     });
}

QPointF EngineWebView::contentOffset() const { return m_view ? m_view->scrollPosition() : QPointF(); }

void EngineWebView::loadHTMLString(const QString& html, const QString& resourcePath) {
    const QString relative = QDir(m_bookFolder).relativeFilePath(QDir::cleanPath(resourcePath));
    if (relative.startsWith(QLatin1String("..")) || QFileInfo(relative).isAbsolute()) {
        return; // not a file of this book: nothing loads, and the render wait times out
    }
    m_documentUrl = Platform::Web::WebProfile::url(bookHost, relative);
    if (!m_view) {
        return; // the web view went: nothing loads
    }
    // A web view that goes before the task runs ends its load as cancelled.
    Platform::Task<bool>::on(Platform::MainActor::shared(),
                             [load = m_view->loadHtml(html, m_documentUrl)]() mutable { return std::move(load); });
}

void EngineWebView::stopLoading() {
    if (m_view) {
        m_view->stop();
    }
}

void EngineWebView::setContentOffset(QPointF offset, bool animated) {
    // The page scrolls at once; an animated scroll is shown the same way, and tells its end.
    if (m_view) {
        Platform::Task<void>::on(Platform::MainActor::shared(),
                                 [scroll = m_view->scrollTo(offset, animated)]() mutable { return std::move(scroll); });
    }
}

void EngineWebView::setScrollBehaviour(bool paging, bool) {
    // The engine's pages never bounce.
    if (m_view) {
        m_view->setPaging(paging);
    }
}

void EngineWebView::setupScrollDirection() {
    PageWebView::setupScrollDirection();
    const auto reader = this->reader();
    if (!m_view || !reader) {
        return;
    }
    const bool horizontal = reader->configuration()->scrollDirection == ScrollDirection::horizontal;
    const bool fromRight = horizontal && reader->needsRTLChange();
    // Read from the right, the page's columns run leftwards from its right end, where it
    // scrolls from: offsets count from there, so that they measure how far into the chapter
    // the view is, as they do left to right.
    m_view->setScrollsFromRight(fromRight);
    // Our page script may be absent (another configuration's scripts): then nothing changes.
    const QString call = QStringLiteral("if (typeof setPageScrollDirection === \"function\") "
                                        "{ setPageScrollDirection(%1, %2); }")
                             .arg(horizontal ? QStringLiteral("true") : QStringLiteral("false"),
                                  fromRight ? QStringLiteral("true") : QStringLiteral("false"));
    const QString name = QStringLiteral("kaviro-page-scroll-direction");
    QWebEngineScriptCollection& scripts = m_view->page()->scripts();
    for (const QWebEngineScript& old : scripts.find(name)) {
        scripts.remove(old);
    }
    m_view->addUserScript(name, call, Platform::Web::WebView::InjectionPoint::documentReady,
                          Platform::Web::WebView::World::main);
    if (!m_documentUrl.isEmpty()) {
        Platform::Task<void>::on(Platform::MainActor::shared(), [view = QPointer<Platform::Web::WebView>(m_view.data()),
                                                                 call]() -> Platform::Async<void> {
            if (!view) {
                co_return;
            }
            try {
                co_await view->evaluate(call);
            } catch (...) {
                // A page still loading takes the direction from the injected script.
            }
        });
    }
}

bool EngineWebView::keepsReadingPlace() const {
    // Our page script keeps the text at the start of the view, sideways and down the page.
    return m_view && reader();
}

void EngineWebView::removeFromSuperview() {
    if (m_view) {
        m_view->hide();
    }
}

Platform::Async<QVariant> EngineWebView::evaluate(QString script) {
    if (!m_view) {
        throw Platform::CancellationError();
    }
    const std::weak_ptr<PageWebView> weak = weak_from_this(); // this may go while the page answers
    auto call = m_view->evaluate(std::move(script));
    scriptSent();
    QVariant value;
    std::exception_ptr error;
    try {
        value = co_await std::move(call);
    } catch (...) {
        error = std::current_exception();
    }
    if (const auto self = weak.lock()) {
        static_cast<EngineWebView&>(*self).scriptAnswered();
    }
    if (error) {
        std::rethrow_exception(error);
    }
    co_return value;
}

void EngineWebView::scriptSent() { ++m_unanswered; }

void EngineWebView::scriptAnswered() {
    m_unanswered = std::max(0, m_unanswered - 1);
    ++m_answers;
}

std::optional<std::chrono::nanoseconds> EngineWebView::answerBound() const {
    const double seconds = m_reader ? m_reader->configuration()->asyncRenderingTimeoutInterval : 0;
    // Beyond about 292 years, nanoseconds overflow: as good as no time-out.
    if (!std::isfinite(seconds) || seconds <= 0 || seconds >= 9e9) {
        return std::nullopt;
    }
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
}

void EngineWebView::watchAnswers(std::chrono::nanoseconds interval) {
    m_answersAtWatch = m_answers;
    m_answerWatch.start(interval, [this] { checkAnswers(); });
}

void EngineWebView::checkAnswers() {
    using namespace std::chrono_literals;
    const auto bound = answerBound();
    if (!bound || !m_view) {
        return;
    }
    if (m_unanswered == 0) {
        // Nothing waits on the page: it is asked something of no weight, which a page held by
        // a script of its own leaves unanswered until the next tick.
        m_answerDoubted = false;
        // The question holds the view weakly: a web view let go while its page spins goes.
        auto probe = m_view->evaluate(QStringLiteral("0"));
        scriptSent();
        Platform::Task<void>::on(Platform::MainActor::shared(),
                                 [weak = weak_from_this(), probe = std::move(probe)]() mutable -> Platform::Async<void> {
                                     try {
                                         co_await std::move(probe);
                                     } catch (...) {
                                         // the page went, or was given up
                                     }
                                     if (const auto self = weak.lock()) {
                                         static_cast<EngineWebView&>(*self).scriptAnswered();
                                     }
                                 });
        watchAnswers(*bound);
        return;
    }
    if (m_answers != m_answersAtWatch) {
        m_answerDoubted = false; // it answers, slowly
        watchAnswers(*bound);
        return;
    }
    if (!m_answerDoubted) {
        // Scripts have waited a whole period with no answer. A last moment before the page is
        // given up: this tick may itself have come late, after the browser's own thread was
        // held, with the page's answers queued behind it.
        m_answerDoubted = true;
        watchAnswers(std::min(*bound, std::chrono::nanoseconds(2s)));
        return;
    }
    if (const auto page = m_pageView.lock()) {
        page->webViewStoppedAnswering(shared_from_this());
    }
}

void EngineWebView::endPage() {
    m_answerWatch.stop();
    if (m_view) {
        m_view->endRenderProcess();
    }
}

void EngineWebView::setAlpha(double alpha) {
    m_alpha = alpha;
    if (!m_view) {
        return;
    }
    // An opaque view draws without an effect: snapshots and the engine's own drawing stay
    // untouched once a page shows.
    if (alpha >= 1) {
        m_view->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_view->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect;
        m_view->setGraphicsEffect(effect); // the view owns it
    }
    effect->setOpacity(std::max(0.0, alpha));
}

Platform::Async<void> EngineWebView::fadeIn(double duration) {
    if (!m_view) {
        co_return;
    }
    auto* animation = new QVariantAnimation(m_view.data());
    animation->setStartValue(m_alpha);
    animation->setEndValue(1.0);
    animation->setDuration(std::max(0, static_cast<int>(std::lround(duration * 1000))));
    QObject::connect(animation, &QVariantAnimation::valueChanged, m_view.data(),
                     [this](const QVariant& value) { setAlpha(value.toDouble()); });
    // Ends when the animation does, or when the view (and with it the animation) goes.
    auto run = [animation](Platform::CheckedContinuation<void> continuation) {
        auto ended = std::make_shared<bool>(false);
        auto end = [continuation, ended] {
            if (!std::exchange(*ended, true)) {
                continuation.resume();
            }
        };
        QObject::connect(animation, &QAbstractAnimation::finished, end);
        QObject::connect(animation, &QObject::destroyed, end);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    };
    co_await Platform::withCheckedContinuation<void>("fadeIn", run);
}

Platform::Async<Platform::Image> EngineWebView::takeSnapshot(QRectF rect, std::optional<double> width) {
    if (!m_view) {
        throw Platform::CancellationError();
    }
    co_return Platform::Image(co_await m_view->snapshot(rect, width), 1.0);
}

Platform::Async<void> EngineWebView::frameShown() {
    // The engine hands its frames to the view some time after the page drew them (longer on a
    // busy machine): the view proves it shows a new one.
    if (m_view && m_view->isVisible()) {
        co_await m_view->frameShown();
    }
}

QString EngineWebView::urlForFile(const QString& path) const {
    const QFileInfo file(path);
    const QString host = hostForFolder(file.absolutePath());
    m_profile->addRoot(host, file.absolutePath());
    return Platform::Web::WebProfile::url(host, file.fileName()).toString(QUrl::FullyEncoded);
}

Platform::Web::NavigationPolicy EngineWebView::decide(const Platform::Web::NavigationRequest& request) {
    const auto page = m_pageView.lock();
    if (!page) {
        return Platform::Web::NavigationPolicy::cancel;
    }
    const bool documentLoad = request.kind != Platform::Web::NavigationRequest::Kind::linkActivated &&
                              request.url.adjusted(QUrl::RemoveFragment) == m_documentUrl;
    const NavigationDecision decision = decideNavigation(
        page->navigationInput(request.url, request.userActivated, documentLoad, Platform::Web::bookScheme()));
    page->performNavigation(decision);
    return decision.policy == NavigationDecision::Policy::allow ? Platform::Web::NavigationPolicy::allow
                                                                : Platform::Web::NavigationPolicy::cancel;
}

} // namespace zEREZed
