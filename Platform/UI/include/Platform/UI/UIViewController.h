#pragma once

#include <Platform/UI/AssociatedObjects.h>
#include <Platform/UI/InterfaceAnswers.h>
#include <Platform/UI/UIBarButtonItem.h>
#include <Platform/UI/UIPresentationController.h>
#include <Platform/UI/UIViewControllerTransitioning.h>

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace Platform {

class UINavigationController;

namespace detail {
class ViewEvents;
}

/// The controller of one screen or part of a screen: owns its root view, takes part in
/// containment (a parent and its children) and in modal presentation (a presenting and a
/// presented controller).
///
/// Thread: the main (GUI) thread only, like every type of this layer.
///
/// Ownership: controllers are shared objects, always made with `std::make_shared`. A parent
/// holds its children strongly, a child its parent weakly; a presenter holds the controller
/// it presents strongly, the presented one its presenter weakly. A controller owns its view
/// (a `QWidget` made on first use): whoever puts the view into another widget takes it out
/// again when letting the controller go. A view destroyed by someone else (its Qt parent) is
/// made afresh on next use.
///
/// Presentation styles: full screen (and the default, `automatic`) covers the presenter's
/// window; page and form sheets are a centred card over a dimmed window; a pop-over is a card
/// by its anchor that a click outside dismisses (in compact traits it becomes full screen
/// unless its delegate answers `none`); `custom` hands the views to the animator that the
/// transitioning delegate gives (without one it covers the window). Only custom transitions
/// animate: other `animated` arguments are accepted and change nothing.
class UIViewController : public std::enable_shared_from_this<UIViewController> {
public:
    UIViewController();
    virtual ~UIViewController();
    UIViewController(const UIViewController&) = delete;
    UIViewController& operator=(const UIViewController&) = delete;

    /// The root view, made by `loadView()` on first use, then `viewDidLoad()` runs.
    QWidget* view();
    /// The root view when made, else null; never makes it.
    QWidget* viewIfLoaded() const;
    bool isViewLoaded() const { return viewIfLoaded() != nullptr; }

    /// The title a navigation bar shows for this controller. Null when never set.
    virtual QString title() const;
    virtual void setTitle(QString title);

    /// The containing controller, null when none (or when it is gone).
    std::shared_ptr<UIViewController> parent() const;
    const std::vector<std::shared_ptr<UIViewController>>& children() const;
    /// Adds `child` after the others, first taking it from a former parent, and calls its
    /// `willMove(this)`. The caller places the child's view and then calls `didMove(this)`.
    /// Throws `std::invalid_argument` for null, this controller or one of its ancestors.
    void addChild(std::shared_ptr<UIViewController> child);
    /// Leaves the parent (no-op without one), then calls `didMove(nullptr)`. The caller
    /// calls `willMove(nullptr)` first and takes the view out of the parent's.
    void removeFromParent();
    /// True from the start of a removal from the parent until it ends.
    bool isMovingFromParent() const;
    /// Containment notices; empty by default.
    virtual void willMove(UIViewController* parent);
    virtual void didMove(UIViewController* parent);
    /// The nearest navigation controller among the ancestors, null when none.
    std::shared_ptr<UINavigationController> navigationController() const;

    /// Presentation works on the root of the containment chain (the presentation context):
    /// a child asked to present, presents from its root; a child answers the presenting and
    /// presented controllers of its root.
    /// The controller that presents this one (or this one's root); null when not presented.
    std::shared_ptr<UIViewController> presentingViewController() const;
    /// The controller this one (or this one's root) presents; null when none.
    std::shared_ptr<UIViewController> presentedViewController() const;
    /// Shows `viewController` modally: over the window of the presenter's view when that is
    /// on screen (covering it, and following its size), else in an application-modal window
    /// of its own. The links are set before this returns; `completion` runs afterwards from
    /// the main queue. When the context already presents a controller, or `viewController`
    /// is already presented or contained, a warning is logged and nothing happens (the
    /// completion does not run). Throws `std::invalid_argument` for null.
    void present(std::shared_ptr<UIViewController> viewController, bool animated,
                 std::function<void()> completion = {});
    /// Dismisses the controller the context presents (with everything it presents in turn),
    /// or, when it presents none, the context itself from its presenter. The views leave the
    /// screen before this returns; `completion` runs afterwards from the main queue, also when
    /// there was nothing to dismiss. Dismissed controllers are kept alive until then, so a
    /// button of the dismissed screen may call this.
    void dismiss(bool animated, std::function<void()> completion = {});

    UIModalPresentationStyle modalPresentationStyle() const;
    void setModalPresentationStyle(UIModalPresentationStyle style);
    UIModalTransitionStyle modalTransitionStyle() const;
    void setModalTransitionStyle(UIModalTransitionStyle style);
    /// Held weakly, as the platform holds it: whoever installs one keeps it alive.
    std::shared_ptr<UIViewControllerTransitioningDelegate> transitioningDelegate() const;
    void setTransitioningDelegate(std::weak_ptr<UIViewControllerTransitioningDelegate> delegate);
    /// The presentation controller for the current style (made on first use, and anew when
    /// the style changes to or from `popover`).
    std::shared_ptr<UIPresentationController> presentationController();
    /// The same when the style is `popover`, else null.
    std::shared_ptr<UIPopoverPresentationController> popoverPresentationController();
    /// True while this controller is being presented (until its presentation completes), or
    /// dismissed (until its dismissal completes).
    bool isBeingPresented() const;
    bool isBeingDismissed() const;
    /// Appearance notices sent by a transition: "will" now, "did" at the end; the notices of
    /// the view's own show and hide are not repeated for a screen that already got them.
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();

    /// The title and bar buttons a navigation bar shows for this controller.
    UINavigationItem& navigationItem();
    /// The size this screen would like when shown in a card (a pop-over); empty: its view's.
    QSize preferredContentSize() const;
    void setPreferredContentSize(QSize size);
    /// Calls `change` with every new preferred size (not the current one) while the returned
    /// token lives.
    std::shared_ptr<void> observePreferredContentSize(std::function<void(QSize)> change);
    /// The traits of the root view's window.
    UITraitCollection traitCollection() const;
    /// Objects attached to the controller; they go with it.
    AssociatedObjects& associations();

    /// The status-bar style this screen asks for: the default style.
    virtual UIStatusBarStyle preferredStatusBarStyle() const;
    /// The orientations this screen allows: all (the desktop is a large screen).
    virtual UIInterfaceOrientationMask supportedInterfaceOrientations() const;
    /// Whether the screen follows the device's rotation: true.
    virtual bool shouldAutorotate() const;

protected:
    /// Makes the root view: a plain widget. Subclasses build theirs here.
    virtual std::unique_ptr<QWidget> loadView();
    /// Runs once each time the root view has been made.
    virtual void viewDidLoad();
    /// Appearance notices, sent when the root view is shown or hidden (not when its window is
    /// minimised or restored): "will" right before "did", both with `animated` false.
    virtual void viewWillAppear(bool animated);
    virtual void viewDidAppear(bool animated);
    virtual void viewWillDisappear(bool animated);
    virtual void viewDidDisappear(bool animated);

private:
    friend class detail::ViewEvents;
    friend class UINavigationController;
    struct Private;

    /// Runs after `viewDidLoad`, once the root view is this controller's: containers put
    /// their children's views in here, so that a child asking for its container's view while
    /// its own is made gets this one.
    virtual void didLoadView() {}
    UIViewController* presentationContext() const;
    UIModalPresentationStyle effectivePresentationStyle(UIViewController& context);
    void showPresented(UIViewController& context, UIModalPresentationStyle style);
    void hidePresented();
    void sendAppearance(bool appearing, bool animated, bool fromTransition);

    std::unique_ptr<Private> d;
};

} // namespace Platform
