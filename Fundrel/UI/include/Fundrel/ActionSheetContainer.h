#pragma once

#include <Fundrel/ActionSheetModel.h>

#include <Platform/Concurrency/Published.h>
#include <Platform/UI/UIGestureRecognizer.h>
#include <Platform/UI/UIViewController.h>

#include <QWidget>

namespace Fundrel {

/// The sheet's own view: a dark translucent background, a strip with a drag handle over the
/// area that holds the presented controller's view, and a touch area over the handle whose
/// pans become the published drag state (while the sheet is resizable).
class ActionSheetContainer : public QWidget {
public:
    explicit ActionSheetContainer(QWidget* parent = nullptr);

    /// Every assignment is delivered at once to the subscribers.
    Platform::Published<ActionSheet::Drag>& dragState() { return m_dragState; }
    bool isResizable() const { return m_resizable; }
    void setResizable(bool resizable) { m_resizable = resizable; }

    QWidget* viewControllerContainer() const { return m_viewControllerContainer; }
    QWidget* dragHandlerActiveArea() const { return m_dragHandlerActiveArea; }
    QWidget* dragHandlerContainer() const { return m_dragHandlerContainer; }
    QWidget* dragHandler() const { return m_dragHandler; }
    Platform::UIPanGestureRecognizer* panGestureRecognizer() const { return m_pan; }

    /// Puts the controller's view in the controller area, pinned to its edges (the controller
    /// does not become a child).
    void embed(Platform::UIViewController& viewController);
    /// Turns the pan's state, translation and velocity into drag states.
    void handle(Platform::UIPanGestureRecognizer& gestureRecognizer);

private:
    void setUpViews();

    Platform::Published<ActionSheet::Drag> m_dragState{ActionSheet::Idle{}};
    bool m_resizable = true;
    QWidget* m_viewControllerContainer = nullptr;
    QWidget* m_dragHandlerActiveArea = nullptr;
    QWidget* m_dragHandlerContainer = nullptr;
    QWidget* m_dragHandler = nullptr;
    Platform::UIPanGestureRecognizer* m_pan = nullptr;
};

} // namespace Fundrel
