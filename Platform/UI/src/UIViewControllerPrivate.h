#pragma once

#include <Platform/UI/UIViewController.h>

#include "OwnedWidget.h"
#include "ViewEvents.h"

#include <QPointer>

namespace Platform {

struct UIViewController::Private {
    detail::OwnedWidget view;
    QPointer<detail::ViewEvents> events;
    QString title;
    std::weak_ptr<UIViewController> parent;
    std::vector<std::shared_ptr<UIViewController>> children;
    std::weak_ptr<UIViewController> presenting;
    std::shared_ptr<UIViewController> presented;
};

} // namespace Platform
