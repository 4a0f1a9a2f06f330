/*
 * Builds the action sheet's view tree and turns pans near its top edge into drag states. A
 * full-size background lies under a vertical stack that holds a strip with the drag bar above a
 * container for the content. An invisible active area on top carries the pan recognizer, whose
 * events pass through `handle` and `ActionSheet::dragStates` into `m_dragState`. The container
 * itself moves and resizes nothing in response. `embed` fills the content container with a
 * controller's view and can be called again to swap it.
 */
#include <Fundrel/ActionSheetContainer.h>

#include <Fundrel/LayoutPinning.h>
#include <Fundrel/ViewStyling.h>

#include <Platform/UI/UIStackView.h>
#include <Platform/UI/UIView.h>

namespace Fundrel {

namespace {

// A null parent suits the views handed to the stack afterwards. One that is pinned to its
// superview needs its parent here, since the superview pins do nothing without one.
QWidget* madeView(QWidget* parent, const char* name) {
    auto* view = new QWidget(parent);
    view->setObjectName(name);
    Platform::setTranslatesAutoresizingMaskIntoConstraints(view, false);
    return view;
}

} // namespace

ActionSheetContainer::ActionSheetContainer(QWidget* parent) : QWidget(parent) {
    setObjectName("ActionSheetContainer");
    setUpViews();
}

void ActionSheetContainer::setUpViews() {
    // The platform's thin dark material: a dark translucent fill (widgets cannot blur what
    // lies behind them).
    QWidget* background = madeView(this, "ActionSheetBackground");
    Platform::setBackgroundColor(background, QColor(28, 28, 30, 235));
    pinEdgesTo(background, this);

    auto* stack = new Platform::UIStackView(Platform::UIStackView::Axis::vertical, this);
    Platform::setTranslatesAutoresizingMaskIntoConstraints(stack, false);
    m_dragHandlerContainer = madeView(nullptr, "dragHandlerContainer");
    m_dragHandlerContainer->setFixedHeight(20); // an arranged view: its height goes to the stack
    m_viewControllerContainer = madeView(nullptr, "viewControllerContainer");
    stack->addArrangedSubview(m_dragHandlerContainer);
    stack->addArrangedSubview(m_viewControllerContainer);
    pinEdgesTo(stack, this);

    m_dragHandler = madeView(m_dragHandlerContainer, "dragHandler");
    pin(m_dragHandler, QSizeF(28, 4));
    centerInSuperview(m_dragHandler);
    Platform::setBackgroundColor(m_dragHandler, QColor(255, 255, 255, int(0.3 * 255)));
    roundCorners(m_dragHandler, Platform::UIRectCorner::allCorners, [] { return 4.0; });

    // At 40 high over a strip of 20, this area also covers the top 20 points of the embedded
    // content, so a drag may start a little below the bar. It has to stay above the stack to get
    // those touches.
    m_dragHandlerActiveArea = madeView(this, "dragHandlerActiveArea");
    pinEdgeToSuperview(m_dragHandlerActiveArea, Edge::Vertical::top);
    pinEdgeToSuperview(m_dragHandlerActiveArea, Edge::Horizontal::trailing);
    pinEdgeToSuperview(m_dragHandlerActiveArea, Edge::Horizontal::leading);
    pinHeight(m_dragHandlerActiveArea, 40);
    m_dragHandlerActiveArea->raise();
    // The closure holds a plain `this`, and the downcast is valid because it is given to a pan
    // recognizer.
    m_pan = new Platform::UIPanGestureRecognizer([this](Platform::UIGestureRecognizer& recognizer) {
        handle(static_cast<Platform::UIPanGestureRecognizer&>(recognizer));
    });
    Platform::addGestureRecognizer(m_dragHandlerActiveArea, m_pan);
}

void ActionSheetContainer::embed(Platform::UIViewController& viewController) {
    // Only direct children are taken out, so the embedded view keeps its own subviews. Left in
    // place, the old view would be deleted by Qt along with this container.
    for (QWidget* child : m_viewControllerContainer->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        child->hide();
        child->setParent(nullptr); // a controller's view goes back to its controller
    }
    QWidget* view = viewController.view();
    view->setParent(m_viewControllerContainer);
    // Qt hides a widget when its parent changes, so it must be shown again.
    view->show();
    pinEdgeToSuperview(view, Edge::Vertical::top);
    pinEdgeToSuperview(view, Edge::Horizontal::trailing);
    pinEdgeToSuperview(view, Edge::Vertical::bottom);
    pinEdgeToSuperview(view, Edge::Horizontal::leading);
}

void ActionSheetContainer::handle(Platform::UIPanGestureRecognizer& gestureRecognizer) {
    if (!m_resizable) {
        return;
    }
    for (const ActionSheet::Drag& drag : ActionSheet::dragStates(gestureRecognizer.state(),
                                                                 gestureRecognizer.translation().y(),
                                                                 gestureRecognizer.velocity().y())) {
        m_dragState.set(drag);
    }
}

} // namespace Fundrel
