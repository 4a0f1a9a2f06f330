/*
 * Holds the state of one screen: its lazily made root view, its place among parent and child
 * controllers, its presentation settings and its appearance notices. The first call of view()
 * loads the widget and attaches a ViewEvents object, which turns the widget's show and hide events
 * into calls of sendAppearance(). A transition sends its own notices through
 * beginAppearanceTransition() and endAppearanceTransition(), and both routes share one appearance
 * state so that no notice is repeated. Children are held strongly and point back weakly, so a
 * controller needs a shared_ptr owner before it takes children.
 */
#include <Platform/UI/UIViewController.h>

#include <Platform/UI/UINavigationController.h>

#include "MainQueue.h"
#include "PresentationHost.h"
#include "UIViewControllerPrivate.h"

#include <QWidget>

#include <algorithm>
#include <stdexcept>

// Labels of a program with screens show plain text unless asked otherwise: PlainTextLabels.cpp
// installs that rule at start-up, and this reference links it in wherever screens are.
extern "C" const char kaviroPlainTextLabels;
namespace {
// Nothing reads this pointer, so the attribute keeps the compiler from dropping it and the
// reference with it.
[[gnu::used]] const char* const plainTextLabels = &kaviroPlainTextLabels;
} // namespace

namespace Platform {

UIViewController::UIViewController() : d(std::make_unique<Private>()) {}

UIViewController::~UIViewController() {
    // No notices reach a controller being destroyed.
    if (d->events) {
        // The view may still get a hide event while it is torn down; ViewEvents ignores it once
        // owner is null. The second call takes its filter off the followed window.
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
    // d->view is still null while loadView() runs, so an override must not call view(), which
    // would start loading again.
    std::unique_ptr<QWidget> made = loadView();
    if (!made) {
        throw std::logic_error("UIViewController::loadView() made no view");
    }
    QWidget* view = made.get();
    // Qt sets WA_Resized once a widget gets an explicit size, so a size chosen in loadView() wins
    // over loadSize.
    if (d->loadSize.isValid() && !view->testAttribute(Qt::WA_Resized)) {
        view->resize(d->loadSize);
    }
    // The view is stored before the hooks run, so view() called inside viewDidLoad() returns it
    // instead of loading a second one.
    d->view.reset(std::move(made));
    d->events = new detail::ViewEvents(view, this);
    viewDidLoad();
    didLoadView();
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
    // weak_from_this() is empty unless a shared_ptr owns this object; the walk below and the
    // child's link back both need that owner.
    if (weak_from_this().expired()) {
        throw std::logic_error("view controllers are made with std::make_shared");
    }
    // The walk starts at this controller, so adding it to itself fails too. A cycle of strong
    // child links would never be freed.
    for (auto ancestor = shared_from_this(); ancestor; ancestor = ancestor->parent()) {
        if (ancestor == child) {
            throw std::invalid_argument("addChild: a view controller cannot contain itself or an ancestor");
        }
    }
    // Keeps a child in one list at a time. A child that is already here is taken out and appended
    // again, so it moves to the end.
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
    // The parent's list may hold the last strong reference; without this one, the erase could
    // destroy the object while the method still uses it.
    const auto self = shared_from_this();
    // Stays set until didMove(nullptr) returns, so an override can ask isMovingFromParent();
    // parent() is already null by then.
    d->movingFromParent = true;
    auto& siblings = parent->d->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
    d->parent.reset();
    didMove(nullptr);
    d->movingFromParent = false;
}

bool UIViewController::isMovingFromParent() const {
    return d->movingFromParent;
}

UIModalPresentationStyle UIViewController::modalPresentationStyle() const {
    return d->presentationStyle;
}

void UIViewController::setModalPresentationStyle(UIModalPresentationStyle style) {
    d->presentationStyle = style;
}

UIModalTransitionStyle UIViewController::modalTransitionStyle() const {
    return d->transitionStyle;
}

void UIViewController::setModalTransitionStyle(UIModalTransitionStyle style) {
    d->transitionStyle = style;
}

std::shared_ptr<UIViewControllerTransitioningDelegate> UIViewController::transitioningDelegate() const {
    return d->transitioningDelegate.lock();
}

void UIViewController::setTransitioningDelegate(std::weak_ptr<UIViewControllerTransitioningDelegate> delegate) {
    d->transitioningDelegate = std::move(delegate);
}

// Made on first request and kept until the style crosses between popover and the others. After a
// change from popover to automatic, popover is false and isPopover true, so the next call makes a
// new object; a change between two other styles keeps the old one.
std::shared_ptr<UIPresentationController> UIViewController::presentationController() {
    const bool popover = d->presentationStyle == UIModalPresentationStyle::popover;
    const bool isPopover = std::dynamic_pointer_cast<UIPopoverPresentationController>(d->presentationController) != nullptr;
    if (!d->presentationController || popover != isPopover) {
        const auto presenting = d->presenting;
        d->presentationController =
            popover ? std::make_shared<UIPopoverPresentationController>(weak_from_this(), presenting)
                    : std::make_shared<UIPresentationController>(weak_from_this(), presenting);
    }
    return d->presentationController;
}

std::shared_ptr<UIPopoverPresentationController> UIViewController::popoverPresentationController() {
    if (d->presentationStyle != UIModalPresentationStyle::popover) {
        return nullptr;
    }
    return std::dynamic_pointer_cast<UIPopoverPresentationController>(presentationController());
}

bool UIViewController::isBeingPresented() const {
    return d->beingPresented;
}

bool UIViewController::isBeingDismissed() const {
    return d->beingDismissed;
}

// Sends the will and did notices as a pair for a plain show or hide. Only a settled state starts a
// pair: a second show while appeared does nothing, nor does a hide inside viewWillAppear(), where
// the state is still appearing.
void UIViewController::sendAppearance(bool appearing, bool animated, bool) {
    using Appearance = Private::Appearance;
    if (d->inTransition) {
        return; // the transition sends them
    }
    if (appearing && d->appearance == Appearance::disappeared) {
        d->appearance = Appearance::appearing;
        viewWillAppear(animated);
        d->appearance = Appearance::appeared;
        viewDidAppear(animated);
    } else if (!appearing && d->appearance == Appearance::appeared) {
        d->appearance = Appearance::disappearing;
        viewWillDisappear(animated);
        d->appearance = Appearance::disappeared;
        viewDidDisappear(animated);
    }
}

// Sends the will notice and leaves the did notice to endAppearanceTransition(). A transition may
// turn back halfway: from appeared, begin with false, begin with true and then end send
// viewWillDisappear(), viewWillAppear() and viewDidAppear(), without viewDidDisappear().
void UIViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
    using Appearance = Private::Appearance;
    if (isAppearing && d->appearance != Appearance::appeared && d->appearance != Appearance::appearing) {
        d->inTransition = true;
        d->appearance = Appearance::appearing;
        viewWillAppear(animated);
    } else if (!isAppearing && d->appearance != Appearance::disappeared && d->appearance != Appearance::disappearing) {
        d->inTransition = true;
        d->appearance = Appearance::disappearing;
        viewWillDisappear(animated);
    }
}

void UIViewController::endAppearanceTransition() {
    using Appearance = Private::Appearance;
    // Cleared before the did hooks, so show and hide events count again from there on. An end
    // whose begin changed nothing stops here.
    const bool wasInTransition = std::exchange(d->inTransition, false);
    if (!wasInTransition) {
        return;
    }
    if (d->appearance == Appearance::appearing) {
        d->appearance = Appearance::appeared;
        viewDidAppear(true);
    } else if (d->appearance == Appearance::disappearing) {
        d->appearance = Appearance::disappeared;
        viewDidDisappear(true);
    }
}

UINavigationItem& UIViewController::navigationItem() {
    return d->navigationItem;
}

QSize UIViewController::preferredContentSize() const {
    return d->preferredContentSize;
}

void UIViewController::setPreferredContentSize(QSize size) {
    d->preferredContentSize = size;
    // A shown pop-over follows the preferred size of its screen.
    if (auto* host = dynamic_cast<detail::PresentationHost*>(d->host.data())) {
        host->setPreferredSize(size);
    }
    // Observers may end observations (their own too): call those alive at the start.
    std::erase_if(d->preferredContentSizeObservers, [](const auto& observer) { return observer.expired(); });
    const auto observers = d->preferredContentSizeObservers;
    for (const auto& observer : observers) {
        if (const auto change = observer.lock()) {
            (*change)(size);
        }
    }
}

// The list keeps a weak reference, so the observation lasts as long as the caller holds the
// returned token. The dead entry is removed at the next setPreferredContentSize().
std::shared_ptr<void> UIViewController::observePreferredContentSize(std::function<void(QSize)> change) {
    auto observer = std::make_shared<std::function<void(QSize)>>(std::move(change));
    d->preferredContentSizeObservers.push_back(observer);
    return observer;
}

UITraitCollection UIViewController::traitCollection() const {
    return UITraitCollection::of(viewIfLoaded());
}

AssociatedObjects& UIViewController::associations() {
    return d->associations;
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
