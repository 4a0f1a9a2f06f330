/*
 * Shows one book page in a web view and works out its size from what the page script measures.
 * setup() sets the alpha to 0, render() loads and scales the page, calculatePageSize() reads the
 * measurements and stores the result, and setup() then brings the alpha back. In automatic mode a
 * page starts as a comic and is rendered again as text when it proves very tall, so render() and
 * calculatePageSize() call each other. Status changes, finished loads and frame changes start
 * further measurements. The three coroutines enter the main actor before they touch the members
 * they share.
 */
#include <ComicEPUBSupport/EPUBPageView.h>

#include <Fundrel/GeometryRect.h>
#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/Error.h>
#include <Platform/NSError.h>

#include <QVariantAnimation>

namespace ComicEPUBSupport {

namespace {

QString statusName(EPUBPageView::Status status) {
    switch (status) {
    case EPUBPageView::Status::idle:
        return QStringLiteral("idle");
    case EPUBPageView::Status::loading:
        return QStringLiteral("loading");
    case EPUBPageView::Status::loaded:
        return QStringLiteral("loaded");
    case EPUBPageView::Status::failed:
        return QStringLiteral("failed");
    }
    return {};
}

} // namespace

QString description(EPUBPageView::RenderingConfiguration configuration) {
    switch (configuration) {
    case EPUBPageView::RenderingConfiguration::alwaysAsComic:
        return QStringLiteral("alwaysAsComic");
    case EPUBPageView::RenderingConfiguration::alwaysAsText:
        return QStringLiteral("alwaysAsText");
    case EPUBPageView::RenderingConfiguration::automatic:
        return QStringLiteral("automatic");
    }
    return {};
}

std::shared_ptr<EPUBPageView> EPUBPageView::make(QRectF frame, WebViewMaker makeWebView, WebViewResizer resizeWebView) {
    return std::shared_ptr<EPUBPageView>(new EPUBPageView(frame, std::move(makeWebView), std::move(resizeWebView)));
}

EPUBPageView::EPUBPageView(QRectF frame, WebViewMaker makeWebView, WebViewResizer resizeWebView)
    : m_frame(frame), m_makeWebView(std::move(makeWebView)), m_resizeWebView(std::move(resizeWebView)) {}

EPUBPageView::~EPUBPageView() = default;

// Created on first use, so even a plain query such as pageNumber() brings the content view into
// being. The view must already be owned by a shared pointer, as make() arranges; otherwise
// shared_from_this() throws.
const std::shared_ptr<zEREZed::EPUBPageView>& EPUBPageView::contentView() {
    if (!m_contentView) {
        std::weak_ptr<EPUBPageView> weak = weak_from_this();
        // The content view keeps this factory and is itself held by this object, so a strong
        // capture would form a cycle. Once the page view is gone the factory answers null.
        auto factory = [weak](const std::shared_ptr<zEREZed::EPUBReader>& reader) -> std::shared_ptr<zEREZed::PageWebView> {
            const auto self = weak.lock();
            return self ? self->m_makeWebView(reader, self->contentSize()) : nullptr;
        };
        m_contentView = zEREZed::EPUBPageView::make(std::move(factory));
        m_contentView->setDelegate(shared_from_this());
    }
    return m_contentView;
}

std::optional<int> EPUBPageView::pageNumber() {
    return contentView()->pageNumber();
}

EPUBPageView::Status EPUBPageView::pageStatus() {
    return contentView()->status.value();
}

// The content view reaches half a point past each edge.
QSizeF EPUBPageView::contentSize() const {
    return m_frame.size() + QSizeF(1, 1);
}

void EPUBPageView::resizeContent() {
    if (!m_contentView) {
        return;
    }
    // Without a web view there is nothing to resize yet; the factory passes contentSize() when it
    // makes one.
    if (const auto webView = m_contentView->pageWebView()) {
        m_resizeWebView(*webView, contentSize());
    }
}

// Subscribes to the status once per attachment. clear() drops the flag and the subscription, so
// the next render attaches again to the same content view.
void EPUBPageView::setupContentViewIfNeeded() {
    contentView();
    if (m_attached) {
        return;
    }
    m_attached = true;
    resizeContent();
    std::weak_ptr<EPUBPageView> weak = weak_from_this();
    m_pageSizeSubscription.reset();
    m_pageSizeSubscription.emplace(m_contentView->status.sink([weak](const Status&) {
        if (const auto self = weak.lock()) {
            self->startMeasurement();
        }
    }));
}

// The weak capture lets a queued measurement lapse when the view is gone; once started,
// calculatePageSize() holds the view itself. Its answer matters only to render(), so it is dropped
// here.
void EPUBPageView::startMeasurement() {
    std::weak_ptr<EPUBPageView> weak = weak_from_this();
    Platform::Task<void>::on(Platform::MainActor::shared(), [weak]() -> Platform::Async<void> {
        if (const auto self = weak.lock()) {
            (void)co_await self->calculatePageSize(true);
        }
    });
}

void EPUBPageView::clear() {
    m_attached = false;
    m_pageSizeSubscription.reset();
}

void EPUBPageView::stopLoading() {
    contentView()->stopLoading();
}

void EPUBPageView::setAlpha(double alpha) {
    m_alpha = alpha;
}

// The web view is resized at once, while scaling and measuring follow in a task. The scale width
// is read when that task runs, so after several quick changes it comes from the latest frame. If
// the scale script fails, no measurement is made.
void EPUBPageView::setFrame(QRectF frame) {
    m_frame = frame;
    resizeContent();
    const auto self = weak_from_this().lock();
    if (!self) {
        return;
    }
    Platform::Task<void>::on(Platform::MainActor::shared(), [self]() -> Platform::Async<void> {
        if (!self->m_contentView) {
            co_return;
        }
        try {
            (void)co_await self->m_contentView->performJavaScript(scaleScript(self->scaleWidth(), self->m_renderingMode));
        } catch (...) {
            co_return;
        }
        (void)co_await self->calculatePageSize(true);
    });
}

// A comic page is scaled to its own content width, a text page to the container's. An absent value
// reaches the script as null.
std::optional<double> EPUBPageView::scaleWidth() const {
    if (m_renderingMode == RenderingMode::comic) {
        return contentSize().width();
    }
    return m_superviewSize ? std::optional<double>(m_superviewSize->width()) : std::nullopt;
}

// A rendering failure is logged and not thrown: the coroutine ends normally, with the alpha still
// 0.
Platform::Async<void> EPUBPageView::setup(zEREZed::ePUB::ResourcePtr resource, int pageNumber,
                                          std::shared_ptr<zEREZed::EPUBReader> reader, bool animated) {
    auto self = shared_from_this();
    co_await Platform::MainActor::shared().enter();
    const auto& logger = pageViewLogger();
    // A fade still running from the previous page would keep raising the alpha after it is set to
    // 0.
    if (m_fade) {
        m_fade->stop();
    }
    setAlpha(0);
    logger.info(QStringLiteral("=== START RENDERING PAGE %ld ==="), pageNumber);
    logger.debug(QStringLiteral("Resource: %s"),
                 resource && resource->href ? *resource->href : QStringLiteral("nil"));
    logger.debug(QStringLiteral("ContentView bounds: %s"), Fundrel::description(QRectF(QPointF(), contentSize())));
    logger.debug(QStringLiteral("Self frame: %s"), Fundrel::description(m_frame));
    logger.debug(QStringLiteral("Rendering configuration: %s"), description(renderingConfiguration));
    // Automatic starts as comic too; only the measured proportions can turn it into text, in
    // calculatePageSize().
    const RenderingMode mode =
        renderingConfiguration == RenderingConfiguration::alwaysAsText ? RenderingMode::text : RenderingMode::comic;
    std::exception_ptr failure;
    bool reused = false;
    try {
        reused = co_await render(resource, pageNumber, reader, mode);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Forgetting the render makes the next setup() load the page afresh, even with the same
        // arguments.
        m_currentRender.reset();
        logger.error(QStringLiteral("Failed rendering page %ld %@"), pageNumber,
                     Platform::bridgeError(failure).localizedDescription());
        co_return;
    }
    // A reused page is already loaded, so it appears at once instead of fading in again.
    if (reused || !animated) {
        setAlpha(1);
    } else {
        if (!m_fade) {
            m_fade = std::make_unique<QVariantAnimation>();
            // The animation is created once and restarted for later pages, so the handler is
            // connected a single time. It may capture this because the view owns the animation.
            QObject::connect(m_fade.get(), &QVariantAnimation::valueChanged, m_fade.get(),
                             [this](const QVariant& value) { setAlpha(value.toDouble()); });
        }
        m_fade->setStartValue(0.0);
        m_fade->setEndValue(1.0);
        m_fade->setDuration(200);
        m_fade->start();
    }
    logger.info(QStringLiteral("Finished rendering page %ld"), pageNumber);
}

// Answers true when the page already loaded is kept, which setup() takes as a reason to skip the
// fade. Errors from loading or from the first two scripts pass to the caller.
Platform::Async<bool> EPUBPageView::render(zEREZed::ePUB::ResourcePtr resource, int pageNumber,
                                           std::shared_ptr<zEREZed::EPUBReader> reader, RenderingMode mode) {
    auto self = shared_from_this();
    co_await Platform::MainActor::shared().enter();
    // With the old comic size gone, the next text measurement cannot be mistaken for an unchanged
    // size and skipped.
    if (mode == RenderingMode::text) {
        m_pageSize.reset();
        m_pageScaledSize.reset();
        m_pageScale.reset();
    }
    // Set before loading, since htmlContentForPage() consults the mode to decide whether the
    // viewport is rewritten.
    m_renderingMode = mode;
    setupContentViewIfNeeded();
    const CurrentRender wanted{resource, pageNumber, reader, mode};
    // A page that did not load is loaded again, not reused.
    if (m_currentRender == wanted && pageStatus() == Status::loaded) {
        co_return true;
    }
    // While the load runs there is no current render, so a measurement started by a status change
    // cannot switch modes midway, and a load that throws leaves nothing to reuse.
    m_currentRender.reset();
    const auto content = m_contentView;
    co_await content->clear();
    co_await content->setup(resource, pageNumber, reader);
    co_await Platform::MainActor::shared().enter();
    (void)co_await content->performJavaScript(resetScript());
    (void)co_await content->performJavaScript(scaleScript(scaleWidth(), mode));
    co_await Platform::MainActor::shared().enter();
    // Must precede the measurement, because the switch from comic to text needs to know what to
    // render again.
    m_currentRender = wanted;
    co_return co_await calculatePageSize(false);
}

// `result` is handed back unless the page is rendered again as text; then that render's answer is
// returned. A page not loaded or a reply that cannot be read leaves the stored sizes alone.
Platform::Async<bool> EPUBPageView::calculatePageSize(bool result) {
    auto self = shared_from_this();
    co_await Platform::MainActor::shared().enter();
    const auto& logger = pageViewLogger();
    const auto content = contentView();
    if (content->status.value() != Status::loaded) {
        logger.debug(QStringLiteral("Content not loaded yet, status: %s"), statusName(content->status.value()));
        co_return result;
    }
    std::optional<QString> reply;
    try {
        reply = co_await content->performJavaScript(sizeQueryScript());
    } catch (...) {
        // A failed script counts as no reply, which readSizeReply() logs.
        reply.reset();
    }
    co_await Platform::MainActor::shared().enter();
    const auto values = readSizeReply(reply);
    if (!values) {
        co_return result;
    }
    // A page of 800 by 2400 has the ratio 3 and becomes text; 800 by 2000 gives exactly 2.5 and
    // stays a comic. A zero width with some height gives infinity and switches, while 0 by 0 gives
    // NaN and does not. The repeated render records the text mode, so it cannot switch again.
    if (m_currentRender && renderingConfiguration == RenderingConfiguration::automatic &&
        m_currentRender->mode == RenderingMode::comic && values->height / values->width > 2.5) {
        const CurrentRender current = *m_currentRender;
        bool switched = result;
        try {
            switched = co_await render(current.resource, current.pageNumber, current.reader, RenderingMode::text);
        } catch (...) {
            switched = result;
        }
        co_return switched;
    }
    const DerivedPageSize derived = derivePageSize(*values, m_renderingMode, m_superviewSize);
    // Several triggers may measure the same page; an unchanged or empty size stops here, without
    // another layout of the container.
    if ((m_pageSize && *m_pageSize == derived.pageSize) ||
        (derived.pageSize.width() == 0 && derived.pageSize.height() == 0)) {
        co_return result;
    }
    // The new values are stored before the container's layout callback runs, so that it can
    // already read them.
    m_pageSize = derived.pageSize;
    m_pageScaledSize = derived.scaledSize;
    m_pageScale = derived.scale;
    m_userInteraction = m_renderingMode == RenderingMode::text;
    if (m_superviewSize && m_superviewLayout) {
        m_superviewLayout();
    }
    co_return result;
}

Platform::Async<Platform::Image> EPUBPageView::takeSnapshot(QRectF rect, std::optional<double> width) {
    auto self = shared_from_this();
    co_await Platform::MainActor::shared().enter();
    co_return co_await contentView()->takeSnapshot(rect, width);
}

std::optional<QString> EPUBPageView::htmlContentForPage(zEREZed::EPUBPageView&, const QString& html) {
    return m_renderingMode == RenderingMode::text ? html : rewriteViewport(html);
}

// The measurement checks the status itself, so a call that comes before the page counts as loaded
// does no harm.
void EPUBPageView::pageDidLoad(zEREZed::EPUBPageView&) {
    startMeasurement();
}

} // namespace ComicEPUBSupport
