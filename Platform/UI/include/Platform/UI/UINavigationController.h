#pragma once

#include <Platform/UI/UIViewController.h>

#include <QColor>
#include <QFont>
#include <QPointer>

#include <optional>

class QLabel;
class QWidget;

namespace Platform {

/// How a navigation bar looks: its background (none: the window's), title colour, tint and
/// title font (none: the bar's own).
struct UINavigationBarAppearance {
    std::optional<QColor> backgroundColor;
    std::optional<QColor> titleColor;
    std::optional<QColor> tintColor;
    std::optional<QFont> titleFont;
};

/// A stack of view controllers (its children, the root first) that shows the top one under a
/// navigation bar with its title.
///
/// Thread: the main (GUI) thread only. The stack holds its controllers strongly; each one's
/// `navigationController()` is this one while it is on the stack. Only the top controller's
/// view is inside this controller's view.
class UINavigationController : public UIViewController {
public:
    UINavigationController();
    ~UINavigationController() override;

    /// A navigation controller whose stack is `root` alone (a factory rather than a
    /// constructor: the stack links back to its controller, which needs its `shared_ptr`).
    static std::shared_ptr<UINavigationController> withRoot(std::shared_ptr<UIViewController> root);

    /// The stack, the root first.
    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return children(); }
    /// Replaces the stack. Controllers that stay keep their place in the containment; the
    /// others leave. Throws `std::invalid_argument` for a null entry, an entry given twice, a
    /// navigation controller, or one contained elsewhere (the stack is then unchanged).
    void setViewControllers(std::vector<std::shared_ptr<UIViewController>> viewControllers, bool animated);
    /// Puts `viewController` on top. Throws `std::invalid_argument` as `setViewControllers`
    /// does, and for one already on the stack.
    void pushViewController(std::shared_ptr<UIViewController> viewController, bool animated);
    /// Takes the top controller off and gives it back; null (and nothing changes) when only
    /// the root is left. The popped controller lives at least until the main queue has run.
    std::shared_ptr<UIViewController> popViewController(bool animated);

    /// The last controller of the stack, null when it is empty.
    std::shared_ptr<UIViewController> topViewController() const;
    /// The controller presented over this navigation controller when there is one, else the
    /// top of the stack.
    std::shared_ptr<UIViewController> visibleViewController() const;

    bool isNavigationBarHidden() const { return m_navigationBarHidden; }
    void setNavigationBarHidden(bool hidden, bool animated);
    /// A translucent bar lies over the top of the top controller's view, which keeps its whole
    /// height whether the bar shows or not; an opaque one (the default) takes its own room.
    bool isNavigationBarTranslucent() const { return m_navigationBarTranslucent; }
    void setNavigationBarTranslucent(bool translucent);
    /// The bar above the top controller's view (made with the view).
    QWidget* navigationBar();
    /// The bar's look; applied at once to a bar already made.
    const UINavigationBarAppearance& standardAppearance() const { return m_appearance; }
    void setStandardAppearance(UINavigationBarAppearance appearance);

    UIStatusBarStyle preferredStatusBarStyle() const override;
    UIInterfaceOrientationMask supportedInterfaceOrientations() const override;
    bool shouldAutorotate() const override;
    /// Replaces the answers above for every navigation controller of the process; empty
    /// members keep the view controller's defaults. Main thread.
    static void setAnswers(ControllerAnswers<UINavigationController> answers);

protected:
    std::unique_ptr<QWidget> loadView() override;

private:
    friend class UIViewController;

    void didLoadView() override;
    void validateEntry(const std::shared_ptr<UIViewController>& viewController) const;
    void showTopView();
    void refreshNavigationBar();

    void applyAppearance();
    void placeNavigationBar();

    bool m_navigationBarHidden = false;
    bool m_navigationBarTranslucent = false;
    std::unique_ptr<QObject> m_barPlacer; // places a translucent bar as the view resizes
    UINavigationBarAppearance m_appearance;
    QPointer<QWidget> m_navigationBar;
    QPointer<QLabel> m_titleLabel;
    QPointer<QWidget> m_leftItems;
    QPointer<QWidget> m_rightItems;
    QPointer<QWidget> m_shownTitleView;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_shownView;
};

} // namespace Platform
