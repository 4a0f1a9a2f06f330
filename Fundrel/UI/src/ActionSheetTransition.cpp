/*
 * Animates a controller into view as a bottom sheet and out again, with one object serving both
 * directions. The reveal places an optional cover and the sheet in the container, ties them with
 * constraints and slides the sheet up; a later hide moves the same bottom constraint back down.
 * Height and width constraints are kept so that the sheet can be resized whenever the presenting
 * view's bounds change. Observers and gesture closures hold the transition weakly, while running
 * animations hold it strongly until they finish. Instances have to be owned by a shared pointer,
 * as make provides, because the methods call weak_from_this and shared_from_this.
 */
#include <Fundrel/ActionSheetTransition.h>

#include <Fundrel/Controls.h>
#include <Fundrel/PresentationHelpers.h>
#include <Fundrel/ViewStyling.h>

#include <Platform/UI/CALayer.h>
#include <Platform/UI/UIKeyboard.h>
#include <Platform/UI/UIViewAnimation.h>

#include <cmath>

namespace Fundrel {

using namespace ActionSheet;
using Platform::UIViewController;

// Observers are added after construction because a weak pointer to the object can't be had inside
// its constructor.
std::shared_ptr<ActionSheetTransition> ActionSheetTransition::make(Mode mode, BackgroundMode backgroundMode, Width width,
                                                                   Height height, Platform::UIEdgeInsets padding) {
    auto transition = std::make_shared<ActionSheetTransition>(mode, std::move(backgroundMode), std::move(width),
                                                              std::move(height), padding);
    std::weak_ptr<ActionSheetTransition> weak = transition;
    // One closure serves both notifications, and the name passed on tells them apart. Holding the
    // transition weakly keeps the notification center from prolonging its life.
    auto observer = [weak](const QString& name, const QVariant& object) {
        if (auto self = weak.lock()) {
            self->updateKeyboard(name, object);
        }
    };
    auto& center = Platform::NotificationCenter::defaultCenter();
    transition->m_keyboardWillShow = center.addObserver(Platform::UIKeyboard::willShowNotification, observer);
    transition->m_keyboardWillHide = center.addObserver(Platform::UIKeyboard::willHideNotification, observer);
    return transition;
}

ActionSheetTransition::ActionSheetTransition(Mode mode, BackgroundMode backgroundMode, Width width, Height height,
                                             Platform::UIEdgeInsets padding)
    : m_backgroundMode(std::move(backgroundMode)),
      m_padding(padding),
      m_width(std::move(width)),
      m_height(std::move(height)),
      m_mode(mode) {
    // Only a resizable height carries a starting size; the other kinds leave m_presentationSize at
    // its default, which sheetFrame then ignores.
    if (const auto* resizable = std::get_if<Resizable>(&m_height)) {
        m_presentationSize = resizable->initialSize;
    }
}

ActionSheetTransition::~ActionSheetTransition() {
    m_logger.debug("deinit");
    // The views live in the container; the ones never placed are ours to delete.
    if (m_dismissView && !m_dismissView->parent()) {
        delete m_dismissView.data();
    }
    if (m_mainContainer && !m_mainContainer->parent()) {
        delete m_mainContainer.data();
    }
}

// Builds the cover on first use and returns the same one afterwards. Presentation doesn't ask for
// it under NoBackground, so m_dismissView stays null there and the animations check for that.
QWidget* ActionSheetTransition::dismissView() {
    if (!m_dismissView) {
        auto* cover = new QWidget;
        cover->setObjectName("ActionSheetCover");
        if (const auto* dim = std::get_if<Dim>(&m_backgroundMode)) {
            Platform::setBackgroundColor(cover, QColor::fromRgbF(0, 0, 0, float(dim->alpha)));
        } else if (std::holds_alternative<Transparent>(m_backgroundMode)) {
            Platform::setBackgroundColor(cover, QColor(Qt::transparent));
        }
        std::weak_ptr<ActionSheetTransition> weak = weak_from_this();
        // The cover can outlive the transition, so the tap locks the weak pointer first. Only the
        // ended state dismisses, which gives one dismissal per tap.
        Platform::addGestureRecognizer(cover, new Platform::UITapGestureRecognizer([weak](Platform::UIGestureRecognizer& r) {
            if (auto self = weak.lock(); self && r.state() == Platform::UIGestureRecognizer::State::ended) {
                self->dismissActionSheet();
            }
        }));
        m_dismissView = cover;
    }
    return m_dismissView;
}

// Builds the sheet once, so constraints, drag subscription and later layout passes refer to the
// same widget.
ActionSheetContainer* ActionSheetTransition::mainContainer() {
    if (!m_mainContainer) {
        auto* sheet = new ActionSheetContainer;
        // Size and position come from the constraints set during presentation; ones derived from
        // the widget's current frame would conflict with them.
        Platform::setTranslatesAutoresizingMaskIntoConstraints(sheet, false);
        // With bottom padding the sheet floats and shows all four corners; without it the lower
        // edge meets the container, so only the top corners are rounded.
        const auto corners = m_padding.bottom > 0 ? Platform::UIRectCorner::allCorners
                                                  : Platform::UIRectCorner::topLeft | Platform::UIRectCorner::topRight;
        roundCorners(sheet, corners, [] { return 16.0; });
        const bool resizable = std::holds_alternative<Resizable>(m_height);
        sheet->setResizable(resizable);
        // A sheet of fixed height can't be dragged to another size, so its handle and the area
        // that reacts to it are hidden.
        if (!resizable) {
            sheet->dragHandlerContainer()->hide();
            sheet->dragHandlerActiveArea()->hide();
        }
        m_mainContainer = sheet;
    }
    return m_mainContainer;
}

void ActionSheetTransition::animateTransition(
    const std::shared_ptr<Platform::UIViewControllerContextTransitioning>& context) {
    if (m_mode == Mode::reveal) {
        animatePresentation(context);
    } else {
        animateDismissal(context);
    }
}

// Returns nullopt until a presenting controller is known, and the height methods below pass that
// on. Measurements come from the presenting view's safe area, not from the container, which may be
// no larger than the sheet.
std::optional<SheetHeights> ActionSheetTransition::heights() const {
    if (!m_presenting) {
        return std::nullopt;
    }
    QWidget* view = m_presenting->view();
    const QRectF safe = Platform::safeAreaInsets(view).inset(Platform::bounds(view));
    return sheetHeights(safe.height(), m_padding.top, m_padding.bottom);
}

std::optional<double> ActionSheetTransition::minimumSheetHeight() const {
    const auto h = heights();
    return h ? std::optional(h->minimum) : std::nullopt;
}

std::optional<double> ActionSheetTransition::maximumSheetHeight() const {
    const auto h = heights();
    return h ? std::optional(h->maximum) : std::nullopt;
}

std::optional<double> ActionSheetTransition::sheetHeight(PresentationSize size) const {
    const auto h = heights();
    if (!h) {
        return std::nullopt;
    }
    // Once the constraint exists, its live constant is used in place of the padding. At rest that
    // constant is the negated padding, and the shared calculation drops the sign.
    const double bottom = m_bottomConstraint ? m_bottomConstraint->constant() : m_padding.bottom;
    return ActionSheet::sheetHeight(h->available, bottom, size);
}

// Recomputes the sheet's size from the presenting view and applies it, both during the reveal and
// after each bounds change. Either constraint may be absent and is then skipped.
void ActionSheetTransition::applyPresentationSize() {
    if (!m_presenting) {
        return;
    }
    QWidget* view = m_presenting->view();
    const Platform::UIEdgeInsets insets = Platform::safeAreaInsets(view);
    const QRectF bounds = Platform::bounds(view);
    const auto frame = sheetFrame(m_height, m_width, bounds.width(), bounds.height(), insets.left, insets.right,
                                  insets.bottom, sheetHeight(m_presentationSize));
    if (m_heightConstraint) {
        m_heightConstraint->setConstant(frame.height);
    }
    if (m_widthConstraint) {
        m_widthConstraint->setConstant(frame.width);
    }
    // The sheet is laid out first because layoutTransitionContainer may read its new bounds to
    // size the container.
    Platform::layoutIfNeeded(mainContainer());
    layoutTransitionContainer();
}

void ActionSheetTransition::layoutTransitionContainer() {
    if (!m_containerView || !m_presenting) {
        return;
    }
    const QRectF presenting = Platform::bounds(m_presenting->view());
    if (std::holds_alternative<NoBackground>(m_backgroundMode)) {
        // Only the sheet's area: touches elsewhere reach the presenting view.
        const QRectF sheet = Platform::bounds(mainContainer());
        // Centred horizontally and aligned with the bottom. For a presenting view of 400 by 800
        // and a sheet of 300 by 350, the container starts at x 50 and y 450.
        Platform::setFrame(m_containerView, QRectF(presenting.center().x() - sheet.width() * 0.5,
                                                   presenting.bottom() - sheet.height(), sheet.width(), sheet.height()));
    } else {
        Platform::setFrame(m_containerView, presenting);
    }
    Platform::layoutIfNeeded(m_containerView);
}

// Runs the reveal in a fixed order: record the controllers, place the views, compute the size,
// move the sheet below the edge, then animate it up. Each beginAppearanceTransition needs its
// matching end call, on the early return as well as in the completion.
void ActionSheetTransition::animatePresentation(
    const std::shared_ptr<Platform::UIViewControllerContextTransitioning>& context) {
    const auto from = context->fromViewController();
    const auto to = context->toViewController();
    // Set before any sizing, because heights and applyPresentationSize do nothing useful without
    // the presenting controller.
    m_presenting = from;
    m_presented = to;
    from->beginAppearanceTransition(false, true);
    to->beginAppearanceTransition(true, true);
    m_containerView = context->containerView();
    QWidget* container = m_containerView;
    if (!container) {
        // No place to show the sheet: the transition still ends.
        from->endAppearanceTransition();
        to->endAppearanceTransition();
        context->completeTransition(!context->transitionWasCancelled());
        return;
    }
    std::weak_ptr<ActionSheetTransition> weak = weak_from_this();
    // Rotating or resizing the presenting view changes the room for the sheet, so the size is
    // applied again each time.
    m_presenterViewBoundsChangeObservation = Platform::observeBounds(from->view(), [weak](QWidget&) {
        if (auto self = weak.lock()) {
            self->applyPresentationSize();
        }
    });
    // The cover is given its parent before the sheet, so the sheet is stacked above it and
    // receives its own touches.
    if (!std::holds_alternative<NoBackground>(m_backgroundMode)) {
        QWidget* cover = dismissView();
        cover->setParent(container);
        cover->show();
        pinEdgeToView(cover, Edge::Vertical::top, container);
        pinEdgeToView(cover, Edge::Horizontal::trailing, container);
        pinEdgeToView(cover, Edge::Vertical::bottom, container);
        pinEdgeToView(cover, Edge::Horizontal::leading, container);
    }
    ActionSheetContainer* sheet = mainContainer();
    sheet->setParent(container);
    sheet->show();
    const auto sheetAnchors = Platform::anchors(sheet);
    const auto containerAnchors = Platform::anchors(container);
    // The container's size is only a starting value; applyPresentationSize replaces both constants
    // before the animation begins.
    m_heightConstraint = sheetAnchors.height().constraintEqualToConstant(container->height());
    m_heightConstraint->setActive(true);
    m_widthConstraint = sheetAnchors.width().constraintEqualToConstant(container->width());
    m_widthConstraint->setActive(true);
    sheetAnchors.centerX().constraint(containerAnchors.centerX())->setActive(true);
    m_bottomConstraint = sheetAnchors.bottom().constraint(containerAnchors.bottom());
    m_bottomConstraint->setActive(true);
    sheet->embed(*to);
    // Called once the constraints exist and the content is embedded, so the sheet has its final
    // height when the next step uses it as an offset.
    applyPresentationSize();

    m_bottomConstraint->setConstant(sheet->height()); // waits just below the bottom edge
    // Laying out now fixes the hidden position as the starting point. Without it the animated
    // block would start from an older layout.
    Platform::layoutIfNeeded(container);
    if (m_dismissView) {
        Platform::setAlpha(m_dismissView, 0);
    }
    const auto self = shared_from_this(); // held by the animation until it has run
    Platform::animate(animationDuration, 0, Platform::UIViewAnimationOptions::none,
                      [self, container] {
                          if (self->m_dismissView) {
                              Platform::setAlpha(self->m_dismissView, 1);
                          }
                          // A negative constant lifts the sheet above the container's bottom edge,
                          // so a padding of 8 leaves a gap of 8.
                          self->m_bottomConstraint->setConstant(-self->m_padding.bottom);
                          // Changing a constant moves nothing by itself; the layout pass inside
                          // the block is what gets animated.
                          Platform::layoutIfNeeded(container);
                      },
                      [self, from, to, context](bool) {
                          from->endAppearanceTransition();
                          to->endAppearanceTransition();
                          context->completeTransition(!context->transitionWasCancelled());
                      });
    m_dragObservation = sheet->dragState().sink([weak](const Drag& drag) {
        if (auto transition = weak.lock()) {
            transition->handleDrag(drag);
        }
    });
}

// Mirrors the reveal: the cover fades out and the sheet slides down, after which the references to
// the presentation are dropped.
void ActionSheetTransition::animateDismissal(
    const std::shared_ptr<Platform::UIViewControllerContextTransitioning>& context) {
    const auto from = context->fromViewController();
    const auto to = context->toViewController();
    to->beginAppearanceTransition(true, true);
    from->beginAppearanceTransition(false, true);
    // Guarded because the container may be destroyed before the animation block runs.
    QPointer<QWidget> container = context->containerView();
    const auto self = shared_from_this();
    Platform::animate(animationDuration, 0, Platform::UIViewAnimationOptions::none,
                      [self, container] {
                          if (self->m_dismissView) {
                              Platform::setAlpha(self->m_dismissView, 0);
                          }
                          if (self->m_bottomConstraint) {
                              QWidget* presentedView = self->m_presented ? self->m_presented->viewIfLoaded() : nullptr;
                              // A positive constant equal to the content's height pushes the sheet
                              // down past the edge, so a height of 350 shifts it by 350.
                              self->m_bottomConstraint->setConstant(presentedView ? presentedView->height() : 0);
                          }
                          if (container) {
                              Platform::layoutIfNeeded(container);
                          }
                      },
                      [self, from, to, context](bool) {
                          // Asks only for a view that already exists, so that clearing the mask
                          // doesn't load one.
                          if (QWidget* view = to->viewIfLoaded()) {
                              Platform::layer(view).setMask(nullptr);
                          }
                          from->endAppearanceTransition();
                          to->endAppearanceTransition();
                          context->completeTransition(!context->transitionWasCancelled());
                          // Cleared after the context has completed. From then on a bounds change
                          // leaves the height constraint alone, and layoutTransitionContainer
                          // returns early.
                          self->m_presented.reset();
                          self->m_containerView.clear();
                          self->m_bottomConstraint.reset();
                          self->m_heightConstraint.reset();
                      });
}

} // namespace Fundrel
