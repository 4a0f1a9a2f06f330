#pragma once

#include <zEREZed/EPUBReader.h>
#include <zEREZed/ReaderConfiguration.h>

#include <Platform/UI/UIControl.h>
#include <Platform/UI/UIPageViewController.h>
#include <Platform/UI/UISegmentedControl.h>

#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

namespace zEREZed {

/// The contents and highlights switcher: two pages side by side (the chapter list and the
/// highlight list), chosen with a two-segment control in the navigation bar or by swiping.
/// The page chosen with the control is stored as the reader's menu index and shown first the
/// next time. The creator sets both pages and the segment titles before the view loads and
/// presents it in a navigation controller. Main thread only.
class PageViewController final : public Platform::UIPageViewController,
                                 public Platform::UIPageViewControllerDataSource,
                                 public Platform::UIPageViewControllerDelegate {
public:
    PageViewController(std::shared_ptr<EPUBReader> reader, std::shared_ptr<ReaderConfiguration> readerConfig);
    ~PageViewController() override;

    QStringList segmentedControlItems;
    std::shared_ptr<Platform::UIViewController> viewControllerOne;
    std::shared_ptr<Platform::UIViewController> viewControllerTwo;

    /// The page shown first: the stored menu index (0 when it names no page), later the page
    /// chosen with the control or turned to.
    int index() const { return m_index; }
    Platform::UISegmentedControl* segmentedControl() const { return m_segmentedControl; }
    /// The pages in segment order, filled when the view loads.
    const std::vector<std::shared_ptr<Platform::UIViewController>>& viewList() const { return m_viewList; }

    /// The control's action: shows the chosen page and stores it as the menu index.
    void didSwitchMenu(Platform::UISegmentedControl& control);
    /// Colours the navigation bar from the night mode.
    void configureNavBar();
    Platform::UIStatusBarStyle preferredStatusBarStyle() const override;

    // Page data source and delegate.
    std::shared_ptr<Platform::UIViewController> viewControllerBefore(Platform::UIPageViewController&,
                                                                     Platform::UIViewController& page) override;
    std::shared_ptr<Platform::UIViewController> viewControllerAfter(Platform::UIPageViewController&,
                                                                    Platform::UIViewController& page) override;
    void didFinishAnimating(Platform::UIPageViewController&, bool finished,
                            const std::vector<std::shared_ptr<Platform::UIViewController>>& previousViewControllers,
                            bool completed) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    struct SwitchTarget;
    /// The position of `page` in `viewList()`; -1 when it is not there.
    int position(const Platform::UIViewController& page) const;

    QPointer<Platform::UISegmentedControl> m_segmentedControl;
    std::vector<std::shared_ptr<Platform::UIViewController>> m_viewList;
    int m_index = 0;
    std::shared_ptr<ReaderConfiguration> m_config;
    std::shared_ptr<EPUBReader> m_reader;
    std::shared_ptr<SwitchTarget> m_switchTarget;
};

} // namespace zEREZed
