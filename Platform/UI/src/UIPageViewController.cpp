/*
 * Shows one page at a time as a child controller and moves to neighbours supplied by the data
 * source, on a pan or an arrow key. Both setViewControllers and turnPage record the new page in
 * m_pages and call show, which exchanges the child and its widget; curlOver wraps that exchange in
 * a page curl when the style and visibility allow it. Pages set before the view is loaded wait in
 * m_pages until viewDidLoad shows them.
 */
#include <Platform/UI/UIGestureRecognizer.h>
#include <Platform/UI/UIPageViewController.h>

#include "MainQueue.h"
#include "PageCurl.h"

#include <QAction>
#include <QEvent>
#include <QWidget>

namespace Platform {

namespace {
// Least travel along the paging axis, measured when the pan ends, that turns a page: 50 turns it,
// 49 does not.
constexpr double turnDistance = 50;
constexpr double curlDuration = 0.4;

// Keeps the page shown as large as the controller's view, whatever size that view is given
// after the page came (a window resized, a navigation bar shown).
class PageFill final : public QObject {
public:
    // The root owns this object as its QObject parent, while the controller is held weakly, so a
    // resize after the controller is gone does nothing.
    PageFill(QWidget* root, std::weak_ptr<UIViewController> owner) : QObject(root), m_root(root), m_owner(std::move(owner)) {
        root->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_root && event->type() == QEvent::Resize) {
            if (const auto owner = std::static_pointer_cast<UIPageViewController>(m_owner.lock())) {
                for (const auto& page : owner->viewControllers()) {
                    // A page whose view is not loaded, or currently sits in another widget, is
                    // left alone.
                    if (QWidget* view = page->viewIfLoaded(); view && view->parentWidget() == m_root) {
                        view->setGeometry(m_root->rect());
                    }
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_root;
    std::weak_ptr<UIViewController> m_owner;
};
} // namespace

UIPageViewController::UIPageViewController(TransitionStyle transitionStyle, NavigationOrientation orientation)
    : m_transitionStyle(transitionStyle), m_orientation(orientation) {}

std::unique_ptr<QWidget> UIPageViewController::loadView() {
    auto root = std::make_unique<QWidget>();
    // The arrow shortcuts work while the root or one of its children has focus, so the root must
    // be able to take it.
    root->setFocusPolicy(Qt::StrongFocus);
    return root;
}

void UIPageViewController::viewDidLoad() {
    QWidget* root = view();
    std::weak_ptr<UIViewController> weak = weak_from_this();
    new PageFill(root, weak);
    // The recognizer and the actions share this closure. Its weak pointer keeps them from holding
    // the controller alive.
    auto turn = [weak](NavigationDirection direction) {
        if (auto self = std::static_pointer_cast<UIPageViewController>(weak.lock())) {
            self->turnPage(direction);
        }
    };
    const bool horizontal = m_orientation == NavigationOrientation::horizontal;
    addGestureRecognizer(root, new UIPanGestureRecognizer([turn, horizontal](UIGestureRecognizer& recognizer) {
        if (recognizer.state() != UIGestureRecognizer::State::ended) {
            return;
        }
        const QPointF moved = static_cast<UIPanGestureRecognizer&>(recognizer).translation();
        const double along = horizontal ? moved.x() : moved.y();
        // Dragging left or up gives a negative distance and brings the next page: -60 turns
        // forward, 60 turns back, and 30 either way leaves the page.
        if (along <= -turnDistance) {
            turn(NavigationDirection::forward);
        } else if (along >= turnDistance) {
            turn(NavigationDirection::reverse);
        }
    }));
    for (const auto& [key, direction] : {std::pair{horizontal ? Qt::Key_Right : Qt::Key_Down, NavigationDirection::forward},
                                         std::pair{horizontal ? Qt::Key_Left : Qt::Key_Up, NavigationDirection::reverse}}) {
        auto* action = new QAction(root);
        action->setShortcut(QKeySequence(key));
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // The init-capture copies direction because it is a structured binding, which C++17
        // lambdas cannot capture by name.
        QObject::connect(action, &QAction::triggered, root, [turn, direction = direction] { turn(direction); });
        root->addAction(action);
    }
    // An earlier setViewControllers could just store the page, as show returns without a root.
    if (!m_pages.empty()) {
        show(m_pages.front());
    }
}

// Makes the given page the sole child shown. The others get willMove(nullptr), lose their place in
// the root and are removed; a page that is already a child stays untouched, without new callbacks.
void UIPageViewController::show(const std::shared_ptr<UIViewController>& page) {
    QWidget* root = viewIfLoaded();
    if (!root) {
        return;
    }
    // Iterates over a copy because removeFromParent changes the children.
    for (const auto& child : std::vector<std::shared_ptr<UIViewController>>(children())) {
        if (child == page) {
            continue;
        }
        child->willMove(nullptr);
        if (QWidget* view = child->viewIfLoaded(); view && view->parentWidget() == root) {
            view->hide();
            view->setParent(nullptr);
        }
        child->removeFromParent();
    }
    if (!page || page->parent().get() == this) {
        return;
    }
    addChild(page);
    QWidget* pageView = page->view();
    pageView->setParent(root);
    pageView->setGeometry(root->rect());
    pageView->show();
    page->didMove(this);
}

// Runs swap in either case. The result tells who reports completion: a curl view has been given
// the callback, while null means there was no curl and the caller must report it.
QWidget* UIPageViewController::curlOver(NavigationDirection direction, const std::function<void()>& swap,
                                        std::function<void(bool)> completion) {
    QWidget* root = viewIfLoaded();
    if (m_transitionStyle != TransitionStyle::pageCurl || !root || !root->isVisible() || m_pages.empty()) {
        swap();
        return nullptr;
    }
    // The picture of the old page has to be taken before swap; the curl then draws it over the new
    // page already in place.
    QPixmap leaving = root->grab();
    swap();
    auto* curl = new detail::PageCurlView(root, std::move(leaving), direction == NavigationDirection::forward);
    curl->run(curlDuration, std::move(completion));
    return curl;
}

// Uses the first controller of the list and ignores the rest. An empty list leaves the current
// page in place, yet its completion is still posted with true.
void UIPageViewController::setViewControllers(std::vector<std::shared_ptr<UIViewController>> viewControllers,
                                              NavigationDirection direction, bool animated,
                                              std::function<void(bool)> completion) {
    detail::assertMainThread();
    if (!viewControllers.empty()) {
        auto swap = [this, page = viewControllers.front()] {
            m_pages = {page};
            show(page);
        };
        // completion is passed as a copy, so it is still available for the post below when
        // curlOver returns null.
        if (animated && curlOver(direction, swap, completion)) {
            return;
        }
        if (!animated) {
            swap();
        }
    }
    detail::postToMainQueue([completion = std::move(completion)] {
        if (completion) {
            completion(true);
        }
    });
}

// Returns false, without telling the delegate, when there is no data source, no current page or no
// neighbour in that direction.
bool UIPageViewController::turnPage(NavigationDirection direction) {
    const auto source = dataSource();
    if (!source || m_pages.empty()) {
        return false;
    }
    const auto current = m_pages.front();
    const auto next = direction == NavigationDirection::forward ? source->viewControllerAfter(*this, *current)
                                                                : source->viewControllerBefore(*this, *current);
    if (!next) {
        return false;
    }
    const auto delegate = this->delegate();
    if (delegate) {
        delegate->willTransitionTo(*this, {next});
    }
    // Copied before the swap overwrites m_pages, because the delegate is told which pages were
    // left.
    const auto previous = m_pages;
    curlOver(direction, [this, next] {
        m_pages = {next};
        show(next);
    }, {});
    if (delegate) {
        delegate->didFinishAnimating(*this, true, previous, true);
    }
    return true;
}

} // namespace Platform
