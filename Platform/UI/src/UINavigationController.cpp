#include <Platform/UI/UINavigationController.h>

#include "MainQueue.h"
#include "UIViewControllerPrivate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <set>
#include <stdexcept>

namespace Platform {

namespace {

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
    if (!leaving.empty()) {
        detail::postToMainQueue([leaving = std::move(leaving)] {});
    }
}

} // namespace

UINavigationController::UINavigationController() = default;

UINavigationController::~UINavigationController() = default;

std::shared_ptr<UINavigationController> UINavigationController::withRoot(std::shared_ptr<UIViewController> root) {
    auto navigation = std::make_shared<UINavigationController>();
    navigation->setViewControllers({std::move(root)}, false);
    return navigation;
}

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

void UINavigationController::setViewControllers(std::vector<std::shared_ptr<UIViewController>> viewControllers, bool) {
    detail::assertMainThread();
    std::set<UIViewController*> seen;
    for (const auto& viewController : viewControllers) {
        validateEntry(viewController);
        if (!seen.insert(viewController.get()).second) {
            throw std::invalid_argument("navigation stack: a view controller is given twice");
        }
    }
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
    if (viewController->parent()) {
        throw std::invalid_argument("navigation stack: the view controller is already on the stack");
    }
    addChild(viewController);
    showTopView();
    viewController->didMove(this);
}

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

std::shared_ptr<UIViewController> UINavigationController::visibleViewController() const {
    if (auto presented = presentedViewController()) {
        return presented;
    }
    return topViewController();
}

void UINavigationController::setNavigationBarHidden(bool hidden, bool) {
    m_navigationBarHidden = hidden;
    if (m_navigationBar) {
        m_navigationBar->setVisible(!hidden);
    }
}

QWidget* UINavigationController::navigationBar() {
    view();
    return m_navigationBar;
}

std::unique_ptr<QWidget> UINavigationController::loadView() {
    auto root = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(root.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_navigationBar = new QWidget(root.get());
    m_navigationBar->setObjectName("UINavigationBar");
    auto* barLayout = new QHBoxLayout(m_navigationBar);
    m_titleLabel = new QLabel(m_navigationBar);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    barLayout->addWidget(m_titleLabel);
    m_navigationBar->setVisible(!m_navigationBarHidden);

    m_content = new QWidget(root.get());
    auto* contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);

    layout->addWidget(m_navigationBar);
    layout->addWidget(m_content, 1);
    m_shownView = nullptr;
    showTopView();
    return root;
}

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
    if (m_shownView) {
        m_content->layout()->removeWidget(m_shownView);
        m_shownView->hide();
        m_shownView->setParent(nullptr);
    }
    m_shownView = next;
    if (next) {
        next->setParent(m_content);
        m_content->layout()->addWidget(next);
        next->show();
    }
}

void UINavigationController::refreshNavigationBar() {
    if (m_titleLabel) {
        const auto top = topViewController();
        m_titleLabel->setText(top ? top->title() : QString());
    }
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

void UINavigationController::setAnswers(ControllerAnswers<UINavigationController> replacement) {
    detail::assertMainThread();
    answers() = std::move(replacement);
}

} // namespace Platform
