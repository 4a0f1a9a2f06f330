#include <zEREZed/Screens/PageCell.h>

#include <zEREZed/PageScripts.h>

#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/UI/NSLayoutConstraint.h>
#include <Platform/UI/UIView.h>

#include <zEREZed/Screens/ReaderLayout.h>

#include <QApplication>
#include <QChildEvent>
#include <QColor>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QResizeEvent>
#include <QWheelEvent>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

namespace zEREZed {

namespace {

// Watches the wheel over every view shown in the page (the web engine's own widgets, made as
// it goes): a turn the page cannot follow any more is the cell's.
class WheelWatcher final : public QObject {
public:
    explicit WheelWatcher(std::function<bool(const QWheelEvent&)> pastEnd) : m_pastEnd(std::move(pastEnd)) {}

    void watch(QObject* object) {
        if (!object->isWidgetType()) {
            return;
        }
        object->installEventFilter(this);
        for (QObject* child : object->children()) {
            watch(child);
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded) {
            watch(static_cast<QChildEvent*>(event)->child());
        } else if (event->type() == QEvent::Wheel && m_pastEnd(*static_cast<QWheelEvent*>(event))) {
            event->accept();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(const QWheelEvent&)> m_pastEnd;
};

// The page view's place in the cell: every view shown in it (the page's web view) fills it.
class PageViewHost final : public QWidget {
public:
    explicit PageViewHost(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("PageView")); }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        for (QObject* child : children()) {
            if (auto* widget = qobject_cast<QWidget*>(child)) {
                widget->setGeometry(rect());
            }
        }
    }
    void childEvent(QChildEvent* event) override {
        QWidget::childEvent(event);
        if (event->type() == QEvent::ChildPolished || event->type() == QEvent::ChildAdded) {
            if (auto* widget = qobject_cast<QWidget*>(event->child())) {
                widget->setGeometry(rect());
            }
        }
    }
};

// Over the page's web views, in the reader's background, while the page is held back (the
// engine goes on drawing beneath it, and clicks and the wheel pass), or with a message that
// says the page could not be shown (a click on it is then a tap on the page).
class PageCover final : public QWidget {
public:
    explicit PageCover(QWidget* parent) : QWidget(parent), m_message(new QLabel(this)) {
        setObjectName(QStringLiteral("PageCover"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAutoFillBackground(true);
        m_message->setObjectName(QStringLiteral("PageNotShown"));
        m_message->setAlignment(Qt::AlignCenter);
        m_message->setWordWrap(true);
        m_message->hide();
        hide();
    }

    /// The message shown, or none while the page is held back.
    void setMessage(const std::optional<QString>& text) {
        setAttribute(Qt::WA_TransparentForMouseEvents, !text);
        m_message->setText(text.value_or(QString()));
        m_message->setVisible(text.has_value());
        colourMessage();
    }
    bool showsMessage() const { return !m_message->isHidden(); }
    void colourMessage() {
        QPalette palette = m_message->palette();
        const bool dark = this->palette().color(QPalette::Window).lightness() < 128;
        QColor ink = dark ? QColor(Qt::white) : QColor(Qt::black);
        ink.setAlphaF(0.6f);
        palette.setColor(QPalette::WindowText, ink);
        m_message->setPalette(palette);
    }

    std::function<void()> clicked;

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        m_message->setGeometry(rect().adjusted(24, 0, -24, 0));
    }
    void mousePressEvent(QMouseEvent* event) override {
        m_pressed = event->button() == Qt::LeftButton ? std::optional<QPoint>(event->position().toPoint()) : std::nullopt;
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        const auto pressed = std::exchange(m_pressed, std::nullopt);
        if (event->button() == Qt::LeftButton && pressed && clicked &&
            (event->position().toPoint() - *pressed).manhattanLength() < QApplication::startDragDistance()) {
            clicked();
        }
    }

private:
    QLabel* m_message;
    std::optional<QPoint> m_pressed;
};

} // namespace

PageCell::View::View(PageViewMaker maker, QWidget* parent) : Platform::UICollectionViewCell(parent) {
    auto* host = new PageViewHost(contentView());
    auto* cover = new PageCover(contentView()); // over the page's web views (the host's children)
    m_cell = std::shared_ptr<PageCell>(new PageCell(this, host, cover, std::move(maker)));
    cover->clicked = [weak = std::weak_ptr<PageCell>(m_cell)] {
        if (const auto cell = weak.lock()) {
            cell->page()->handleTapGesture(std::nullopt);
        }
    };
    // setupPageView(): the page view exists from here on, pinned to the content view's edges.
    m_cell->page();
    Platform::setTranslatesAutoresizingMaskIntoConstraints(host, false);
    const auto page = Platform::anchors(host);
    const auto content = Platform::anchors(contentView());
    Platform::NSLayoutConstraint::activate({page.top().constraint(content.top()),
                                            page.trailing().constraint(content.trailing()),
                                            page.bottom().constraint(content.bottom()),
                                            page.leading().constraint(content.leading())});
    Platform::setTranslatesAutoresizingMaskIntoConstraints(cover, false);
    const auto covering = Platform::anchors(cover);
    Platform::NSLayoutConstraint::activate({covering.top().constraint(content.top()),
                                            covering.trailing().constraint(content.trailing()),
                                            covering.bottom().constraint(content.bottom()),
                                            covering.leading().constraint(content.leading())});
}

PageCell::View::~View() {
    // The page goes with its cell: a load under way ends now rather than at its time-out, and
    // the web views shown here go with this view's children (their page views, which tasks
    // may still hold, see them gone), so no page outlives the reading surface and with it
    // the web engine.
    if (m_cell && m_cell->m_pageView) {
        m_cell->m_pageView->stopLoading();
    }
}

PageCell::PageCell(View* view, QWidget* host, QWidget* cover, PageViewMaker maker)
    : m_view(view), m_host(host), m_cover(cover), m_maker(std::move(maker)) {
    auto* watcher = new WheelWatcher([this](const QWheelEvent& event) { return wheelPastEnd(event); });
    watcher->setParent(host);
    for (QObject* child : host->children()) {
        watcher->watch(child);
    }
    host->installEventFilter(watcher); // and what is added later
}

bool PageCell::wheelPastEnd(const QWheelEvent& event) {
    const auto listener = delegate();
    const auto webView = m_pageView ? m_pageView->pageWebView() : nullptr;
    const auto reader = m_pageView ? m_pageView->reader() : nullptr;
    if (!listener || !webView || !reader) {
        return false;
    }
    // Only where the pages follow each other along the page's own axis: down the screen, or
    // sideways page by page (where a turn of either axis goes along the page).
    const ScrollDirection direction = reader->configuration()->scrollDirection;
    const bool sideways = direction == ScrollDirection::horizontal;
    if (direction != ScrollDirection::vertical && direction != ScrollDirection::defaultVertical && !sideways) {
        return false;
    }
    const QPoint delta = event.pixelDelta().isNull() ? event.angleDelta() : event.pixelDelta();
    // A turn with a key held is the engine's (zooming with Ctrl).
    const bool acrossAxis = std::abs(delta.x()) > std::abs(delta.y());
    if (event.modifiers() != Qt::NoModifier || (!sideways && (delta.y() == 0 || acrossAxis))) {
        return false;
    }
    // Sideways, the horizontal axis moves the page the way it turns: backwards in a book read
    // from the right.
    const int turn = acrossAxis ? (sideways && reader->needsRTLChange() ? -delta.x() : delta.x()) : delta.y();
    if (turn == 0) {
        return false;
    }
    const int step = sideways ? ReaderLayout::wheelLeavesPage(webView->contentOffset().x(), webView->contentSize().width(),
                                                              webView->boundsSize().width(), turn)
                              : ReaderLayout::wheelLeavesPage(webView->contentOffset().y(),
                                                              webView->contentSize().height(),
                                                              webView->boundsSize().height(), turn);
    if (step == 0) {
        return false;
    }
    listener->pageWheeledPastEnd(*this, step);
    return true;
}

PageCell::~PageCell() = default;

std::shared_ptr<EPUBPageView> PageCell::page() {
    if (!m_pageView) {
        m_pageView = m_maker(*this);
        m_pageView->setDelegate(std::shared_ptr<EPUBReaderPageViewDelegate>(shared_from_this(), this));
        // A page that failed says so, until it loads again; the indicator counts it as one
        // screen. After the page view's own work of the moment (it may still hold the web view).
        m_statusWatch = m_pageView->status.sink([weak = weak_from_this()](EPUBPageView::Status status) {
            if (status != EPUBPageView::Status::failed) {
                return;
            }
            Platform::Task<void>::on(Platform::MainActor::shared(), [weak] {
                const auto self = weak.lock();
                if (self && self->m_pageView && self->m_pageView->status.value() == EPUBPageView::Status::failed) {
                    self->showPageNotShown(true);
                    if (const auto listener = self->delegate()) {
                        listener->pageDidChangeLength(*self);
                    }
                }
            });
        });
    }
    return m_pageView;
}

void PageCell::showPageNotShown(bool shown) {
    auto* cover = static_cast<PageCover*>(m_cover.data());
    if (!cover) {
        return;
    }
    if (!shown) {
        cover->setMessage(std::nullopt);
        return;
    }
    ++m_loads; // the hold of the load that failed is over
    m_holdBound.stop();
    const auto reader = m_pageView ? m_pageView->reader() : nullptr;
    if (reader) {
        setBackgroundColor(reader->nightMode() ? reader->configuration()->nightModeBackground : QColor(Qt::white));
    }
    cover->setMessage(reader ? reader->configuration()->localizedReaderPageNotShown : QString());
    cover->raise();
    cover->show();
}

bool PageCell::showsPageNotShown() const {
    const auto* cover = static_cast<const PageCover*>(m_cover.data());
    return cover && !cover->isHidden() && cover->showsMessage();
}

Platform::Async<void> PageCell::loadPage(ePUB::ResourcePtr resource, int pageNumber, std::shared_ptr<EPUBReader> reader) {
    co_await Platform::MainActor::shared().enter();
    const auto self = shared_from_this();
    // A page is first seen as it is to be read: the engine draws a new page bit by bit (its
    // book's own colours before the night's marks, its text down the page before its columns,
    // its start before the place kept) and shows its frames some time after it drew them.
    ++m_loads;
    m_holdBound.stop();
    showPageNotShown(false);
    if (m_cover) {
        const auto configuration = reader->configuration();
        setBackgroundColor(reader->nightMode() ? configuration->nightModeBackground : QColor(Qt::white));
        m_cover->raise();
        m_cover->show();
    }
    co_await page()->setup(std::move(resource), pageNumber, std::move(reader));
}

bool PageCell::holdsPageBack() const { return m_cover && !m_cover->isHidden() && !showsPageNotShown(); }

void PageCell::setBackgroundColor(const QColor& color) {
    auto* cover = static_cast<PageCover*>(m_cover.data());
    if (!cover) {
        return;
    }
    QPalette palette = cover->palette();
    palette.setColor(QPalette::Window, color);
    cover->setPalette(palette);
    cover->colourMessage();
}

void PageCell::boundHold() {
    const auto reader = page()->reader();
    if (!holdsPageBack() || !reader) {
        return;
    }
    // An engine that never shows the page so (its renderer ended, a book script that never
    // yields) would hold it back for good: the page is shown after the time a page may take
    // to render, as it is then.
    const double seconds = reader->configuration()->asyncRenderingTimeoutInterval;
    const double bound = std::isnan(seconds) || seconds < 0 ? 0 : seconds;
    if (bound >= std::chrono::duration<double>(std::chrono::nanoseconds::max()).count()) {
        return; // no time-out
    }
    m_holdBound.start(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(bound)),
                      [weak = weak_from_this(), load = m_loads] {
                          if (const auto self = weak.lock()) {
                              self->showHeldPage(load);
                          }
                      });
}

void PageCell::showHeldPage(quint64 load) {
    if (m_loads == load && m_cover && !showsPageNotShown()) {
        m_holdBound.stop();
        m_cover->hide();
    }
}

void PageCell::showPageOnceDrawn() {
    if (!holdsPageBack()) {
        return;
    }
    boundHold(); // the frame is waited for no longer than the page's load
    const auto webView = page()->pageWebView();
    // Neither the cell nor the web view is kept for a frame that may never come.
    auto show = [weak = weak_from_this(), weakView = std::weak_ptr<PageWebView>(webView),
                 load = m_loads]() -> Platform::Async<void> {
        std::optional<Platform::Async<void>> shown;
        if (const auto view = weakView.lock()) {
            shown.emplace(view->frameShown());
        }
        if (shown) {
            try {
                co_await std::move(*shown);
            } catch (...) {
                // A web view gone meanwhile: a newer load holds the cell, or nothing is shown.
            }
        }
        co_await Platform::MainActor::shared().enter();
        const auto self = weak.lock();
        if (self && self->page()->pageWebView() == weakView.lock()) {
            self->showHeldPage(load);
        }
    };
    Platform::Task<void>::on(Platform::MainActor::shared(), show);
}

void PageCell::refreshPageMode() {
    const auto pageView = page();
    const auto reader = pageView->reader();
    if (!pageView->webView() || !reader) {
        return;
    }
    pageView->refreshPageMode(); // a task of its own, not waited for
}

Platform::Async<std::optional<QString>> PageCell::runScript(QString script) {
    co_await Platform::MainActor::shared().enter();
    const auto self = shared_from_this();
    const auto webView = page()->pageWebView();
    if (!webView) {
        co_return std::nullopt;
    }
    try {
        co_return co_await js(*webView, std::move(script));
    } catch (...) {
        co_return std::nullopt; // a failing script gives no text
    }
}

Platform::Async<void> PageCell::removeThisHighlight() { co_await runScript(PageScripts::removeThisHighlight()); }

Platform::Async<void> PageCell::resetCurrentSentenceIndex() {
    co_await runScript(PageScripts::resetCurrentSentenceIndex());
}

Platform::Async<std::optional<QString>> PageCell::getBodyText() {
    co_return co_await runScript(PageScripts::bodyText());
}

void PageCell::webViewDidScroll(bool followsLink) {
    if (const auto listener = delegate()) {
        listener->pageDidScroll(*this, followsLink);
    }
}

void PageCell::webViewDidChangeLength() {
    if (const auto listener = delegate()) {
        listener->pageDidChangeLength(*this);
    }
}

void PageCell::webViewWillBeginDragging(QPointF contentOffset) {
    if (const auto listener = delegate()) {
        listener->pageWillBeginDragging(*this, contentOffset);
    }
}

void PageCell::webViewDidEndDragging(bool willDecelerate) {
    if (const auto listener = delegate()) {
        listener->pageDidEndDragging(*this, willDecelerate);
    }
}

void PageCell::webViewDidEndDecelerating() {
    if (const auto listener = delegate()) {
        listener->pageDidEndDecelerating(*this);
    }
}

void PageCell::webViewDidEndScrollingAnimation() {
    if (const auto listener = delegate()) {
        listener->pageDidEndScrollingAnimation(*this);
    }
}

void PageCell::pageWillLoad(EPUBPageView&) {
    if (const auto listener = delegate()) {
        listener->pageWillLoad(*this);
    }
}

void PageCell::pageDidLoad(EPUBPageView&) {
    boundHold(); // until the surface has placed the page
    if (const auto listener = delegate()) {
        listener->pageDidLoad(*this); // which shows the page once it has placed it
    } else {
        showPageOnceDrawn();
    }
}

std::optional<QString> PageCell::htmlContentForPage(EPUBPageView&, const QString& htmlContent) {
    if (const auto listener = delegate()) {
        return listener->htmlContentForPage(*this, htmlContent);
    }
    return std::nullopt;
}

void PageCell::pageTap(EPUBPageView&) {
    if (const auto listener = delegate()) {
        listener->pageTap(*this);
    }
}

std::shared_ptr<ReaderDictionaryPresenter> PageCell::viewControllerForPresentingUIReferenceLibrary() {
    const auto listener = delegate();
    return listener ? listener->viewControllerForPresentingUIReferenceLibrary() : nullptr;
}

} // namespace zEREZed
