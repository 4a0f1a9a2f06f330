#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

namespace Platform {

/// The attributes a constraint relates. Leading and trailing follow the receiver's layout
/// direction (left and right in left-to-right text, the other way round in right-to-left).
enum class NSLayoutAttribute { notAnAttribute, leading, trailing, top, bottom, width, height, centerX, centerY };

/// Priorities: required constraints always hold; lower ones give way when two constraints
/// fix the same attribute.
using UILayoutPriority = float;
inline constexpr UILayoutPriority UILayoutPriorityRequired = 1000;
inline constexpr UILayoutPriority UILayoutPriorityDefaultHigh = 750;
inline constexpr UILayoutPriority UILayoutPriorityDefaultLow = 250;

/// What a constraint names: a view, or the view's safe-area guide (its rectangle inset by
/// its safe-area insets). Held weakly: a constraint whose view is gone does nothing.
struct LayoutItem {
    QPointer<QWidget> view;
    bool safeArea = false;

    bool operator==(const LayoutItem& other) const { return view == other.view && safeArea == other.safeArea; }
};

class NSLayoutConstraint;

/// One attribute of an item, from which constraints are made (equalities only).
struct LayoutAnchor {
    LayoutItem item;
    NSLayoutAttribute attribute;

    /// this = other + constant (edges and centres) or this = other × 1 + constant (sizes).
    std::shared_ptr<NSLayoutConstraint> constraint(const LayoutAnchor& other, double constant = 0) const;
    /// this = other × multiplier + constant (sizes).
    std::shared_ptr<NSLayoutConstraint> constraint(const LayoutAnchor& other, double multiplier, double constant) const;
    /// this = constant (sizes).
    std::shared_ptr<NSLayoutConstraint> constraintEqualToConstant(double constant) const;
};

/// The anchors of a view or guide.
struct LayoutAnchors {
    LayoutItem item;
    LayoutAnchor top() const { return {item, NSLayoutAttribute::top}; }
    LayoutAnchor bottom() const { return {item, NSLayoutAttribute::bottom}; }
    LayoutAnchor leading() const { return {item, NSLayoutAttribute::leading}; }
    LayoutAnchor trailing() const { return {item, NSLayoutAttribute::trailing}; }
    LayoutAnchor width() const { return {item, NSLayoutAttribute::width}; }
    LayoutAnchor height() const { return {item, NSLayoutAttribute::height}; }
    LayoutAnchor centerX() const { return {item, NSLayoutAttribute::centerX}; }
    LayoutAnchor centerY() const { return {item, NSLayoutAttribute::centerY}; }
};

inline LayoutAnchors anchors(QWidget* view) { return {{view, false}}; }
inline LayoutAnchors safeAreaLayoutGuide(QWidget* view) { return {{view, true}}; }

/// A layout constraint as a value the caller holds: firstItem.firstAttribute = secondItem.
/// secondAttribute × multiplier + constant. Active constraints are held by their first
/// item's view (and go with it); the layer solves them when that view's superview is laid
/// out. Changing the constant or priority of an active constraint asks for a new layout.
/// Main thread only.
///
/// The solver covers the pinning forms: per axis, the highest-priority constraints fix two
/// of (start edge, end edge, centre, size) of the first item; a size pinned alone keeps the
/// position, one edge or centre alone keeps the size (the view's size hint when it has one).
/// Aspect ratios relate the two sizes of one view. Inequalities are not part of it.
class NSLayoutConstraint : public std::enable_shared_from_this<NSLayoutConstraint> {
public:
    NSLayoutConstraint(LayoutItem firstItem, NSLayoutAttribute firstAttribute, LayoutItem secondItem,
                       NSLayoutAttribute secondAttribute, double multiplier, double constant);

    const LayoutItem& firstItem() const { return m_firstItem; }
    NSLayoutAttribute firstAttribute() const { return m_firstAttribute; }
    const LayoutItem& secondItem() const { return m_secondItem; }
    NSLayoutAttribute secondAttribute() const { return m_secondAttribute; }
    double multiplier() const { return m_multiplier; }

    double constant() const { return m_constant; }
    void setConstant(double constant);
    UILayoutPriority priority() const { return m_priority; }
    void setPriority(UILayoutPriority priority);

    bool isActive() const { return m_active; }
    /// Activating hands the constraint to its first item's view; a constraint whose first
    /// item is gone stays inactive.
    void setActive(bool active);

    static void activate(const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints);
    static void deactivate(const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints);

private:
    void relayout() const;

    LayoutItem m_firstItem;
    NSLayoutAttribute m_firstAttribute;
    LayoutItem m_secondItem;
    NSLayoutAttribute m_secondAttribute;
    double m_multiplier;
    double m_constant;
    UILayoutPriority m_priority = UILayoutPriorityRequired;
    bool m_active = false;
};

/// The active constraints whose first item is `view`, in activation order.
std::vector<std::shared_ptr<NSLayoutConstraint>> constraints(const QWidget* view);

} // namespace Platform
