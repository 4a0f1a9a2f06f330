#pragma once

#include <Platform/UI/InterfaceAnswers.h>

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
/// This layer does not animate: `animated` arguments are accepted and change nothing.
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

    UIViewController* presentationContext() const;
    void showPresented(UIViewController& context);
    void hidePresented();

    std::unique_ptr<Private> d;
};

} // namespace Platform
