// Modal presentation of view controllers: the links between presenter and presented, and
// where the presented view goes (over the presenter's window, else a window of its own).
#include <Platform/UI/UIViewController.h>

#include "MainQueue.h"
#include "UIViewControllerPrivate.h"

#include <QWidget>

#include <stdexcept>

namespace Platform {

UIViewController* UIViewController::presentationContext() const {
    auto* context = const_cast<UIViewController*>(this);
    while (auto parent = context->d->parent.lock()) {
        context = parent.get();
    }
    return context;
}

std::shared_ptr<UIViewController> UIViewController::presentingViewController() const {
    return presentationContext()->d->presenting.lock();
}

std::shared_ptr<UIViewController> UIViewController::presentedViewController() const {
    return presentationContext()->d->presented;
}

void UIViewController::present(std::shared_ptr<UIViewController> viewController, bool,
                               std::function<void()> completion) {
    detail::assertMainThread();
    if (!viewController) {
        throw std::invalid_argument("present: no view controller");
    }
    UIViewController* context = presentationContext();
    if (context->d->presented) {
        qCWarning(detail::uiLog, "Attempt to present a view controller from one that is already presenting; ignored");
        return;
    }
    if (viewController.get() == context || viewController->parent() || !viewController->d->presenting.expired()) {
        qCWarning(detail::uiLog, "Attempt to present a view controller that is already on screen; ignored");
        return;
    }
    context->d->presented = viewController;
    viewController->d->presenting = context->weak_from_this();
    viewController->showPresented(*context);
    detail::postToMainQueue([viewController, completion = std::move(completion)] {
        if (completion) {
            completion();
        }
    });
}

void UIViewController::dismiss(bool, std::function<void()> completion) {
    detail::assertMainThread();
    UIViewController* context = presentationContext();
    const std::shared_ptr<UIViewController> presenter =
        context->d->presented ? context->shared_from_this() : context->d->presenting.lock();
    std::vector<std::shared_ptr<UIViewController>> dismissed;
    if (presenter) {
        for (auto presented = presenter->d->presented; presented; presented = presented->d->presented) {
            dismissed.push_back(presented);
        }
        // The topmost screen leaves first, as it covers the others.
        for (auto it = dismissed.rbegin(); it != dismissed.rend(); ++it) {
            (*it)->hidePresented();
            (*it)->d->presenting.reset();
            (*it)->d->presented.reset();
        }
        presenter->d->presented.reset();
    }
    detail::postToMainQueue([dismissed = std::move(dismissed), completion = std::move(completion)] {
        if (completion) {
            completion();
        }
    });
}

void UIViewController::showPresented(UIViewController& context) {
    QWidget* presentedView = view();
    QWidget* presenterView = context.viewIfLoaded();
    QWidget* window = presenterView ? presenterView->window() : nullptr;
    if (window && window->isVisible()) {
        presentedView->setParent(window);
        d->events->followSizeOf(window);
        presentedView->raise();
        presentedView->show();
        presentedView->setFocus();
    } else {
        presentedView->setParent(nullptr);
        presentedView->setWindowTitle(title());
        presentedView->setWindowModality(Qt::ApplicationModal);
        presentedView->show();
    }
}

void UIViewController::hidePresented() {
    QWidget* presentedView = viewIfLoaded();
    if (!presentedView) {
        return;
    }
    if (d->events) {
        d->events->followSizeOf(nullptr);
    }
    presentedView->hide();
    presentedView->setWindowModality(Qt::NonModal);
    presentedView->setParent(nullptr);
}

} // namespace Platform
