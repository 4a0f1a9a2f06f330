#pragma once

#include <KaviroUI/ImageSource.h>

#include <Platform/Views/View.h>

#include <QPainterPath>
#include <QRectF>

namespace KaviroUI {

/// The gloss over a cover: the closed triangle (minX, minY), (0.99 × maxX, minY),
/// (minX, minY + 0.7 × height) of the rectangle it is given.
QPainterPath glossTrianglePath(const QRectF& rect);
Platform::Views::Shape GlossTriangle();

/// One comic cover: the picture with rounded corners, a thin grey border inside its frame
/// and a diagonal gloss, lying on `pageCount` white page sheets that peek out on its right.
/// A URL picture shows a grey placeholder of ratio 0.65 until it has loaded (and for good
/// when it fails). A view value: build it anew when what it shows changes.
struct ComicCoverView {
    ImageSource imageSource;
    double cornerRadius = 0;
    double pageGap = 0;
    /// Never negative: a negative count draws no sheets.
    int pageCount = 0;

    static ComicCoverView cover(Platform::Image cover, double cornerRadius, double pageGap, int pageCount);
    static ComicCoverView url(QUrl url, double cornerRadius, double pageGap, int pageCount);

    Platform::Views::View body() const;
    operator Platform::Views::View() const { return body(); }
};

/// The framework's plain grey.
QColor frameworkGray();

} // namespace KaviroUI
