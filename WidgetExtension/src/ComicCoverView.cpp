/*
 * Draws a cover as the front of a small pile of pages: a rounded, glossy picture with white sheets
 * showing past its right edge. The sheets' offsets and heights are worked out first, from the back
 * one to the front one, and are then stacked behind the finished cover.
 */
#include <Lumetta/ComicCoverView.h>

namespace Lumetta {

namespace Views = Platform::Views;
using Views::View;

// For a 100 by 150 rectangle at the origin the corners are (0, 0), (99, 0) and (0, 105).
QPainterPath GlossTriangle(const QRectF& r) {
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(0.99 * r.right(), r.top());
    path.lineTo(r.left(), r.top() + 0.7 * r.height());
    path.closeSubpath();
    return path;
}

std::vector<ComicCoverView::Sheet> ComicCoverView::sheets() const {
    std::vector<Sheet> result;
    for (int i = 0; i < pageCount; ++i) {
        // The first sheet is the rearmost: it lies furthest out and is the shortest. With two
        // pages and a gap of 4 the offsets are 8 and 4 and the heights 0.9 and 0.95. The third
        // sheet reaches full height. A count of zero or less gives no sheets.
        result.push_back({static_cast<double>(pageCount - i) * pageGap, 0.9 + 0.05 * i});
    }
    return result;
}

View ComicCoverView::body() const {
    const Views::Shape rounded = Views::Shape::roundedRectangle(cornerRadius, Views::RoundedCornerStyle::continuous);
    const QSizeF size = cover.size();
    const double ratio = size.height() > 0 ? size.width() / size.height() : 1.0;
    const Views::ShapeStyle outline = Views::ShapeStyle::color(QColor(0, 0, 0, 26));

    const View gloss = Views::ShapeView(Views::Shape::custom(GlossTriangle),
                                        Views::ShapeStyle::linearGradient(
                                            std::vector<QColor>{QColor(255, 255, 255, 102), QColor(255, 255, 255, 26)},
                                            Views::UnitPoint{1, 0}, Views::UnitPoint::center()))
                           .blendMode(Views::BlendMode::screen)
                           .tag(QStringLiteral("cover.gloss"));
    Views::ViewList pages;
    int index = 0;
    for (const Sheet& sheet : sheets()) {
        // Scaling about the trailing edge's middle shortens a sheet equally at top and bottom and
        // leaves its width alone.
        pages.push_back(Views::ShapeView(rounded, Views::ShapeStyle::color(Qt::white))
                            .shadow(QColor(0, 0, 0, 15), 6)
                            .overlay(Views::StrokedShape(rounded, outline, 1))
                            .offset(sheet.offset, 0)
                            .scaleEffect(1, sheet.heightScale, Views::UnitPoint::trailing())
                            .tag(QStringLiteral("cover.sheet%1").arg(index++)));
    }
    // The order matters. The picture is enlarged by 2% and given its outline and gloss before the
    // clip, so all of them are cut to the rounded shape. The sheets are added after it, since the
    // clip would otherwise cut off the parts that stick out.
    return Views::Image(cover).interpolation(Views::ImageInterpolation::high).resizable().widgetAccentedFullColor()
        .aspectRatio(ratio, Views::ContentMode::fit)
        .scaleEffect(1.02)
        .overlay(Views::StrokedShape(rounded, outline, 1).blendMode(Views::BlendMode::overlay))
        .overlay(gloss)
        .clipShape(rounded)
        .tag(QStringLiteral("cover.image"))
        .background(Views::ZStack(pages));
}

} // namespace Lumetta
