#pragma once

#include <Platform/UI/UIViewController.h>

#include "OwnedWidget.h"
#include "ViewEvents.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace Platform {

struct UIViewController::Private {
    detail::OwnedWidget view;
    QPointer<detail::ViewEvents> events;
    QString title;
    std::weak_ptr<UIViewController> parent;
    std::vector<std::shared_ptr<UIViewController>> children;
    std::weak_ptr<UIViewController> presenting;
    std::shared_ptr<UIViewController> presented;

    UIModalPresentationStyle presentationStyle = UIModalPresentationStyle::automatic;
    UIModalTransitionStyle transitionStyle = UIModalTransitionStyle::coverVertical;
    std::weak_ptr<UIViewControllerTransitioningDelegate> transitioningDelegate;
    std::shared_ptr<UIPresentationController> presentationController;
    UINavigationItem navigationItem;
    QSize preferredContentSize;
    /// The size a view loaded for a presentation starts with: the window it is shown in (a
    /// screen's view starts as large as the screen, and lays itself out from that size).
    QSize loadSize;
    std::vector<std::weak_ptr<std::function<void(QSize)>>> preferredContentSizeObservers;
    AssociatedObjects associations;
    /// The host made for this controller's presentation, while it is shown.
    QPointer<QWidget> host;
    bool beingPresented = false;
    bool beingDismissed = false;
    bool movingFromParent = false;

    /// Where the appearance notices stand, so that show/hide and transitions never repeat one.
    enum class Appearance { disappeared, appearing, appeared, disappearing };
    Appearance appearance = Appearance::disappeared;
    bool inTransition = false;
};

} // namespace Platform
