#pragma once

#include <Lumetta/WidgetOptions.h>

#include <Platform/Image.h>
#include <Platform/Views/View.h>

#include <QSizeF>

#include <functional>

namespace Lumetta {

using Platform::Views::View;

/// How the classic looks place a cover: kept whole at the top-leading corner (with its right
/// and bottom quarters darkening to black), or filling the space.
enum class ContentMode { aspectFit, aspectFill };

/// A resizable cover placed by `mode`.
View WidgetContentModeModifier(const View& content, ContentMode mode);

/// `content` unchanged, or `modifier(content)` while the environment carries any redaction
/// reason.
View RedactingView(const View& content, const std::function<View(const View&)>& modifier);

/// The logo shown over a widget only while it is drawn redacted: a 15 by 15 `TopRightLogo`,
/// exempt from redaction, laid over the whole view.
View withRedactedLogo(const View& content);

/// The fraction the progress bar fills: NaN draws as 0, other values are clamped to 0…1.
/// Only the drawing is clamped; labels show the value as it is.
double drawnFraction(double progress);

/// The thin reading-progress bar: a translucent white track and a white fill of the fraction
/// (at opacity 0.2 while redacted), both with fully rounded ends; takes the space offered.
View SimpleProgressBar(double progress);

/// The "logo" resource fitted into `size` at opacity 0.8, in the top-right corner.
View TopRightLogo(QSizeF size);

/// A line of text that stands out on the widget background: over the blurred cover it takes
/// the contrasting colour of `backgroundImage`; on the solid background the primary colour.
View AdaptiveText(const QString& text, Platform::Views::Font font, Platform::Views::Font::Weight fontWeight, int lineLimit,
                  const Platform::Image& backgroundImage, WidgetBackground background);

/// The two arrangements of the modern comic card.
enum class ComicCardLayoutStyle { vertical, horizontal };

/// The percentage label of a progress ("43%"); a progress whose percentage is not a whole
/// number that fits 64 bits shows "–%".
QString percentLabel(double progress);

} // namespace Lumetta
