#pragma once

#include <Platform/Image.h>
#include <Platform/Views/View.h>

#include <QPainterPath>
#include <QRectF>

#include <vector>

namespace Lumetta {

/// The triangle of a cover's gloss: from the top-left corner to 99 % of the top edge's end and
/// down to 70 % of the left edge.
QPainterPath GlossTriangle(const QRectF& rect);

/// One comic as a book: the cover with rounded corners, a faint outline and a diagonal gloss,
/// on white page sheets that peek out on its right.
struct ComicCoverView {
    Platform::Image cover;
    double cornerRadius = 8;
    double pageGap = 6;
    int pageCount = 2;

    /// Where the sheet of index i lies: shifted right by `offset` points and `heightScale`
    /// times the cover's height, rearmost first. A count of zero or below has no sheets.
    struct Sheet {
        double offset = 0;
        double heightScale = 1;
    };
    std::vector<Sheet> sheets() const;

    Platform::Views::View body() const;
};

} // namespace Lumetta
