#include <Platform/UI/UIViewController.h>

#include <Platform/UI/UINavigationController.h>

#include "MainQueue.h"
#include "UIViewControllerPrivate.h"

#include <QWidget>

#include <algorithm>
#include <stdexcept>

namespace Platform {

UIViewController::UIViewController() : d(std::make_unique<Private>()) {}

UIViewController::~UIViewController() {
    // No notices reach a controller being destroyed.
    if (d->events) {
        d->events->owner = nullptr;
        d->events->followSizeOf(nullptr);
    }
    if (d->presented) {
        d->presented->hidePresented();
        d->presented->d->presenting.reset();
    }
}

QWidget* UIViewController::view() {
    detail::assertMainThread();
    if (QWidget* view = d->view.get()) {
        return view;
    }
    std::unique_ptr<QWidget> made = loadView();
    if (!made) {
        throw std::logic_error("UIViewController::loadView() made no view");
    }
    QWidget* view = made.get();
    d->view.reset(std::move(made));
    d->events = new detail::ViewEvents(view, this);
    viewDidLoad();
    return view;
}

QWidget* UIViewController::viewIfLoaded() const {
    return d->view.get();
}

QString UIViewController::title() const {
    return d->title;
}

void UIViewController::setTitle(QString title) {
    d->title = std::move(title);
    if (auto navigation = navigationController()) {
        navigation->refreshNavigationBar();
    }
}

std::shared_ptr<UIViewController> UIViewController::parent() const {
    return d->parent.lock();
}

const std::vector<std::shared_ptr<UIViewController>>& UIViewController::children() const {
    return d->children;
}

void UIViewController::addChild(std::shared_ptr<UIViewController> child) {
    detail::assertMainThread();
    if (!child) {
        throw std::invalid_argument("addChild: no view controller");
    }
    if (weak_from_this().expired()) {
        throw std::logic_error("view controllers are made with std::make_shared");
    }
    for (auto ancestor = shared_from_this(); ancestor; ancestor = ancestor->parent()) {
        if (ancestor == child) {
            throw std::invalid_argument("addChild: a view controller cannot contain itself or an ancestor");
        }
    }
    child->removeFromParent();
    d->children.push_back(child);
    child->d->parent = weak_from_this();
    child->willMove(this);
}

void UIViewController::removeFromParent() {
    detail::assertMainThread();
    const auto parent = d->parent.lock();
    if (!parent) {
        return;
    }
    const auto self = shared_from_this();
    auto& siblings = parent->d->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
    d->parent.reset();
    didMove(nullptr);
}

void UIViewController::willMove(UIViewController*) {}

void UIViewController::didMove(UIViewController*) {}

std::shared_ptr<UINavigationController> UIViewController::navigationController() const {
    for (auto ancestor = parent(); ancestor; ancestor = ancestor->parent()) {
        if (auto navigation = std::dynamic_pointer_cast<UINavigationController>(ancestor)) {
            return navigation;
        }
    }
    return nullptr;
}

UIStatusBarStyle UIViewController::preferredStatusBarStyle() const {
    return UIStatusBarStyle::default_;
}

UIInterfaceOrientationMask UIViewController::supportedInterfaceOrientations() const {
    return UIInterfaceOrientationMask::all;
}

bool UIViewController::shouldAutorotate() const {
    return true;
}

std::unique_ptr<QWidget> UIViewController::loadView() {
    return std::make_unique<QWidget>();
}

void UIViewController::viewDidLoad() {}
void UIViewController::viewWillAppear(bool) {}
void UIViewController::viewDidAppear(bool) {}
void UIViewController::viewWillDisappear(bool) {}
void UIViewController::viewDidDisappear(bool) {}

} // namespace Platform
