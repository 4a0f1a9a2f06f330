// Solving the pinning constraints: per axis, the highest-priority constraints of a view fix
// two of its start edge, end edge, centre and size; the rest follows from them.
#include "LayoutSolver.h"

#include "ViewExtras.h"

#include <Platform/UI/NSLayoutConstraint.h>
#include <Platform/UI/UIView.h>

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <optional>

namespace Platform::detail {

namespace {

enum class Axis { horizontal, vertical };
enum class Slot { start, end, center, size };

// The default covers top, bottom, centerY and height, and also notAnAttribute, so a first
// attribute should be a real one.
Axis axisOf(NSLayoutAttribute attribute) {
    switch (attribute) {
    case NSLayoutAttribute::leading:
    case NSLayoutAttribute::trailing:
    case NSLayoutAttribute::centerX:
    case NSLayoutAttribute::width:
        return Axis::horizontal;
    default:
        return Axis::vertical;
    }
}

// Maps both axes to the same four slots, so that solveAxis() needs one set of rules: leading and
// top are both a start, width and height both a size.
Slot slotOf(NSLayoutAttribute attribute) {
    switch (attribute) {
    case NSLayoutAttribute::leading:
    case NSLayoutAttribute::top:
        return Slot::start;
    case NSLayoutAttribute::trailing:
    case NSLayoutAttribute::bottom:
        return Slot::end;
    case NSLayoutAttribute::centerX:
    case NSLayoutAttribute::centerY:
        return Slot::center;
    default:
        return Slot::size;
    }
}

// Adds up positions below the window. The window's own position is left out, as it is relative to
// the screen.
QPointF offsetInWindow(const QWidget* view) {
    QPointF offset;
    for (const QWidget* at = view; at && !at->isWindow(); at = at->parentWidget()) {
        offset += at->pos();
    }
    return offset;
}

/// The rectangle of `item` in the coordinates of `space` (the receiver's superview, or the
/// receiver itself when it has none).
std::optional<QRectF> rectOf(const LayoutItem& item, const QWidget* receiver, const QWidget* space) {
    const QWidget* view = item.view.data();
    if (!view) {
        return std::nullopt;
    }
    QRectF rect;
    // The superview's own geometry is in its parent's coordinates, so its bounds at the origin are
    // used instead.
    if (view == space) {
        rect = QRectF(QPointF(0, 0), QSizeF(view->size()));
    } else if (view == receiver || view->parentWidget() == space) {
        rect = QRectF(view->geometry());
    } else if (space && view->window() == space->window()) {
        rect = QRectF(offsetInWindow(view) - offsetInWindow(space), QSizeF(view->size()));
    } else {
        rect = QRectF(view->geometry());
    }
    // Insets apply last, to whichever rectangle was found, so a safe area works for the superview
    // and other views alike.
    return item.safeArea ? safeAreaInsets(view).inset(rect) : rect;
}

/// Reads an attribute of a rectangle; leading and trailing in the receiver's direction (the
/// rectangle is already mirrored for right-to-left).
double valueOf(const QRectF& rect, NSLayoutAttribute attribute) {
    switch (attribute) {
    case NSLayoutAttribute::leading: return rect.left();
    case NSLayoutAttribute::trailing: return rect.right();
    case NSLayoutAttribute::centerX: return rect.center().x();
    case NSLayoutAttribute::width: return rect.width();
    case NSLayoutAttribute::top: return rect.top();
    case NSLayoutAttribute::bottom: return rect.bottom();
    case NSLayoutAttribute::centerY: return rect.center().y();
    case NSLayoutAttribute::height: return rect.height();
    case NSLayoutAttribute::notAnAttribute: return 0;
    }
    return 0;
}

// Flips a rectangle within `width`: in 300, one from 20 to 120 becomes one from 180 to 280. Doing
// it twice gives back the original.
QRectF mirrored(const QRectF& rect, double width) {
    return QRectF(width - rect.right(), rect.top(), rect.width(), rect.height());
}

struct Span {
    double start;
    double size;
};

/// Solves one axis of `receiver` from its constraints; `current` is its frame as it stands
/// (mirrored for right-to-left on the horizontal axis).
Span solveAxis(QWidget* receiver, const QWidget* space, Axis axis, const QRectF& current, bool mirror,
               const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints) {
    std::optional<double> fixed[4];
    int known = 0;
    const double spaceWidth = space ? space->width() : 0;
    for (const auto& constraint : constraints) {
        // Two different slots determine a span. As the list comes sorted by priority, what remains
        // is weaker and is ignored.
        if (known == 2) {
            break;
        }
        if (axisOf(constraint->firstAttribute()) != axis) {
            continue;
        }
        const Slot slot = slotOf(constraint->firstAttribute());
        double value = constraint->constant();
        if (constraint->secondAttribute() != NSLayoutAttribute::notAnAttribute) {
            // A constraint on the receiver itself, such as an aspect ratio, reads the frame being
            // solved rather than the widget's old geometry. That frame is already mirrored, so it
            // is left out of the flip below.
            std::optional<QRectF> other = constraint->secondItem().view == receiver
                                              ? std::optional<QRectF>(current)
                                              : rectOf(constraint->secondItem(), receiver, space);
            if (!other) {
                continue; // its other view is gone
            }
            if (mirror && constraint->secondItem().view != receiver) {
                *other = mirrored(*other, spaceWidth);
            }
            // Half of a width of 200 plus a constant of 10 gives 110.
            value += valueOf(*other, constraint->secondAttribute()) * constraint->multiplier();
        } else if (slot != Slot::size) {
            continue; // an edge needs another item
        }
        if (space == nullptr && slot != Slot::size) {
            continue; // a view without a superview has no place to solve
        }
        auto& target = fixed[int(slot)];
        // A slot keeps its first value, the one of highest priority. A repeated slot does not
        // raise `known`, so a later constraint can still fix the second slot.
        if (!target) {
            target = value;
            ++known;
        }
    }
    const double currentStart = axis == Axis::horizontal ? current.left() : current.top();
    // Stands in for the size when only a position is known: the widget's size hint if it has a
    // valid one, else its present size.
    double fallbackSize = axis == Axis::horizontal ? current.width() : current.height();
    const QSize hint = receiver->sizeHint();
    if (hint.isValid()) {
        fallbackSize = axis == Axis::horizontal ? hint.width() : hint.height();
    }
    const auto& start = fixed[int(Slot::start)];
    const auto& end = fixed[int(Slot::end)];
    const auto& center = fixed[int(Slot::center)];
    const auto& size = fixed[int(Slot::size)];
    // Each pair yields start and size. Start 10 and centre 60 give size 100; end 200 and centre
    // 150 give start 100 and size 100. An end before the start gives a negative size, which
    // rounded() turns into 0.
    if (start && end) return {*start, *end - *start};
    if (start && size) return {*start, *size};
    if (start && center) return {*start, 2 * (*center - *start)};
    if (end && size) return {*end - *size, *size};
    if (end && center) return {2 * *center - *end, 2 * (*end - *center)};
    if (center && size) return {*center - *size / 2, *size};
    // With one slot known, a position takes the fallback size, while a size alone keeps the
    // present start.
    if (start) return {*start, fallbackSize};
    if (end) return {*end - fallbackSize, fallbackSize};
    if (center) return {*center - fallbackSize / 2, fallbackSize};
    if (size) return {currentStart, *size};
    // With nothing known the span stays as it is; the size hint is not used here, so an
    // unconstrained axis does not resize.
    return {currentStart, axis == Axis::horizontal ? current.width() : current.height()};
}

// Sorts a copy, leaving the stored list in order of activation. The sort is stable, so between
// equal priorities the one activated first wins.
std::vector<std::shared_ptr<NSLayoutConstraint>> byPriority(const ViewExtras& extras) {
    auto list = extras.constraints;
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a->priority() > b->priority(); });
    return list;
}

// Position and size are rounded separately, so the far edge is the sum of two rounded values.
// Comparing whole pixels also lets the layout passes see when a frame has stopped moving.
QRect rounded(const QRectF& rect) {
    return QRect(int(std::lround(rect.x())), int(std::lround(rect.y())), int(std::lround(std::max(0.0, rect.width()))),
                 int(std::lround(std::max(0.0, rect.height()))));
}

/// The frame the constraints give `receiver` in the coordinates of `space`.
QRect solveFrame(QWidget* receiver, const QWidget* space, const ViewExtras& extras) {
    const auto list = byPriority(extras);
    const bool mirror = space && receiver->layoutDirection() == Qt::RightToLeft;
    const double spaceWidth = space ? space->width() : 0;
    QRectF frame(receiver->geometry());
    // Vertical, horizontal, vertical again: an aspect ratio may tie one size to the other.
    for (const Axis axis : {Axis::vertical, Axis::horizontal, Axis::vertical}) {
        const QRectF current = mirror ? mirrored(frame, spaceWidth) : frame;
        const Span span = solveAxis(receiver, space, axis, current, mirror, list);
        if (axis == Axis::vertical) {
            // setTop() keeps the bottom edge and so changes the height; the height must be set
            // after it.
            frame.setTop(span.start);
            frame.setHeight(span.size);
        } else {
            // Turns a right-to-left start back into a left edge: start 20 and size 100 in a width
            // of 300 give 180.
            const double left = mirror ? spaceWidth - span.start - span.size : span.start;
            frame = QRectF(left, frame.top(), span.size, frame.height());
        }
    }
    return rounded(frame);
}

// A view that still translates autoresizing keeps its frame, even when it has constraints.
bool isConstrained(const ViewExtras* extras) {
    return extras && !extras->translatesAutoresizing && !extras->constraints.empty();
}

void dropDeadConstraints(ViewExtras& extras) {
    // Constant sizes never had a second view, so they are told apart by their attribute and kept.
    std::erase_if(extras.constraints, [](const auto& constraint) {
        return constraint->secondAttribute() != NSLayoutAttribute::notAnAttribute && !constraint->secondItem().view;
    });
}

} // namespace

void layoutView(QWidget* view) {
    if (!view) {
        return;
    }
    // The view's own frame first, when its constraints place it in its superview.
    ViewExtras* own = ViewExtras::of(view, false);
    if (QWidget* superview = view->parentWidget(); superview && isConstrained(own)) {
        dropDeadConstraints(*own);
        // Solves this view alone against its siblings as they stand; they are not moved here.
        const QRect frame = solveFrame(view, superview, *own);
        if (frame != view->geometry()) {
            applyFrame(view, frame);
        }
    }
    layoutSubviews(view);
}

void layoutSubviews(QWidget* view) {
    if (!view) {
        return;
    }
    ViewExtras* own = ViewExtras::of(view, false);
    if (own) {
        // Cleared before the work, so that a request raised while laying out is not wiped at the
        // end.
        own->needsLayout = false;
        if (!view->parentWidget() && isConstrained(own)) {
            dropDeadConstraints(*own);
            const QRect frame = solveFrame(view, nullptr, *own);
            // Without a superview only the size is taken from the constraints; the position stays
            // where it is.
            if (frame.size() != view->size()) {
                applyFrame(view, QRect(view->pos(), frame.size()));
            }
        }
    }
    // The children are listed up front with guarded pointers, because applying a frame can run
    // code that changes or deletes views. The loops below check each pointer before use.
    std::vector<QPointer<QWidget>> subviews;
    std::vector<QPointer<QWidget>> constrained;
    for (QObject* child : view->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isWindow()) {
            continue;
        }
        subviews.emplace_back(widget);
        if (ViewExtras* extras = ViewExtras::of(widget, false); isConstrained(extras)) {
            dropDeadConstraints(*extras);
            constrained.emplace_back(widget);
        }
    }
    // Siblings may be pinned to each other: repeat until no frame moves (a chain of n views
    // settles in n passes).
    for (std::size_t pass = 0; pass <= constrained.size(); ++pass) {
        bool moved = false;
        for (const auto& widget : constrained) {
            if (!widget) {
                continue;
            }
            const QRect frame = solveFrame(widget, view, *ViewExtras::of(widget, false));
            if (frame != widget->geometry()) {
                applyFrame(widget, frame);
                moved = true;
            }
        }
        if (!moved) {
            break;
        }
    }
    for (const auto& widget : subviews) {
        if (!widget) {
            continue;
        }
        if (ViewExtras* extras = ViewExtras::of(widget, false)) {
            if (extras->checkBounds()) {
                continue; // laid out its own subviews already
            }
        }
        // Goes down only after the frames at this level are settled, since the subviews are solved
        // against this view's size.
        layoutSubviews(widget);
    }
    // Comes last, when the subviews have their new frames.
    if (own && own->passThrough) {
        own->refreshEffects();
    }
}

} // namespace Platform::detail
