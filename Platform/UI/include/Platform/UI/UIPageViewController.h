#pragma once

#include <Platform/UI/UIViewController.h>

#include <functional>
#include <memory>
#include <vector>

namespace Platform {

class UIPageViewController;

/// The pages around a page; null when there is none.
class UIPageViewControllerDataSource {
public:
    virtual ~UIPageViewControllerDataSource() = default;
    virtual std::shared_ptr<UIViewController> viewControllerBefore(UIPageViewController&, UIViewController& page) = 0;
    virtual std::shared_ptr<UIViewController> viewControllerAfter(UIPageViewController&, UIViewController& page) = 0;
};

/// Told about page turns the user makes.
class UIPageViewControllerDelegate {
public:
    virtual ~UIPageViewControllerDelegate() = default;
    virtual void willTransitionTo(UIPageViewController&, const std::vector<std::shared_ptr<UIViewController>>&) {}
    virtual void didFinishAnimating(UIPageViewController&, bool finished,
                                    const std::vector<std::shared_ptr<UIViewController>>& previousViewControllers,
                                    bool completed) {
        (void)finished, (void)previousViewControllers, (void)completed;
    }
};

/// Shows one page (a child controller) at a time; a horizontal (or vertical) swipe, or the
/// arrow keys, turn to the page the data source gives. Pages set in code tell the delegate
/// nothing. Data source and delegate are held weakly. Main thread only.
class UIPageViewController : public UIViewController {
public:
    enum class TransitionStyle { pageCurl = 0, scroll = 1 };
    enum class NavigationOrientation { horizontal = 0, vertical = 1 };
    enum class NavigationDirection { forward = 0, reverse = 1 };

    UIPageViewController(TransitionStyle transitionStyle, NavigationOrientation orientation);

    TransitionStyle transitionStyle() const { return m_transitionStyle; }
    NavigationOrientation navigationOrientation() const { return m_orientation; }
    std::shared_ptr<UIPageViewControllerDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(std::weak_ptr<UIPageViewControllerDataSource> dataSource) { m_dataSource = std::move(dataSource); }
    std::shared_ptr<UIPageViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<UIPageViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    /// The page shown (one controller), empty before the first is set.
    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return m_pages; }
    /// Shows the first of `viewControllers`; `completion(finished)` runs from the main queue.
    /// Animated in the page-curl style, with a page on screen, the leaving page curls away
    /// over the new one in 0.4 s (our stand-in for the curl; see the README) and the
    /// completion runs when it has. A user's turn curls the same way.
    void setViewControllers(std::vector<std::shared_ptr<UIViewController>> viewControllers,
                            NavigationDirection direction, bool animated, std::function<void(bool)> completion = {});
    /// A turn as the user makes it: asks the data source, tells the delegate; false when
    /// there is no page that way.
    bool turnPage(NavigationDirection direction);

protected:
    std::unique_ptr<QWidget> loadView() override;
    void viewDidLoad() override;

private:
    void show(const std::shared_ptr<UIViewController>& page);
    /// Runs `swap` (the pages change); with the page-curl style on screen, the leaving page
    /// then curls away over the new one and `completion` runs at the end. The curl view, or
    /// null when nothing curled.
    QWidget* curlOver(NavigationDirection direction, const std::function<void()>& swap, std::function<void(bool)> completion);

    TransitionStyle m_transitionStyle;
    NavigationOrientation m_orientation;
    std::weak_ptr<UIPageViewControllerDataSource> m_dataSource;
    std::weak_ptr<UIPageViewControllerDelegate> m_delegate;
    std::vector<std::shared_ptr<UIViewController>> m_pages;
};

} // namespace Platform
