#include "TextLayout.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>

#include <cmath>
#include <limits>

namespace Platform::Views::detail {

namespace {

// Text is laid out and drawn on 72-dpi devices, so that a font's point is one layout unit.
QPaintDevice* layoutDevice() {
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        return image;
    }();
    return &device;
}

TextMeasure attempt(const QString& text, const Font& font, double factor, const EnvironmentValues& env,
                    ProposedSize proposal) {
    TextMeasure result;
    result.fontScale = factor;
    const QFont qfont = font.qfont(factor);
    const QFontMetricsF metrics(qfont, layoutDevice());
    result.lineHeight = metrics.height();
    const bool wraps = proposal.width && std::isfinite(*proposal.width);
    const double width = wraps ? std::max(0.0, *proposal.width) : std::numeric_limits<double>::max() / 4;

    int maxLines = env.lineLimit.value_or(std::numeric_limits<int>::max());
    if (proposal.height && std::isfinite(*proposal.height)) {
        maxLines = std::min(maxLines, std::max(1, static_cast<int>(std::floor(*proposal.height / result.lineHeight + 1e-6))));
    }

    if (text.isEmpty()) {
        result.size = QSizeF(0, result.lineHeight);
        return result;
    }

    QString laid = text;
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laid, qfont, layoutDevice());
    QTextOption option;
    // Lines break between words only: a word longer than the line overflows it, which counts
    // as truncation (the font shrinks first), and is then cut with an ellipsis, never split.
    option.setWrapMode(wraps ? QTextOption::WordWrap : QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    option.setTextDirection(env.layoutDirection == LayoutDirection::rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    struct Raw { int start; int length; double natural; };
    std::vector<Raw> raw;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        raw.push_back({line.textStart(), line.textLength(), line.naturalTextWidth()});
    }
    layout.endLayout();

    const int kept = std::min<int>(maxLines, static_cast<int>(raw.size()));
    result.truncated = kept < static_cast<int>(raw.size());
    for (const Raw& line : raw) {
        if (wraps && line.natural > width + 0.01) {
            result.truncated = true;
        }
    }
    double maxWidth = 0;
    for (int i = 0; i < kept; ++i) {
        QString lineText = laid.mid(raw[i].start, raw[i].length);
        double lineWidth = raw[i].natural;
        const bool last = i == kept - 1;
        if (!(last && result.truncated) && wraps && raw[i].natural > width + 0.01) {
            while (lineText.endsWith(QLatin1Char(' ')) || lineText.endsWith(QChar::LineSeparator)) {
                lineText.chop(1);
            }
            lineText = metrics.elidedText(lineText, Qt::ElideRight, width);
        } else if (last && result.truncated) {
            // The last line shows what is left of the text, cut with an ellipsis.
            QString rest = laid.mid(raw[i].start).replace(QChar::LineSeparator, QLatin1Char(' '));
            const Qt::TextElideMode mode = env.truncationMode == TruncationMode::head ? Qt::ElideLeft
                                         : env.truncationMode == TruncationMode::middle ? Qt::ElideMiddle
                                                                                        : Qt::ElideRight;
            lineText = metrics.elidedText(rest, mode, wraps ? width : lineWidth);
            lineWidth = metrics.horizontalAdvance(lineText);
        }
        while (lineText.endsWith(QLatin1Char(' ')) || lineText.endsWith(QChar::LineSeparator)) {
            lineText.chop(1);
        }
        lineWidth = std::min(metrics.horizontalAdvance(lineText), wraps ? width : metrics.horizontalAdvance(lineText));
        result.lines.push_back({lineText, QPointF(0, i * result.lineHeight + metrics.ascent()), lineWidth});
        maxWidth = std::max(maxWidth, lineWidth);
    }
    result.size = QSizeF(std::ceil(maxWidth * 100) / 100, kept * result.lineHeight);
    const bool rightToLeft = env.layoutDirection == LayoutDirection::rightToLeft;
    for (auto& line : result.lines) {
        const double free = result.size.width() - line.width;
        const TextAlignment alignment = env.multilineTextAlignment;
        if (alignment == TextAlignment::center) {
            line.origin.setX(free / 2);
        } else if ((alignment == TextAlignment::trailing) != rightToLeft) {
            line.origin.setX(free);
        }
    }
    return result;
}

} // namespace

Font resolvedFont(const EnvironmentValues& env) {
    Font font = env.font.value_or(Font::body());
    if (env.fontWeight) {
        font = font.weight(*env.fontWeight);
    }
    return font;
}

TextMeasure measureText(const QString& text, const EnvironmentValues& env, ProposedSize proposal) {
    const Font font = resolvedFont(env);
    TextMeasure full = attempt(text, font, 1.0, env, proposal);
    if (!full.truncated || env.minimumScaleFactor >= 1.0) {
        return full;
    }
    // Shrink the font, no further than the minimum scale factor, until the text fits.
    TextMeasure smallest = attempt(text, font, env.minimumScaleFactor, env, proposal);
    if (smallest.truncated) {
        return smallest;
    }
    double low = env.minimumScaleFactor;
    double high = 1.0;
    TextMeasure best = smallest;
    for (int i = 0; i < 8; ++i) {
        const double mid = (low + high) / 2;
        TextMeasure candidate = attempt(text, font, mid, env, proposal);
        if (candidate.truncated) {
            high = mid;
        } else {
            low = mid;
            best = std::move(candidate);
        }
    }
    return best;
}

} // namespace Platform::Views::detail
