// The reading surface and the desktop's keys: the moves through pages and chapters, closing
// what is presented over the reader, and closing the reader.
#include <zEREZed/Screens/ContentViewController.h>

#include <zEREZed/DelegatedTask.h>
#include <zEREZed/ViewControllerHelpers.h>
#include <zEREZed/Screens/FontsMenu.h>
#include <zEREZed/Screens/PlayerMenu.h>
#include <zEREZed/Screens/ReaderContainer.h>
#include <zEREZed/Screens/ReaderLayout.h>

#include <Platform/Concurrency/Cancellable.h>
#include <Platform/Concurrency/Continuation.h>
#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/Concurrency/Timer.h>
#include <Platform/UI/UINavigationController.h>
#include <Platform/Error.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace zEREZed {

namespace {

// Whether a page in `status` is done with the load of `number`: loaded it, failed, or been let
// go (its load then never ends). A cell given back its page loads it again, so a load of
// another page does not count.
bool loadOver(EPUBPageView::Status status, const EPUBPageView& page, int number) {
    const bool other = status == EPUBPageView::Status::loaded && page.pageNumber() != number;
    return status != EPUBPageView::Status::loading && !other;
}

// Ends once the page is done with the load of `number`, or after `bound` seconds: a page may
// never get there (its cell given a page of another number that has already loaded).
Platform::Async<void> loadEnded(std::shared_ptr<EPUBPageView> page, int number, double bound) {
    if (loadOver(page->status.value(), *page, number)) {
        co_return;
    }
    const auto ended = DelegatedTask<void>::make();
    const EPUBPageView* view = page.get(); // only the page itself calls its subscribers
    const Platform::Cancellable subscription = page->status.sink([ended, view, number](EPUBPageView::Status status) {
        if (loadOver(status, *view, number)) {
            ended->complete();
        }
    });
    try {
        co_await ended->taskCompletion(bound);
    } catch (const Platform::CancellationError&) {
        // the bound: what is shown now is what the key acts on
    }
}

// How long a key waits for a page: the configured time a page may take to render. A time-out
// that is no number waits for nothing.
double keyWaitBound(const ReaderConfiguration& configuration) {
    const double seconds = configuration.asyncRenderingTimeoutInterval;
    return std::isnan(seconds) || seconds < 0 ? 0 : std::min(seconds, std::numeric_limits<double>::max());
}

// Where a page is along its axis, as the page itself tells it.
struct PageExtent {
    double offset = 0;
    double length = 0;
    double visible = 0;
};

// The page's extent as its document has it, for a page the engine has not told the length of
// yet (it tells it some frames after the load); none when the page cannot answer.
Platform::Async<std::optional<PageExtent>> pageExtent(std::shared_ptr<EPUBPageView> page, bool horizontal) {
    std::optional<QString> reply;
    try {
        reply = co_await page->performJavaScript(
            QStringLiteral("[Math.abs(window.scrollX), window.scrollY, document.scrollingElement.scrollWidth, "
                           "document.scrollingElement.scrollHeight, window.innerWidth, window.innerHeight].join(' ')"));
    } catch (...) {
        co_return std::nullopt;
    }
    const QStringList numbers = reply.value_or(QString()).split(u' ');
    if (numbers.size() != 6) {
        co_return std::nullopt;
    }
    const int axis = horizontal ? 0 : 1;
    co_return PageExtent{numbers[axis].toDouble(), numbers[2 + axis].toDouble(), numbers[4 + axis].toDouble()};
}

// The page's extent as `pageExtent` has it, waited for no longer than `bound` seconds on the
// runtime clock: a page held by a script of its own (one that never yields) answers nothing,
// and the key then moves on what the engine last told of the page. Main actor.
Platform::Async<std::optional<PageExtent>> pageExtentWithin(std::shared_ptr<EPUBPageView> page, bool horizontal,
                                                            double bound) {
    struct Race {
        std::optional<Platform::CheckedContinuation<std::optional<PageExtent>>> waiter;
        Platform::Timer bound;
        // The first to come ends the wait; the other finds it ended.
        void end(std::optional<PageExtent> extent) {
            if (auto ended = std::exchange(waiter, std::nullopt)) {
                bound.stop();
                ended->resume(extent);
            }
        }
    };
    const auto race = std::make_shared<Race>();
    auto wait = [race, page, horizontal, bound](Platform::CheckedContinuation<std::optional<PageExtent>> waiter) {
        race->waiter = std::move(waiter);
        // Beyond about 292 years, nanoseconds overflow: as good as no bound.
        if (bound < 9e9) {
            race->bound.start(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(bound)),
                              [weak = std::weak_ptr<Race>(race)] {
                                  if (const auto self = weak.lock()) {
                                      self->end(std::nullopt);
                                  }
                              });
        }
        Platform::Task<void>::on(Platform::MainActor::shared(), [race, page, horizontal]() -> Platform::Async<void> {
            const std::optional<PageExtent> extent = co_await pageExtent(page, horizontal);
            co_await Platform::MainActor::shared().enter();
            race->end(extent);
        });
    };
    co_return co_await Platform::withCheckedContinuation<std::optional<PageExtent>>("pageExtentWithin", std::move(wait));
}

} // namespace

// Sees every key pressed in the reader's window before the widget that has the focus (the
// page's web engine would scroll the chapter by itself, and no widget has the focus before
// the first click).
class ContentViewController::KeyWatcher final : public QObject {
public:
    explicit KeyWatcher(ContentViewController& controller) : m_controller(controller) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) {
            return QObject::eventFilter(watched, event);
        }
        QWidget* root = m_controller.viewIfLoaded();
        auto* widget = static_cast<QWidget*>(watched);
        if (!root || !root->isVisible() || widget->window() != root->window()) {
            return QObject::eventFilter(watched, event);
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        // A field one types into keeps its keys; closing still works from it.
        if (widget->testAttribute(Qt::WA_InputMethodEnabled) && key->modifiers() == Qt::NoModifier &&
            key->key() != Qt::Key_Escape) {
            return QObject::eventFilter(watched, event);
        }
        return m_controller.handleKey(key->key(), key->modifiers(), key->isAutoRepeat()) ||
               QObject::eventFilter(watched, event);
    }

private:
    ContentViewController& m_controller;
};

void ContentViewController::watchKeys() {
    m_keyWatcher = std::make_unique<KeyWatcher>(*this);
    qApp->installEventFilter(m_keyWatcher.get());
}

std::shared_ptr<Platform::UIViewController> ContentViewController::presentedOverReader() const {
    const auto container = readerContainer();
    const auto navigation = navigationController();
    for (const Platform::UIViewController* owner :
         {static_cast<const Platform::UIViewController*>(this), static_cast<const Platform::UIViewController*>(navigation.get()),
          static_cast<const Platform::UIViewController*>(container.get())}) {
        auto presented = owner ? owner->presentedViewController() : nullptr;
        if (!presented) {
            continue;
        }
        while (auto above = presented->presentedViewController()) {
            presented = above;
        }
        return presented;
    }
    return nullptr;
}

void ContentViewController::closePresented(const std::shared_ptr<Platform::UIViewController>& presented) {
    zEREZed::dismiss(*presented);
    // As a click beside the fonts or player menu closes it: bars that stay shown come back.
    const bool menu = dynamic_cast<FontsMenu*>(presented.get()) || dynamic_cast<PlayerMenu*>(presented.get());
    if (menu && !m_reader->configuration()->shouldHideNavigationOnTap) {
        configureNavBar();
        updateBarsStatus(false, false);
    }
}

bool ContentViewController::handleKey(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat) {
    const auto book = m_reader->book();
    const bool rightToLeft = book && book->spine.pageProgressionDirection == QStringLiteral("rtl");
    const std::optional<ReaderKeys::Command> command = ReaderKeys::command(key, modifiers, rightToLeft);
    if (!command) {
        return false;
    }
    const auto presented = presentedOverReader();
    switch (*command) {
    case ReaderKeys::Command::closeReader:
        if (presented) {
            // The menu goes first: a dismissal asked of the reader would take only the menu.
            zEREZed::dismiss(*presented, [weak = std::weak_ptr<ContentViewController>(self())] {
                if (const auto me = weak.lock()) {
                    me->closeReader();
                }
            });
        } else {
            closeReader();
        }
        return true;
    case ReaderKeys::Command::closeMenu:
        if (!presented) {
            return false;
        }
        closePresented(presented);
        return true;
    default:
        break;
    }
    if (presented || !m_reader->isReaderReady() || m_totalPages == 0) {
        return false;
    }
    if (m_keyMoving) {
        // A page turn takes a while, and longer on a busy machine: every key pressed meanwhile
        // counts, in order, once the moves before it have ended. Only a held key's repeats are
        // dropped once a few keys wait.
        if (!autoRepeat || m_queuedKeys.size() < maximumQueuedRepeats) {
            m_queuedKeys.push_back(*command);
        }
        return true;
    }
    m_keyMoving = true;
    auto moves = [me = self(), command = *command]() -> Platform::Async<void> {
        try {
            co_await me->performKeyMove(command);
            while (!me->m_queuedKeys.empty()) {
                if (me->presentedOverReader()) {
                    break; // keys pressed before a menu opened are not for what it covers
                }
                const ReaderKeys::Command next = me->m_queuedKeys.front();
                me->m_queuedKeys.pop_front();
                co_await me->performKeyMove(next);
            }
        } catch (...) {
            me->m_queuedKeys.clear();
            me->m_keyMoving = false;
            throw;
        }
        me->m_queuedKeys.clear();
        me->m_keyMoving = false;
    };
    Platform::Task<void>::on(Platform::MainActor::shared(), moves);
    return true;
}

Platform::Async<void> ContentViewController::currentPageLoaded() {
    co_await Platform::MainActor::shared().enter();
    const auto me = self();
    if (const auto cell = m_currentPage) {
        co_await loadEnded(cell->page(), m_currentPageNumber, keyWaitBound(*m_reader->configuration()));
        co_await Platform::MainActor::shared().enter();
    }
}

Platform::Async<void> ContentViewController::showCurrentPageEnd() {
    co_await Platform::MainActor::shared().enter();
    const auto me = self();
    const auto cell = m_currentPage;
    if (!cell) {
        co_return;
    }
    // The cell given back its page loads it again: its end is there once that load is over.
    const std::shared_ptr<EPUBPageView> page = cell->page();
    co_await loadEnded(page, m_currentPageNumber, keyWaitBound(*m_reader->configuration()));
    co_await Platform::MainActor::shared().enter();
    if (page->status.value() != EPUBPageView::Status::loaded || page->pageNumber() != m_currentPageNumber) {
        co_return;
    }
    // The end along the page's own axis: its last screen down, or its last view sideways (its
    // leftmost on a page read from the right), as the page itself measures it. The engine tells
    // the page's length some frames after the load, many on a busy machine, and the page is
    // sent there as a key's move: a key pressed before the engine tells of it goes back from
    // the end, not from the start the engine still tells.
    const ScrollDirection mode = direction();
    const auto webView = page->pageWebView();
    if (!webView) {
        co_return;
    }
    double length = ReaderLayout::alongContentAxis(mode, webView->contentSize());
    double visible = ReaderLayout::alongContentAxis(mode, webView->boundsSize());
    const std::optional<PageExtent> extent = co_await pageExtentWithin(
        page, ReaderLayout::contentAxisIsHorizontal(mode), keyWaitBound(*m_reader->configuration()));
    co_await Platform::MainActor::shared().enter();
    if (cell != m_currentPage || page->pageWebView() != webView) {
        co_return; // moved on meanwhile
    }
    if (extent) {
        length = extent->length;
        visible = extent->visible;
    }
    if (length > visible) {
        keyScroll(cell, length - visible, false);
    }
}

void ContentViewController::keyScroll(const std::shared_ptr<PageCell>& cell, double target, bool animated) {
    if (const auto webView = cell->page()->pageWebView()) {
        if (m_keyScroll && m_keyScroll->webView.lock() == webView) {
            m_keyScroll->targets.push_back(target); // after moves the engine has not told of yet
        } else {
            m_keyScroll = KeyScroll{webView, webView->contentOffset(), {target}};
        }
    }
    cell->page()->scrollPageToOffset(target, animated);
}

std::optional<double> ContentViewController::keyScrollAim(const std::shared_ptr<PageWebView>& webView) const {
    if (!m_keyScroll || !webView || m_keyScroll->webView.lock() != webView || m_keyScroll->targets.empty()) {
        return std::nullopt;
    }
    // The engine tells of the moves in order, some frames after each: while it tells where the
    // page was before them, or where one of them but the last went, the last is still to come.
    const QPointF told = webView->contentOffset();
    if (told == m_keyScroll->toldBefore) {
        return m_keyScroll->targets.back();
    }
    const double along = ReaderLayout::alongContentAxis(direction(), told);
    for (const double target : m_keyScroll->targets) {
        if (std::abs(target - along) < 1) {
            return m_keyScroll->targets.back();
        }
    }
    return std::nullopt; // moved since by other means (the wheel, a link): from where it is
}

bool ContentViewController::staysAtStart(PageCell& cell) const {
    const std::optional<int> number = cell.page()->pageNumber();
    if (number != m_currentPageNumber) {
        return false;
    }
    // Once loaded, nothing moves it but what the engine tells; until then a fragment asked for
    // or a place kept for the page would.
    if (cell.page()->status.value() == EPUBPageView::Status::loaded) {
        return true;
    }
    const bool placeKept = direction() == ScrollDirection::horizontalWithVerticalContent && number &&
                           storedScrollPosition(*number - 1);
    const bool anchorAwaited = m_pendingAnchor && m_pendingAnchor->page == number && !m_pendingAnchor->fragment.isEmpty();
    return !m_isFirstLoad && !placeKept && !anchorAwaited;
}

Platform::Async<void> ContentViewController::turnToNextByKey() {
    co_await Platform::MainActor::shared().enter();
    const auto me = self();
    const int from = m_currentPageNumber;
    co_await changePageToNext();
    co_await Platform::MainActor::shared().enter();
    if (m_currentPage && m_currentPageNumber == from + 1) {
        m_keyTurnedOnto = m_currentPage;
    }
}

Platform::Async<void> ContentViewController::performKeyMove(ReaderKeys::Command command) {
    co_await Platform::MainActor::shared().enter();
    const auto me = self();
    // A key moves from the page once it has loaded (one pressed during a turn, or just after it),
    // but for a key back from a page the key before turned onto at its start: it goes back to the
    // page before, whatever the page does, and so does not wait on it (a page held by a script
    // of its own would hold this key, and every key after it, until the page is given up).
    const std::shared_ptr<PageCell> turnedOnto = std::exchange(m_keyTurnedOnto, {}).lock();
    const bool backFromStart = command == ReaderKeys::Command::backward && turnedOnto &&
                               turnedOnto == m_currentPage && staysAtStart(*turnedOnto);
    if (!backFromStart) {
        co_await currentPageLoaded();
    }
    const ScrollDirection mode = direction();
    const std::shared_ptr<PageCell> cell = m_currentPage;
    const auto webView = cell ? cell->page()->pageWebView() : nullptr;
    double offset = webView ? ReaderLayout::alongContentAxis(mode, webView->contentOffset()) : 0;
    double length = webView ? ReaderLayout::alongContentAxis(mode, webView->contentSize()) : 0;
    double visible = webView ? ReaderLayout::alongContentAxis(mode, webView->boundsSize()) : 0;
    // The engine tells a page's length some frames after the page has laid itself out, and
    // again as it grows: a page not told of yet (a key pressed during the turn to it), laid out
    // further since (a long chapter the engine parses in parts, its pictures come in), would be
    // stood still on, cut short or left at the end last told. A key that would reach that end
    // (a screenful on from where it moves), or that moves from past that end (back from the
    // end of a page entered backwards, which the page measured itself), asks the page itself.
    const bool onwards = command == ReaderKeys::Command::forward || command == ReaderKeys::Command::end;
    const double from = keyScrollAim(webView).value_or(offset);
    const bool nearToldEnd = length <= 0 || from + visible > length + 1 ||
                             (onwards && (command == ReaderKeys::Command::end || from + 2 * visible >= length - 1));
    // A key back from the start needs no length (nor does the page then answer for it).
    if (webView && nearToldEnd && !backFromStart && cell->page()->status.value() == EPUBPageView::Status::loaded) {
        const auto extent = co_await pageExtentWithin(cell->page(), ReaderLayout::contentAxisIsHorizontal(mode),
                                                      keyWaitBound(*m_reader->configuration()));
        co_await Platform::MainActor::shared().enter();
        if (extent && cell == m_currentPage && cell->page()->pageWebView() == webView) {
            offset = extent->offset;
            length = extent->length;
            visible = extent->visible;
        }
    }
    // The engine tells of a move some frames after it: a key pressed before then moves on from
    // where the last one aimed, not from where the page was.
    if (const std::optional<double> aim = keyScrollAim(webView)) {
        offset = *aim;
    } else {
        m_keyScroll.reset(); // the engine has told of every move: the next starts a new series
    }
    switch (command) {
    case ReaderKeys::Command::forward:
    case ReaderKeys::Command::backward: {
        const int step = command == ReaderKeys::Command::forward ? 1 : -1;
        if (ReaderLayout::contentAxisIsHorizontal(mode)) {
            if (step < 0 && offset - visible < 0 && m_currentPageNumber > 1) {
                co_await changePageToPrevious();
                co_await showCurrentPageEnd(); // going back, one reads on from the last view of the page before
                co_return;
            }
            // The page's own views, side by side; past either end, the page next to it.
            if (!webView || !cell->view()) {
                co_return;
            }
            const double target = offset + step * cell->view()->width();
            if (step > 0 && target >= length) {
                co_await turnToNextByKey();
            } else if (step < 0 && target < 0) {
                co_await changePageToPrevious();
            } else {
                keyScroll(cell, target, true);
            }
            co_return;
        }
        // Down the screen a screenful at a time; what the page indicator covers comes again.
        const double overlap = m_pageIndicatorView && m_pageIndicatorView->isVisible() ? m_pageIndicatorView->height() : 0;
        const std::optional<double> target =
            webView && length > 0 ? ReaderKeys::scrollTarget(offset, length, visible, overlap, step) : std::nullopt;
        if (target) {
            keyScroll(cell, *target, false);
        } else if (step > 0 && !isLastPage()) {
            co_await turnToNextByKey();
        } else if (step < 0 && m_currentPageNumber > 1) {
            co_await changePageToPrevious();
            co_await showCurrentPageEnd(); // going back, one reads on from the end of the page before
        }
        co_return;
    }
    case ReaderKeys::Command::start:
        if (cell && offset > 1) {
            keyScroll(cell, 0, false);
        } else if (m_currentPageNumber > 1) {
            co_await changePageWith(1, false);
        }
        co_return;
    case ReaderKeys::Command::end:
        if (cell && webView && offset < length - visible - 1) {
            keyScroll(cell, length - visible, false);
        } else if (m_currentPageNumber < m_totalPages) {
            co_await changePageWith(m_totalPages, false);
        }
        co_return;
    case ReaderKeys::Command::closeMenu:
    case ReaderKeys::Command::closeReader:
        co_return;
    }
}

} // namespace zEREZed
