/*
 * Builds layout constraints between Qt widgets and hands them back already active, so a caller
 * keeps the result only to change or deactivate it later. The functions first switch off
 * autoresizing translation on the widget being pinned, then relate its anchors to those of another
 * widget, of a safe area or to a constant. The superview forms take the Qt parent as the superview
 * and return nullopt when there is none. Margins are positive inward distances, and the helpers
 * flip the sign for bottom and trailing edges.
 */
#include <Fundrel/LayoutPinning.h>

#include <Platform/UI/UIView.h>

namespace Fundrel {

using Platform::LayoutAnchor;
using Platform::LayoutAnchors;
using Platform::UIEdgeInsets;

namespace {

// Both branches give the same anchor type, so the pinning code below needs no separate path for
// safe areas.
LayoutAnchors itemOf(QWidget* view, bool safeArea) {
    return safeArea ? Platform::safeAreaLayoutGuide(view) : Platform::anchors(view);
}

LayoutAnchor anchorOf(const LayoutAnchors& item, Edge::Horizontal edge) {
    return edge == Edge::Horizontal::leading ? item.leading() : item.trailing();
}

LayoutAnchor anchorOf(const LayoutAnchors& item, Edge::Vertical edge) {
    return edge == Edge::Vertical::top ? item.top() : item.bottom();
}

// Constants are added along the axis, so an inward margin must be negative on the far side: 16
// stays 16 for leading but becomes -16 for trailing.
double signed_(Edge::Horizontal edge, double margin) {
    return edge == Edge::Horizontal::leading ? margin : -margin;
}

double signed_(Edge::Vertical edge, double margin) {
    return edge == Edge::Vertical::top ? margin : -margin;
}

// Returns the same constraint it activates, which lets the single-constraint functions build,
// activate and return in one expression.
Constraint activated(Constraint constraint) {
    constraint->setActive(true);
    return constraint;
}

// Each constraint reads own = other + constant. With another item 320 wide, left 10 and right 20,
// the view runs from x = 10 to x = 300, leaving it 290 wide.
AnchorConstraints pinEdges(QWidget* view, const LayoutAnchors& other, const UIEdgeInsets& margins) {
    // Must be off before the constraints become active, otherwise constraints derived from the
    // view's current frame would compete with them.
    Platform::setTranslatesAutoresizingMaskIntoConstraints(view, false);
    const LayoutAnchors own = Platform::anchors(view);
    AnchorConstraints result{own.top().constraint(other.top(), margins.top),
                             own.bottom().constraint(other.bottom(), -margins.bottom),
                             own.leading().constraint(other.leading(), margins.left),
                             own.trailing().constraint(other.trailing(), -margins.right)};
    // The four are activated as one batch, after all of them have been built.
    Platform::NSLayoutConstraint::activate(result.allConstraints());
    return result;
}

// The sign follows the view's own edge, not the edge it is pinned to. Leading pinned to another's
// trailing with margin 8 starts the view 8 after it; trailing pinned to another's leading with 8
// ends the view 8 before it.
template <class EdgeKind>
Constraint pinOne(QWidget* view, EdgeKind edge, EdgeKind to, const LayoutAnchors& other, double margin) {
    Platform::setTranslatesAutoresizingMaskIntoConstraints(view, false);
    return activated(anchorOf(Platform::anchors(view), edge).constraint(anchorOf(other, to), signed_(edge, margin)));
}

} // namespace

// Changes the constants in place, so the constraints stay active and need no rebuilding. The signs
// must match those in pinEdges: a bottom margin of 12 is stored as -12 in both places.
void AnchorConstraints::update(const UIEdgeInsets& margins) const {
    top->setConstant(margins.top);
    bottom->setConstant(-margins.bottom);
    leading->setConstant(margins.left);
    trailing->setConstant(-margins.right);
}

AnchorConstraints pinEdgesTo(QWidget* view, QWidget* other, const UIEdgeInsets& margins) {
    return pinEdges(view, itemOf(other, false), margins);
}

// Without a parent the function returns before touching the view, so its autoresizing setting is
// left as it was.
std::optional<AnchorConstraints> pinEdgesToSuperview(QWidget* view, const UIEdgeInsets& margins) {
    QWidget* superview = view->parentWidget();
    if (!superview) {
        return std::nullopt;
    }
    return pinEdges(view, itemOf(superview, false), margins);
}

// Only the other widget's side uses the safe area; the view is still pinned by its own outer
// edges.
AnchorConstraints pinEdgesToViewSafeArea(QWidget* view, QWidget* other, const UIEdgeInsets& margins) {
    return pinEdges(view, itemOf(other, true), margins);
}

std::optional<AnchorConstraints> pinEdgesToSuperviewSafeArea(QWidget* view, const UIEdgeInsets& margins) {
    QWidget* superview = view->parentWidget();
    if (!superview) {
        return std::nullopt;
    }
    return pinEdges(view, itemOf(superview, true), margins);
}

// Defines six functions for one edge type: pinning to a widget or to the superview, each with or
// without the safe area, and two forms that join different edges. A template parameter shared by
// both edges in pinOne keeps them on one axis, so leading cannot be pinned to top. Comments inside
// the body would have to be block comments, because each line is continued.
#define FUNDREL_PIN_EDGE_FORMS(EdgeKind)                                                                         \
    Constraint pinEdgeToView(QWidget* view, EdgeKind edge, QWidget* other, double margin) {                     \
        return pinOne(view, edge, edge, itemOf(other, false), margin);                                           \
    }                                                                                                            \
    std::optional<Constraint> pinEdgeToSuperview(QWidget* view, EdgeKind edge, double margin) {                 \
        QWidget* superview = view->parentWidget();                                                               \
        if (!superview) {                                                                                        \
            return std::nullopt;                                                                                 \
        }                                                                                                        \
        return pinOne(view, edge, edge, itemOf(superview, false), margin);                                       \
    }                                                                                                            \
    Constraint pinEdgeToViewSafeArea(QWidget* view, EdgeKind edge, QWidget* other, double margin) {             \
        return pinOne(view, edge, edge, itemOf(other, true), margin);                                            \
    }                                                                                                            \
    std::optional<Constraint> pinEdgeToSuperviewSafeArea(QWidget* view, EdgeKind edge, double margin) {         \
        QWidget* superview = view->parentWidget();                                                               \
        if (!superview) {                                                                                        \
            return std::nullopt;                                                                                 \
        }                                                                                                        \
        return pinOne(view, edge, edge, itemOf(superview, true), margin);                                        \
    }                                                                                                            \
    Constraint pinEdgeToView(QWidget* view, EdgeKind edge, EdgeKind to, QWidget* of, double margin) {           \
        return pinOne(view, edge, to, itemOf(of, false), margin);                                                \
    }                                                                                                            \
    Constraint pinEdgeToViewSafeArea(QWidget* view, EdgeKind edge, EdgeKind to, QWidget* of, double margin) {   \
        return pinOne(view, edge, to, itemOf(of, true), margin);                                                 \
    }

// The two expansions produce overloads told apart by the edge type alone.
FUNDREL_PIN_EDGE_FORMS(Edge::Horizontal)
FUNDREL_PIN_EDGE_FORMS(Edge::Vertical)
#undef FUNDREL_PIN_EDGE_FORMS

std::vector<Constraint> pin(QWidget* view, QSizeF size) {
    // The order of the result is fixed, width first and height second. Both constraints are
    // already active when they arrive here.
    Constraint width = pinWidth(view, size.width());
    Constraint height = pinHeight(view, size.height());
    return {width, height};
}

Constraint pinWidth(QWidget* view, double width) {
    Platform::setTranslatesAutoresizingMaskIntoConstraints(view, false);
    return activated(Platform::anchors(view).width().constraintEqualToConstant(width));
}

Constraint pinHeight(QWidget* view, double height) {
    Platform::setTranslatesAutoresizingMaskIntoConstraints(view, false);
    return activated(Platform::anchors(view).height().constraintEqualToConstant(height));
}

// Sets view.width = other.width * multiplier + 0, so a multiplier of 0.5 against a width of 200
// gives 100, and the view follows when the other widget resizes.
Constraint pinWidth(QWidget* view, QWidget* other, double multiplier) {
    Platform::setTranslatesAutoresizingMaskIntoConstraints(view, false);
    return activated(Platform::anchors(view).width().constraint(Platform::anchors(other).width(), multiplier, 0));
}

Constraint pinHeight(QWidget* view, QWidget* other, double multiplier) {
    Platform::setTranslatesAutoresizingMaskIntoConstraints(view, false);
    return activated(Platform::anchors(view).height().constraint(Platform::anchors(other).height(), multiplier, 0));
}

// The multiplier is width divided by height: 2 makes a view of height 90 become 180 wide. This
// fixes only the ratio, so one of the two sizes must come from elsewhere.
Constraint pinAspectRatio(QWidget* view, double multiplier) {
    Platform::setTranslatesAutoresizingMaskIntoConstraints(view, false);
    return activated(Platform::anchors(view).width().constraint(Platform::anchors(view).height(), multiplier, 0));
}

// Vertical here means the position along the y axis: the centerY anchors are joined, and the
// widgets may still differ in x.
std::optional<Constraint> alignVerticallyInSuperview(QWidget* view, double offset) {
    QWidget* superview = view->parentWidget();
    if (!superview) {
        return std::nullopt;
    }
    return alignVerticallyTo(view, superview, offset);
}

std::optional<Constraint> alignHorizontallyInSuperview(QWidget* view, double offset) {
    QWidget* superview = view->parentWidget();
    if (!superview) {
        return std::nullopt;
    }
    return alignHorizontallyTo(view, superview, offset);
}

// The offset is added to the other widget's centre without a sign flip, so a positive value moves
// the view down and a negative one up.
Constraint alignVerticallyTo(QWidget* view, QWidget* other, double offset) {
    Platform::setTranslatesAutoresizingMaskIntoConstraints(view, false);
    return activated(Platform::anchors(view).centerY().constraint(Platform::anchors(other).centerY(), offset));
}

// Joins the centerX anchors; an offset of 10 puts the view's centre 10 to the right of the
// other's.
Constraint alignHorizontallyTo(QWidget* view, QWidget* other, double offset) {
    Platform::setTranslatesAutoresizingMaskIntoConstraints(view, false);
    return activated(Platform::anchors(view).centerX().constraint(Platform::anchors(other).centerX(), offset));
}

// Builds both constraints first and activates them together, instead of going through the two
// align functions, so that the caller gets them as one CenterConstraints.
std::optional<CenterConstraints> centerInSuperview(QWidget* view) {
    QWidget* superview = view->parentWidget();
    if (!superview) {
        return std::nullopt;
    }
    Platform::setTranslatesAutoresizingMaskIntoConstraints(view, false);
    CenterConstraints result{Platform::anchors(view).centerX().constraint(Platform::anchors(superview).centerX()),
                             Platform::anchors(view).centerY().constraint(Platform::anchors(superview).centerY())};
    Platform::NSLayoutConstraint::activate(result.allConstraints());
    return result;
}

} // namespace Fundrel
