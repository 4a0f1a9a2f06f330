/*
 * Keeps a stack of view controllers as its children, the last one on top, and shows that one's
 * view with a navigation bar made of plain widgets. Changes to the stack are validated, applied to
 * the child list and finished by showTopView, which refreshes the bar and swaps the visible
 * widget. The stack and bar settings may be filled in before the view is loaded; loadView and
 * didLoadView apply them later. Bar refreshes call shared_from_this, so a controller with a
 * non-empty stack must be owned by a shared_ptr.
 */
#include <Platform/UI/UINavigationController.h>

#include "ButtonActions.h"
#include "MainQueue.h"

#include <Platform/UI/UIButton.h>
#include <Platform/UI/UIImageView.h>
#include <Platform/UI/UIView.h>

#include <QApplication>
#include "UIViewControllerPrivate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <set>
#include <stdexcept>

namespace Platform {

namespace {

// One set of answers is shared by the navigation controllers of the process and created at first
// use. An entry left empty makes the matching query fall back to UIViewController.
ControllerAnswers<UINavigationController>& answers() {
    static ControllerAnswers<UINavigationController> shared;
    return shared;
}

bool contains(const std::vector<std::shared_ptr<UIViewController>>& list, const std::shared_ptr<UIViewController>& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

/// Keeps controllers that left the stack alive until the main queue has run, so that a
/// button of a leaving screen may pop it.
void releaseLater(std::vector<std::shared_ptr<UIViewController>> leaving) {
    // The posted closure does nothing when it runs: it owns the list, and the references go when
    // the closure is destroyed.
    if (!leaving.empty()) {
        detail::postToMainQueue([leaving = std::move(leaving)] {});
    }
}

} // namespace

UINavigationController::UINavigationController() = default;

UINavigationController::~UINavigationController() = default;

std::shared_ptr<UINavigationController> UINavigationController::withRoot(std::shared_ptr<UIViewController> root) {
    // The root is set after make_shared because refreshNavigationBar calls shared_from_this, which
    // throws until a shared_ptr owns the object. A null root ends in the invalid_argument of
    // validateEntry.
    auto navigation = std::make_shared<UINavigationController>();
    navigation->setViewControllers({std::move(root)}, false);
    return navigation;
}

// Throws for an entry that may not join the stack and changes nothing itself. A controller whose
// parent is already this one passes, so that setViewControllers can keep screens it holds;
// pushViewController has to reject that case on its own.
void UINavigationController::validateEntry(const std::shared_ptr<UIViewController>& viewController) const {
    if (!viewController) {
        throw std::invalid_argument("navigation stack: no view controller");
    }
    if (dynamic_cast<const UINavigationController*>(viewController.get())) {
        throw std::invalid_argument("navigation stack: a navigation controller cannot be on a navigation stack");
    }
    const auto parent = viewController->parent();
    if ((parent && parent.get() != this) || (!parent && viewController->presentingViewController())) {
        throw std::invalid_argument("navigation stack: the view controller is contained or presented elsewhere");
    }
}

// Replaces the stack by comparing the old list with the new one. With A, B, C on the stack and A,
// D given, B and C leave, D arrives, and A stays without a willMove or didMove call from here.
void UINavigationController::setViewControllers(std::vector<std::shared_ptr<UIViewController>> viewControllers, bool) {
    detail::assertMainThread();
    // The whole list is checked before the first change, so an invalid or repeated entry leaves
    // the stack as it was.
    std::set<UIViewController*> seen;
    for (const auto& viewController : viewControllers) {
        validateEntry(viewController);
        if (!seen.insert(viewController.get()).second) {
            throw std::invalid_argument("navigation stack: a view controller is given twice");
        }
    }
    // A copy, because removeFromParent alters the children during the walk and the arrivals are
    // still compared with the old stack afterwards.
    const std::vector<std::shared_ptr<UIViewController>> previous = children();
    std::vector<std::shared_ptr<UIViewController>> leaving;
    for (const auto& viewController : previous) {
        if (!contains(viewControllers, viewController)) {
            viewController->willMove(nullptr);
            viewController->removeFromParent();
            leaving.push_back(viewController);
        }
    }
    std::vector<std::shared_ptr<UIViewController>> arriving;
    for (const auto& viewController : viewControllers) {
        if (!contains(previous, viewController)) {
            addChild(viewController);
            arriving.push_back(viewController);
        }
    }
    // The children take the requested order here, whatever order addChild left. This has to
    // precede showTopView, which reads the last child as the top.
    d->children = std::move(viewControllers);
    showTopView();
    for (const auto& viewController : arriving) {
        viewController->didMove(this);
    }
    releaseLater(std::move(leaving));
}

void UINavigationController::pushViewController(std::shared_ptr<UIViewController> viewController, bool) {
    detail::assertMainThread();
    validateEntry(viewController);
    // validateEntry lets a child of this controller through, so a second push of the same screen
    // is caught here.
    if (viewController->parent()) {
        throw std::invalid_argument("navigation stack: the view controller is already on the stack");
    }
    addChild(viewController);
    showTopView();
    viewController->didMove(this);
}

// Returns null and changes nothing with one screen or none, so a pop cannot empty the stack. The
// local shared_ptr carries the screen through its removal, and releaseLater holds a further
// reference in case the caller drops the result at once.
std::shared_ptr<UIViewController> UINavigationController::popViewController(bool) {
    detail::assertMainThread();
    if (children().size() <= 1) {
        return nullptr;
    }
    auto top = children().back();
    top->willMove(nullptr);
    top->removeFromParent();
    showTopView();
    releaseLater({top});
    return top;
}

std::shared_ptr<UIViewController> UINavigationController::topViewController() const {
    return children().empty() ? nullptr : children().back();
}

// A presented controller wins over the top of the stack. The result is null when nothing is
// presented and the stack is empty.
std::shared_ptr<UIViewController> UINavigationController::visibleViewController() const {
    if (auto presented = presentedViewController()) {
        return presented;
    }
    return topViewController();
}

// Before the view is loaded this just stores the flag, which loadView reads when it creates the
// bar.
void UINavigationController::setNavigationBarHidden(bool hidden, bool) {
    m_navigationBarHidden = hidden;
    if (m_navigationBar) {
        m_navigationBar->setVisible(!hidden);
        placeNavigationBar();
    }
}

namespace {

// Calls back on each resize of the widget it filters, then lets the event continue, since the base
// eventFilter returns false.
class ResizeWatcher final : public QObject {
public:
    explicit ResizeWatcher(std::function<void()> resized) : m_resized(std::move(resized)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            m_resized();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_resized;
};

} // namespace

void UINavigationController::setNavigationBarTranslucent(bool translucent) {
    m_navigationBarTranslucent = translucent;
    placeNavigationBar();
}

// Puts the bar where its translucency asks for and can be called repeatedly. An opaque bar is the
// first item of the layout, so the content begins below it; a translucent one leaves the layout,
// the content fills the root and the bar lies over its top edge. It returns early while there is
// no view or bar, and didLoadView calls it again.
void UINavigationController::placeNavigationBar() {
    QWidget* root = viewIfLoaded();
    auto* layout = root ? qobject_cast<QVBoxLayout*>(root->layout()) : nullptr;
    if (!layout || !m_navigationBar) {
        return;
    }
    const bool inLayout = layout->indexOf(m_navigationBar) >= 0;
    if (!m_navigationBarTranslucent) {
        if (!inLayout) {
            layout->insertWidget(0, m_navigationBar);
        }
        return;
    }
    if (inLayout) {
        layout->removeWidget(m_navigationBar);
    }
    // Outside the layout nothing sizes the bar, so a filter on the root repeats the placement
    // after a resize. It is installed once and stays if the bar turns opaque again, when its calls
    // end in the branch above.
    if (!m_barPlacer) {
        m_barPlacer = std::make_unique<ResizeWatcher>([this] { placeNavigationBar(); });
        root->installEventFilter(m_barPlacer.get());
    }
    m_navigationBar->setGeometry(0, 0, root->width(), m_navigationBar->sizeHint().height());
    // The content widget is created after the bar and would otherwise be stacked over it.
    m_navigationBar->raise();
}

QWidget* UINavigationController::navigationBar() {
    // The bar is created in loadView, so the view has to be loaded before the pointer means
    // anything.
    view();
    return m_navigationBar;
}

std::unique_ptr<QWidget> UINavigationController::loadView() {
    auto root = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(root.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Widgets made here belong to their Qt parents under root; the members are plain pointers for
    // later updates.
    m_navigationBar = new QWidget(root.get());
    m_navigationBar->setObjectName("UINavigationBar");
    auto* barLayout = new QHBoxLayout(m_navigationBar);
    m_leftItems = new QWidget(m_navigationBar);
    m_leftItems->setLayout(new QHBoxLayout);
    m_leftItems->layout()->setContentsMargins(0, 0, 0, 0);
    m_titleLabel = new QLabel(m_navigationBar);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_rightItems = new QWidget(m_navigationBar);
    m_rightItems->setLayout(new QHBoxLayout);
    m_rightItems->layout()->setContentsMargins(0, 0, 0, 0);
    barLayout->addWidget(m_leftItems);
    barLayout->addWidget(m_titleLabel, 1);
    barLayout->addWidget(m_rightItems);
    m_navigationBar->setVisible(!m_navigationBarHidden);
    applyAppearance();

    m_content = new QWidget(root.get());
    auto* contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);

    layout->addWidget(m_navigationBar);
    layout->addWidget(m_content, 1);
    // The new content widget holds no screen yet. A pointer kept from before could make
    // showTopView believe the top view is already in place.
    m_shownView = nullptr;
    refreshNavigationBar();
    return root;
}

void UINavigationController::didLoadView() {
    placeNavigationBar();
    // Only now: the top screen's `viewDidLoad` may ask for this controller's view or bar.
    showTopView();
}

// Brings bar and content in line with the top of the stack. Without a content widget the bar step
// is the only one, so a push before loading does not force the screen's view to load.
void UINavigationController::showTopView() {
    refreshNavigationBar();
    if (!m_content) {
        return;
    }
    const auto top = topViewController();
    QWidget* next = top ? top->view() : nullptr;
    if (next == m_shownView) {
        return;
    }
    // The old view is detached, not deleted, so it can be shown again when its controller returns
    // to the top.
    if (m_shownView) {
        m_content->layout()->removeWidget(m_shownView);
        m_shownView->hide();
        m_shownView->setParent(nullptr);
    }
    m_shownView = next;
    if (next) {
        next->setParent(m_content);
        m_content->layout()->addWidget(next);
        // setParent hides a widget, so it must be shown explicitly.
        next->show();
    }
}

void UINavigationController::setStandardAppearance(UINavigationBarAppearance appearance) {
    m_appearance = std::move(appearance);
    applyAppearance();
}

// A missing title colour or font falls back to the application palette or the bar's font, so an
// appearance without them undoes an earlier choice. Before the bar exists nothing happens;
// loadView calls this again.
void UINavigationController::applyAppearance() {
    if (!m_navigationBar) {
        return;
    }
    setBackgroundColor(m_navigationBar, m_appearance.backgroundColor);
    setTintColor(m_navigationBar, m_appearance.tintColor);
    if (m_titleLabel) {
        QPalette palette = m_titleLabel->palette();
        palette.setColor(QPalette::WindowText, m_appearance.titleColor.value_or(QApplication::palette().color(QPalette::WindowText)));
        m_titleLabel->setPalette(palette);
        m_titleLabel->setFont(m_appearance.titleFont.value_or(m_navigationBar->font()));
    }
}

// Rebuilds the bar's contents from the top controller's item, both on stack changes and when the
// item reports a change. The item's callback holds a weak pointer, so it does not keep this
// controller alive.
void UINavigationController::refreshNavigationBar() {
    const auto top = topViewController();
    if (top) {
        // The bar follows the top controller's item while it is on top.
        std::weak_ptr<UINavigationController> weak =
            std::static_pointer_cast<UINavigationController>(shared_from_this());
        top->navigationItem().setOnChange([weak] {
            if (auto navigation = weak.lock()) {
                navigation->refreshNavigationBar();
            }
        });
    }
    if (m_titleLabel) {
        const QString itemTitle = top ? top->navigationItem().title() : QString();
        // The item's title comes first, then the controller's own title, then an empty text for an
        // empty stack.
        m_titleLabel->setText(!itemTitle.isEmpty() ? itemTitle : top ? top->title() : QString());
        QWidget* titleView = top ? top->navigationItem().titleView() : nullptr;
        if (m_shownTitleView && m_shownTitleView != titleView) {
            m_shownTitleView->hide();
        }
        m_shownTitleView = titleView;
        if (titleView) {
            titleView->setParent(m_navigationBar);
            // Index 1 lies between the left items and the title label, which is hidden as long as
            // a title view is present.
            static_cast<QHBoxLayout*>(m_navigationBar->layout())->insertWidget(1, titleView, 0, Qt::AlignCenter);
            titleView->show();
        }
        m_titleLabel->setVisible(!titleView);
    }
    auto fill = [](QWidget* area, const std::vector<std::shared_ptr<UIBarButtonItem>>& items) {
        if (!area) {
            return;
        }
        // A tap on one of these buttons may be what caused the refresh, so deletion waits for the
        // event loop. Hiding them first takes them out of the layout at once.
        for (QWidget* old : area->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            old->hide();
            old->deleteLater();
        }
        for (const auto& item : items) {
            if (!item) {
                continue;
            }
            auto* button = new UIButton(item->title(), area);
            if (!item->image().isNull()) {
                // Bars draw images as templates unless the image asks for its own colours.
                button->setImage(item->image(), item->image().renderingMode() != ImageRenderingMode::alwaysOriginal);
            }
            button->setEnabled(item->isEnabled());
            // A width of zero or less leaves the button its natural size.
            if (item->width() > 0) {
                button->setFixedWidth(qRound(item->width()));
            }
            // The button does not keep its item alive; a tap after the item is gone does nothing.
            std::weak_ptr<UIBarButtonItem> weakItem = item;
            detail::runOnTap(*button, [weakItem] {
                if (auto held = weakItem.lock()) {
                    held->trigger();
                }
            });
            item->m_view = button;
            area->layout()->addWidget(button);
        }
    };
    fill(m_leftItems, top ? top->navigationItem().leftBarButtonItems() : std::vector<std::shared_ptr<UIBarButtonItem>>{});
    // Right-hand items run from the bar's edge inwards: the first is the outermost.
    std::vector<std::shared_ptr<UIBarButtonItem>> rightItems;
    if (top) {
        const auto& items = top->navigationItem().rightBarButtonItems();
        // Items a, b, c are added as c, b, a, which leaves a at the right edge.
        rightItems.assign(items.rbegin(), items.rend());
    }
    fill(m_rightItems, rightItems);
}

UIStatusBarStyle UINavigationController::preferredStatusBarStyle() const {
    const auto& answer = answers().preferredStatusBarStyle;
    return answer ? answer(*this) : UIViewController::preferredStatusBarStyle();
}

UIInterfaceOrientationMask UINavigationController::supportedInterfaceOrientations() const {
    const auto& answer = answers().supportedInterfaceOrientations;
    return answer ? answer(*this) : UIViewController::supportedInterfaceOrientations();
}

bool UINavigationController::shouldAutorotate() const {
    const auto& answer = answers().shouldAutorotate;
    return answer ? answer(*this) : UIViewController::shouldAutorotate();
}

// Replaces the whole set, so entries missing from the replacement return to the base behaviour.
void UINavigationController::setAnswers(ControllerAnswers<UINavigationController> replacement) {
    detail::assertMainThread();
    answers() = std::move(replacement);
}

} // namespace Platform
