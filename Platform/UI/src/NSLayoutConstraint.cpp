/*
 * Builds constraints and keeps the active ones in the list that the solver reads from the first
 * view's ViewExtras. An anchor only creates a constraint; it takes part in layout once
 * `setActive()` has added it to that list, which then shares its ownership. Later changes of
 * constant or priority ask for a new layout through `relayout()`.
 */
#include <Platform/UI/NSLayoutConstraint.h>
#include <Platform/UI/UIView.h>

#include "ViewExtras.h"

namespace Platform {

NSLayoutConstraint::NSLayoutConstraint(LayoutItem firstItem, NSLayoutAttribute firstAttribute, LayoutItem secondItem,
                                       NSLayoutAttribute secondAttribute, double multiplier, double constant)
    : m_firstItem(std::move(firstItem)),
      m_firstAttribute(firstAttribute),
      m_secondItem(std::move(secondItem)),
      m_secondAttribute(secondAttribute),
      m_multiplier(multiplier),
      m_constant(constant) {}

void NSLayoutConstraint::setConstant(double constant) {
    m_constant = constant;
    relayout();
}

void NSLayoutConstraint::setPriority(UILayoutPriority priority) {
    m_priority = priority;
    relayout();
}

void NSLayoutConstraint::relayout() const {
    if (!m_active || !m_firstItem.view) {
        return;
    }
    QWidget* view = m_firstItem.view;
    // A superview's layout pass solves the frames of its subviews, so the request goes there. A
    // view without a superview solves its own size.
    setNeedsLayout(view->parentWidget() ? view->parentWidget() : view);
}

void NSLayoutConstraint::setActive(bool active) {
    if (active == m_active) {
        return;
    }
    QWidget* view = m_firstItem.view;
    // With the first view gone there is no list to join or leave, so the constraint ends up
    // inactive even when asked to activate.
    if (!view) {
        m_active = false;
        return;
    }
    auto& list = detail::ViewExtras::of(view)->constraints;
    if (active) {
        m_active = true;
        // Needs the constraint to be owned by a shared_ptr already, as those made by LayoutAnchor
        // are.
        list.push_back(shared_from_this());
        relayout();
    } else {
        // Must come before the flag is cleared, as relayout() does nothing for an inactive
        // constraint.
        relayout();
        m_active = false;
        const auto self = shared_from_this(); // the list may hold the last reference
        std::erase(list, self);
    }
}

void NSLayoutConstraint::activate(const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints) {
    for (const auto& constraint : constraints) {
        constraint->setActive(true);
    }
}

void NSLayoutConstraint::deactivate(const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints) {
    for (const auto& constraint : constraints) {
        constraint->setActive(false);
    }
}

// Returns a copy, so a caller can deactivate the constraints while going through it.
std::vector<std::shared_ptr<NSLayoutConstraint>> constraints(const QWidget* view) {
    const auto* extras = detail::ViewExtras::of(view, false);
    return extras ? extras->constraints : std::vector<std::shared_ptr<NSLayoutConstraint>>{};
}

std::shared_ptr<NSLayoutConstraint> LayoutAnchor::constraint(const LayoutAnchor& other, double constant) const {
    return std::make_shared<NSLayoutConstraint>(item, attribute, other.item, other.attribute, 1.0, constant);
}

std::shared_ptr<NSLayoutConstraint> LayoutAnchor::constraint(const LayoutAnchor& other, double multiplier,
                                                             double constant) const {
    return std::make_shared<NSLayoutConstraint>(item, attribute, other.item, other.attribute, multiplier, constant);
}

// Has no second item, so the constant is the whole value. The solver accepts this for width and
// height and skips it for edges and centres.
std::shared_ptr<NSLayoutConstraint> LayoutAnchor::constraintEqualToConstant(double constant) const {
    return std::make_shared<NSLayoutConstraint>(item, attribute, LayoutItem{}, NSLayoutAttribute::notAnAttribute, 1.0,
                                                constant);
}

} // namespace Platform
