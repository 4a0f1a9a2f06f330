/*
 * Shows a title with a small chevron that opens a detail controller in a popover when tapped. A
 * tap marks the view as selected, asks for the detail controller and presents it inside a wrapper
 * controller. The wrapper lends its view to the detail's view while it is on screen, and reports
 * the dismissal back, which clears the selection and informs the owner. The detail controller
 * comes from a callback and the presenter is held weakly, so both have to be available at the time
 * of the tap.
 */
#include <Utilities/NavigationTitleWithDetailView.h>

#include <Utilities/SymbolImages.h>

#include <Fundrel/LayoutPinning.h>
#include <Fundrel/PresentationHelpers.h>
#include <Fundrel/ViewStyling.h>

#include <Platform/UI/NSLayoutConstraint.h>
#include <Platform/UI/UIGestureRecognizer.h>
#include <Platform/UI/UIPresentationController.h>
#include <Platform/UI/UIView.h>
#include <Platform/Views/Style.h>

#include <QPalette>
#include <QPointer>

namespace Utilities {

DismissableViewControllerWrapper::DismissableViewControllerWrapper(std::shared_ptr<Platform::UIViewController> wrapped,
                                                                   std::function<void()> onDismiss)
    : m_wrapped(std::move(wrapped)), m_onDismiss(std::move(onDismiss)) {}

void DismissableViewControllerWrapper::viewDidLoad() {
    UIViewController::viewDidLoad();
    // The observation is stored in the wrapper, so its callback holds the wrapper weakly; a strong
    // pointer would make the wrapper keep itself alive.
    const std::weak_ptr<UIViewController> weak = weak_from_this();
    m_preferredContentSizeObservation = m_wrapped->observePreferredContentSize([weak](QSize size) {
        if (const auto wrapper = weak.lock())
            wrapper->setPreferredContentSize(size);
    });
}

// The wrapped view is attached at each appearance, because viewDidDisappear detaches it again. The
// wrapped controller hears willMove before its view changes parent, and didMove once the wrapper
// has appeared.
void DismissableViewControllerWrapper::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    m_wrapped->willMove(this);
    QWidget* child = m_wrapped->view();
    Platform::setTranslatesAutoresizingMaskIntoConstraints(child, false);
    child->setParent(view());
    // Qt hides a widget when its parent changes, so it has to be shown again explicitly.
    child->show();
    Fundrel::pinEdgesToSuperview(child);
}

void DismissableViewControllerWrapper::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    m_wrapped->didMove(this);
}

void DismissableViewControllerWrapper::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    m_wrapped->willMove(nullptr);
}

// Undoes viewWillAppear, so that the wrapped view can be attached again later, here or elsewhere.
// viewIfLoaded avoids creating a view just to detach it.
void DismissableViewControllerWrapper::viewDidDisappear(bool animated) {
    UIViewController::viewDidDisappear(animated);
    if (QWidget* child = m_wrapped->viewIfLoaded()) {
        // These constraints tie the child to the view it is about to leave, so they are switched
        // off before the parent changes.
        for (const auto& constraint : Platform::constraints(child))
            constraint->setActive(false);
        // Hidden first, since a widget without a parent is a window of its own. Once detached, it
        // is no longer destroyed along with the wrapper's view.
        child->hide();
        child->setParent(nullptr);
    }
    // Disappearing alone is not enough: the callback runs only if the hierarchy is being
    // dismissed, not when the wrapper is merely covered.
    if (Fundrel::isHierarchyBeingDismissed(*this) && m_onDismiss)
        m_onDismiss();
}

NavigationTitleWithDetailView::NavigationTitleWithDetailView(QWidget* parent) : QWidget(parent) {
    setupView();
}

void NavigationTitleWithDetailView::setupView() {
    m_titleLabel = new QLabel;
    m_titleLabel->setFont(Platform::Views::Font::system(Platform::Views::Font::TextStyle::headline).qfont());

    m_indicatorImageView = new Platform::UIImageView(Utilities::image(Fundrel::SFSymbol::chevronDown, std::nullopt));
    m_indicatorImageView->setRenderingMode(Platform::UIImageRenderingMode::alwaysTemplate);
    m_indicatorImageView->setContentMode(Platform::UIViewContentMode::scaleAspectFit);
    m_indicatorCircle = new QWidget;
    m_indicatorImageView->setParent(m_indicatorCircle);
    Fundrel::pinEdgesToSuperview(m_indicatorImageView, {1, 1, 1, 1});
    Fundrel::setRounded(m_indicatorCircle);
    m_indicator = new QWidget;
    m_indicator->setFixedWidth(24);
    // The circle is as tall as it is wide, 3 points inside its box: the box is at least as tall
    // as it is wide, and a taller row keeps the circle in its middle.
    m_indicator->setMinimumHeight(24);
    m_indicatorCircle->setParent(m_indicator);
    Platform::setTranslatesAutoresizingMaskIntoConstraints(m_indicatorCircle, false);
    const auto circle = Platform::anchors(m_indicatorCircle), box = Platform::anchors(m_indicator);
    // With the box 24 wide and 3 points kept free on either side, the circle is 18 wide, and the
    // last constraint makes it 18 high.
    Platform::NSLayoutConstraint::activate({circle.leading().constraint(box.leading(), 3),
                                            circle.trailing().constraint(box.trailing(), -3),
                                            circle.centerY().constraint(box.centerY()),
                                            circle.height().constraint(circle.width())});

    m_container = new Platform::UIStackView(Platform::UIStackView::Axis::horizontal, this);
    m_container->setSpacing(2);
    m_container->addArrangedSubview(m_titleLabel);
    m_container->addArrangedSubview(m_indicator);
    // The recognizer's callback may outlive the view, so it checks a guarded pointer. Only the
    // ended state counts, which gives one call for a tap.
    QPointer<NavigationTitleWithDetailView> self(this);
    Platform::addGestureRecognizer(m_container, new Platform::UITapGestureRecognizer([self](Platform::UIGestureRecognizer& tap) {
        if (self && tap.state() == Platform::UIGestureRecognizer::State::ended)
            self->handleTap();
    }));
    Fundrel::pinEdgesToSuperview(m_container, {0, 4, 0, 4});
    // Comes last because it colours the label, the circle and the chevron, which must all exist by
    // then.
    updateStyle();
}

void NavigationTitleWithDetailView::setStyle(Style style) {
    m_style = style;
    updateStyle();
}

// The dark and light styles name the colour of the title, not of what lies behind it: dark gives a
// black title. Only the automatic style looks at the palette, where a window lightness below 128
// counts as a dark appearance.
void NavigationTitleWithDetailView::updateStyle() {
    QColor title, circle, chevron;
    switch (m_style) {
    case Style::dark: title = Qt::black, circle = Qt::lightGray, chevron = Qt::darkGray; break;
    case Style::light: title = Qt::white, circle = Qt::lightGray, chevron = Qt::darkGray; break;
    case Style::automatic: {
        // The system's label colour and greys of the application's appearance.
        const bool dark = palette().color(QPalette::Window).lightness() < 128;
        title = dark ? QColor(Qt::white) : QColor(Qt::black);
        circle = dark ? QColor(72, 72, 74) : QColor(199, 199, 204);
        chevron = QColor(142, 142, 147);
        break;
    }
    }
    // Starts from the label's own palette so that its other colour roles are kept.
    QPalette palette = m_titleLabel->palette();
    palette.setColor(QPalette::WindowText, title);
    m_titleLabel->setPalette(palette);
    Platform::setBackgroundColor(m_indicatorCircle, circle);
    Platform::setTintColor(m_indicatorImageView, chevron);
}

void NavigationTitleWithDetailView::setSelected(bool selected) {
    m_isSelected = selected;
    Platform::setAlpha(m_indicator, selected ? 0.6 : 1.0);
}

// A null label text stands for no title, while an empty text that is not null is still a title.
std::optional<QString> NavigationTitleWithDetailView::title() const {
    return m_titleLabel->text().isNull() ? std::nullopt : std::optional(m_titleLabel->text());
}

void NavigationTitleWithDetailView::setTitle(const std::optional<QString>& title) {
    m_titleLabel->setText(title.value_or(QString()));
}

void NavigationTitleWithDetailView::handleTap() {
    setSelected(true);
    presentDetailViewController();
}

void NavigationTitleWithDetailView::presentDetailViewController() {
    const std::shared_ptr<Platform::UIViewController> detail = detailViewController ? detailViewController() : nullptr;
    if (!detail)
        return;
    const auto presenter = presenterViewController.lock();
    if (!presenter)
        return;
    QPointer<NavigationTitleWithDetailView> self(this);
    // The wrapper already owns the detail controller, so its dismiss callback needs only a weak
    // reference.
    const std::weak_ptr<Platform::UIViewController> shown = detail;
    // Runs on dismissal. The selection is cleared before the owner's callback, so that callback
    // already finds the view deselected.
    auto wrapper = std::make_shared<DismissableViewControllerWrapper>(detail, [self, shown] {
        if (!self)
            return;
        self->setSelected(false);
        if (const auto controller = shown.lock(); controller && self->onDetailViewControllerDismiss)
            self->onDetailViewControllerDismiss(controller);
    });
    // The parent link is made before presenting, because the wrapper starts sending move
    // notifications to the detail controller as soon as it appears.
    wrapper->addChild(detail);
    Fundrel::presentPopOver(*presenter, wrapper, true, Platform::UIPopoverArrowDirection::up, this, true);
}

} // namespace Utilities
