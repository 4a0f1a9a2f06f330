/*
 * Shows two pages, contents and highlights, that the user changes by a segmented control in the
 * navigation bar or by swiping. A tap on a segment goes through SwitchTarget to didSwitchMenu,
 * which shows the page and stores its index in the reader. A swipe asks viewControllerBefore or
 * viewControllerAfter for the neighbour, and didFinishAnimating then moves the segment to match.
 * Both ways work on m_viewList, which viewDidLoad builds, so viewControllerOne, viewControllerTwo
 * and segmentedControlItems must be set before the view loads.
 */
#include <zEREZed/Screens/PageViewController.h>

#include <zEREZed/ImageTinting.h>
#include <zEREZed/ReaderFonts.h>
#include <zEREZed/Screens/HADiscreteSlider.h>
#include <zEREZed/ViewControllerHelpers.h>

#include <Platform/UI/UIBarButtonItem.h>
#include <Platform/UI/UINavigationController.h>
#include <Platform/UI/UIScrollView.h>
#include <Platform/UI/UIView.h>

namespace zEREZed {

// Passes the control's change event on to the controller. The cast holds because viewDidLoad
// registers this target on the segmented control alone.
struct PageViewController::SwitchTarget final : Platform::UIControlTarget {
    explicit SwitchTarget(PageViewController& switcher) : switcher(switcher) {}
    void invoke(Platform::UIControl& sender) override {
        switcher.didSwitchMenu(static_cast<Platform::UISegmentedControl&>(sender));
    }
    PageViewController& switcher;
};

namespace {
// The two pages: contents and highlights. A stored index that names neither opens the first.
constexpr int pageCount = 2;

// The range is checked in 64 bits before the cast. Narrowed first, a stored 4294967297 would turn
// into 1 and pass as a valid page.
int validIndex(qint64 index) {
    return index >= 0 && index < pageCount ? int(index) : 0;
}
} // namespace

// The reader must not be null, since its stored index is read here. That read needs the parameter
// before it is moved into m_reader, so m_index has to be declared ahead of m_reader in the class:
// members are initialised in the order of declaration.
PageViewController::PageViewController(std::shared_ptr<EPUBReader> reader,
                                       std::shared_ptr<ReaderConfiguration> readerConfig)
    : Platform::UIPageViewController(TransitionStyle::scroll, NavigationOrientation::horizontal),
      m_index(validIndex(reader->currentMenuIndex())),
      m_config(std::move(readerConfig)),
      m_reader(std::move(reader)) {}

PageViewController::~PageViewController() {
    // The control is the bar's while the bar shows it; one never shown is still ours.
    if (m_segmentedControl && !m_segmentedControl->parent()) {
        delete m_segmentedControl.data();
    }
}

void PageViewController::viewDidLoad() {
    Platform::UIPageViewController::viewDidLoad();
    QWidget* root = view();

    m_segmentedControl = new Platform::UISegmentedControl(segmentedControlItems);
    m_switchTarget = std::make_shared<SwitchTarget>(*this);
    m_segmentedControl->addTarget(m_switchTarget, Platform::UIControlEvents::valueChanged);
    m_segmentedControl->setSelectedSegmentIndex(m_index);
    // Two segments of 100 points each.
    m_segmentedControl->setFixedWidth(100 * std::max(1, m_segmentedControl->numberOfSegments()));
    navigationItem().setTitleView(m_segmentedControl);

    // Pages that are not set are skipped, so the list can be shorter than the row of segments.
    // Code that indexes it must check its size and not rely on pageCount.
    m_viewList.clear();
    for (const auto& page : {viewControllerOne, viewControllerTwo}) {
        if (page) {
            m_viewList.push_back(page);
            page->didMove(this);
        }
    }

    // shared_from_this needs a controller already owned by a shared_ptr, so this cannot move into
    // the constructor.
    const auto self = std::static_pointer_cast<PageViewController>(shared_from_this());
    setDelegate(self);
    setDataSource(self);
    Platform::setBackgroundColor(root, QColor(Qt::white));
    // The constructor checked the index against two pages; if one of them is missing, index 1
    // would make at() throw below.
    if (m_index >= int(m_viewList.size())) {
        m_index = 0;
    }
    if (!m_viewList.empty()) {
        setViewControllers({m_viewList.at(m_index)}, NavigationDirection::forward, false);
    }
    // The scroll view that carries the pages is looked for among the root's direct children.
    // Without bounces, the first and last page cannot be dragged past their edge.
    for (QObject* child : root->children()) {
        if (auto* scrollView = dynamic_cast<Platform::UIScrollView*>(child)) {
            scrollView->setBounces(false);
        }
    }

    // The close button: the bundle's close icon in the tint colour.
    std::weak_ptr<PageViewController> weak = self;
    // The button is kept by this controller's own navigation item. A strong pointer in its action
    // would close a cycle and keep the controller alive for good.
    auto close = std::make_shared<Platform::UIBarButtonItem>(QString(), Platform::UIBarButtonItem::Style::plain, [weak] {
        if (const auto switcher = weak.lock()) {
            zEREZed::dismiss(*switcher);
        }
    });
    const QImage icon = bundleImage(QStringLiteral("icon-navbar-close"));
    // If the icon is missing or cannot be tinted, the button is still installed and still closes,
    // but it has neither image nor title.
    if (const auto image = icon.isNull() ? std::nullopt : tinted(Platform::Image(icon), m_config->tintColor)) {
        close->setImage(*image);
    }
    navigationItem().setLeftBarButtonItem(close);
}

// The bar is coloured at each appearance, so a change of night mode made in the meantime is picked
// up.
void PageViewController::viewWillAppear(bool animated) {
    Platform::UIPageViewController::viewWillAppear(animated);
    configureNavBar();
}

// Sets the bar's colours for day or night and also brings the bar back if it was hidden. Outside a
// navigation controller it does nothing.
void PageViewController::configureNavBar() {
    const QColor barColor = m_reader->nightMode() ? m_config->nightModeMenuBackground : m_config->daysModeNavBackground;
    const QColor titleColor = m_reader->nightMode() ? QColor(Qt::white) : QColor(Qt::black);
    if (const auto navigation = navigationController()) {
        Platform::UINavigationBarAppearance appearance;
        appearance.backgroundColor = barColor;
        appearance.titleColor = titleColor;
        appearance.tintColor = m_config->tintColor;
        appearance.titleFont = namedFont(QStringLiteral("Avenir-Light"), 17);
        navigation->setStandardAppearance(appearance);
        navigation->setNavigationBarHidden(false, false);
    }
}

Platform::UIStatusBarStyle PageViewController::preferredStatusBarStyle() const {
    return m_reader->nightMode() ? Platform::UIStatusBarStyle::lightContent : Platform::UIStatusBarStyle::default_;
}

// Handles a tap on a segment. The first page slides in backwards and the second forwards, to match
// the order of the segments. Here the choice is stored in the reader, so that the next controller
// opens on it.
void PageViewController::didSwitchMenu(Platform::UISegmentedControl& control) {
    const int chosen = control.selectedSegmentIndex();
    // Rejects a control with no selection as well as a segment whose page was not set.
    if (chosen < 0 || chosen >= int(m_viewList.size())) {
        return;
    }
    m_index = chosen;
    setViewControllers({m_viewList.at(m_index)},
                       m_index == 0 ? NavigationDirection::reverse : NavigationDirection::forward, true);
    m_reader->setCurrentMenuIndex(m_index);
}

// Compares addresses, so it finds the very same controller object. The result is -1 for one that
// is not in the list.
int PageViewController::position(const Platform::UIViewController& page) const {
    for (size_t i = 0; i < m_viewList.size(); ++i) {
        if (m_viewList[i].get() == &page) {
            return int(i);
        }
    }
    return -1;
}

std::shared_ptr<Platform::UIViewController> PageViewController::viewControllerBefore(Platform::UIPageViewController&,
                                                                                     Platform::UIViewController& page) {
    const int at = position(page);
    if (at <= 0) {
        return nullptr;
    }
    // m_index moves as soon as the neighbour is asked for, even if the swipe is then given up. It
    // does not prove which page is on screen; viewControllers() does.
    m_index = at - 1;
    return m_viewList.at(m_index);
}

std::shared_ptr<Platform::UIViewController> PageViewController::viewControllerAfter(Platform::UIPageViewController&,
                                                                                    Platform::UIViewController& page) {
    const int at = position(page);
    // The test for a negative position matters: an unknown page has -1, and -1 + 1 would offer the
    // first page as its neighbour.
    if (at < 0 || at + 1 >= int(m_viewList.size())) {
        return nullptr;
    }
    m_index = at + 1;
    return m_viewList.at(m_index);
}

void PageViewController::didFinishAnimating(Platform::UIPageViewController&, bool finished,
                                            const std::vector<std::shared_ptr<Platform::UIViewController>>&,
                                            bool completed) {
    // A swipe that was let go and fell back is not completed, so the segment stays where it was.
    if (!finished || !completed || viewControllers().empty() || !m_segmentedControl) {
        return;
    }
    // A swipe moves the segment, but neither stores the menu index nor counts as a choice.
    m_segmentedControl->setSelectedSegmentIndex(position(*viewControllers().back()));
}

} // namespace zEREZed
