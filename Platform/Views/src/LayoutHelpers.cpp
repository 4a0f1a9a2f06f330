/*
 * Helpers for the layout pass that position a child inside a rectangle and tell which kinds of
 * view leave layout entirely to their content.
 */
#include "LayoutHelpers.h"

namespace Platform::Views::detail {

// Centre is the starting value on both axes, and the edge alignments replace it. A child 40 wide
// in a rectangle from 0 to 100 sits at 0 for leading, 30 for centre and 60 for trailing; right to
// left swaps the first and last. A larger child gets a position outside the rectangle, such as -20
// for a centred width of 140.
QPointF aligned(Alignment alignment, const QRectF& rect, QSizeF size, const EnvironmentValues& env) {
    if (env.layoutDirection == LayoutDirection::rightToLeft) {
        if (alignment.horizontal == HorizontalAlignment::leading) alignment.horizontal = HorizontalAlignment::trailing;
        else if (alignment.horizontal == HorizontalAlignment::trailing) alignment.horizontal = HorizontalAlignment::leading;
    }
    double x = rect.x() + (rect.width() - size.width()) / 2;
    if (alignment.horizontal == HorizontalAlignment::leading) x = rect.x();
    if (alignment.horizontal == HorizontalAlignment::trailing) x = rect.right() - size.width();
    double y = rect.y() + (rect.height() - size.height()) / 2;
    if (alignment.vertical == VerticalAlignment::top) y = rect.y();
    if (alignment.vertical == VerticalAlignment::bottom) y = rect.bottom() - size.height();
    return {x, y};
}

// Views that pass layout straight to their single content.
bool isTransparent(Kind kind) {
    // LayoutPass tests this before its own switch, so a kind listed here never reaches a case of
    // its own there.
    switch (kind) {
    case Kind::conditional: case Kind::anyView: case Kind::tag: case Kind::widgetURL: case Kind::link:
    case Kind::button: case Kind::layoutPriority: case Kind::hidden: case Kind::clip: case Kind::shadow:
    case Kind::blur: case Kind::opacity: case Kind::saturation: case Kind::scale: case Kind::rotation:
    case Kind::blend: case Kind::compositing: case Kind::offset: case Kind::environment: case Kind::imageOptions:
        return true;
    default:
        return false;
    }
}

} // namespace Platform::Views::detail
