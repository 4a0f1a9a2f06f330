#include "TextLayout.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Platform::Views::detail {

// How a text is laid out, as the platform's text does it:
// 1. Lines break between words. A text that needs more lines than it may have, or holds a
//    word wider than its line, shrinks as a whole, no further than its minimum scale factor,
//    to the largest size at which it fits.
// 2. When it does not fit even then, it is laid out at the smallest size: a word wider than a
//    line is broken across lines, and the text is truncated once, at the end of its last
//    allowed line.
// Each paragraph (the text between line breaks) runs in its own direction, taken from its
// first strong character (the environment's when it has none). Leading alignment is the
// natural one: each line starts at its paragraph's own start (the right edge for Arabic or
// Hebrew). Trailing is the layout's trailing edge (the right, mirrored right to left), where a
// column set against that edge wants every line, whatever its script.
// Only what the allowed lines can show is laid out: a text far longer than that is cut first,
// so that a hostile text costs what an ordinary one does.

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

constexpr QChar kEllipsis(0x2026);

bool isParagraphBreak(QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator;
}

// The direction of the first strong character: right to left, left to right, or none.
std::optional<bool> strongDirection(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        switch (QChar::direction(c)) {
        case QChar::DirL: return false;
        case QChar::DirR:
        case QChar::DirAL: return true;
        default: break;
        }
    }
    return std::nullopt;
}

struct Paragraph {
    int start = 0;
    int length = 0;
    bool rightToLeft = false;
};

// The paragraphs of `text` within its first `limit` characters ("\r\n" is one break).
std::vector<Paragraph> paragraphsOf(const QString& text, qsizetype limit, bool rightToLeftByDefault) {
    std::vector<Paragraph> paragraphs;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= limit; ++i) {
        if (i < limit && !isParagraphBreak(text[i])) continue;
        const QStringView body = QStringView(text).mid(start, i - start);
        paragraphs.push_back({int(start), int(i - start), strongDirection(body).value_or(rightToLeftByDefault)});
        if (i < limit && text[i] == QLatin1Char('\r') && i + 1 < limit && text[i + 1] == QLatin1Char('\n')) ++i;
        start = i + 1;
    }
    return paragraphs;
}

// What is read of a text: its first `length` characters, cut from a longer one or not.
struct Extent {
    qsizetype length = 0;
    bool cut = false;
};

struct Setting {
    const QString* text;
    Extent extent;
    const std::vector<Paragraph>* paragraphs;
    qsizetype charactersPerLine;
};

// The text from `start` as the last line shows it: paragraph breaks read as spaces, and no
// more of it than the truncation can show (its beginning, its end, or both, by the mode).
// `whole` tells whether that is all of the text from `start`.
QString remainder(const Setting& s, qsizetype start, TruncationMode mode, bool& whole) {
    const QString& text = *s.text;
    const qsizetype budget = 2 * s.charactersPerLine + 8;
    QString rest;
    whole = !s.extent.cut && text.size() - start <= budget;
    if (whole) {
        rest = text.mid(start);
    } else if (mode == TruncationMode::tail) {
        rest = text.mid(start, std::min(budget, s.extent.length - start));
    } else if (mode == TruncationMode::head) {
        rest = text.right(budget);
    } else {
        rest = text.mid(start, budget / 2) + text.right(budget / 2);
    }
    for (QChar& c : rest) {
        if (isParagraphBreak(c) || c == QChar::LineSeparator) c = QLatin1Char(' ');
    }
    return rest;
}

void chopTrailingSpaces(QString& line) {
    while (!line.isEmpty() && (line.back().isSpace() || line.back() == QChar::LineSeparator)) line.chop(1);
}

TextMeasure attempt(const Setting& s, const Font& font, double factor, const EnvironmentValues& env, ProposedSize proposal,
                    bool breakWords) {
    const QString& text = *s.text;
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
    maxLines = std::max(1, maxLines);

    if (text.isEmpty()) {
        result.size = QSizeF(0, result.lineHeight);
        return result;
    }

    QTextOption option;
    option.setWrapMode(!wraps ? QTextOption::NoWrap
                       : breakWords ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                    : QTextOption::WordWrap);
    option.setUseDesignMetrics(true);

    struct Raw { int start; int length; double natural; bool rightToLeft; };
    std::vector<Raw> raw;
    // One line past the limit is enough to know that the text is truncated.
    const std::size_t wanted = std::size_t(maxLines) + 1;
    for (const Paragraph& paragraph : *s.paragraphs) {
        if (raw.size() >= wanted) break;
        if (paragraph.length == 0) {
            raw.push_back({paragraph.start, 0, 0, paragraph.rightToLeft});
            continue;
        }
        QTextLayout layout(text.mid(paragraph.start, paragraph.length), qfont, layoutDevice());
        option.setTextDirection(paragraph.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        layout.setTextOption(option);
        layout.beginLayout();
        while (raw.size() < wanted) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            line.setLineWidth(width);
            raw.push_back({paragraph.start + line.textStart(), line.textLength(), line.naturalTextWidth(), paragraph.rightToLeft});
        }
        layout.endLayout();
    }

    const int kept = std::min<int>(maxLines, static_cast<int>(raw.size()));
    result.truncated = kept < static_cast<int>(raw.size()) || s.extent.cut;
    if (!breakWords && wraps) {
        // A word wider than its line does not fit: the text shrinks, or its words are broken.
        for (int i = 0; i < kept; ++i) {
            if (raw[i].natural > width + 0.01) result.truncated = true;
        }
    }
    double maxWidth = 0;
    for (int i = 0; i < kept; ++i) {
        QString lineText = text.mid(raw[i].start, raw[i].length);
        const bool last = i == kept - 1;
        if (last && result.truncated) {
            // The last line shows what is left of the text, cut with an ellipsis.
            const Qt::TextElideMode mode = env.truncationMode == TruncationMode::head ? Qt::ElideLeft
                                         : env.truncationMode == TruncationMode::middle ? Qt::ElideMiddle
                                                                                        : Qt::ElideRight;
            bool whole = true;
            QString rest = remainder(s, raw[i].start, env.truncationMode, whole);
            const double room = wraps ? width : raw[i].natural;
            lineText = metrics.elidedText(rest, mode, room);
            if (!whole && env.truncationMode == TruncationMode::tail && !lineText.endsWith(kEllipsis)) {
                // All that was read fits, but the text goes on: it still ends with an ellipsis.
                chopTrailingSpaces(rest);
                lineText = metrics.elidedText(rest + kEllipsis, mode, room);
            }
        }
        chopTrailingSpaces(lineText);
        double lineWidth = metrics.horizontalAdvance(lineText);
        if (wraps) lineWidth = std::min(lineWidth, width);
        result.lines.push_back({lineText, QPointF(0, i * result.lineHeight + metrics.ascent()), lineWidth, raw[i].rightToLeft});
        maxWidth = std::max(maxWidth, lineWidth);
    }
    result.size = QSizeF(std::ceil(maxWidth * 100) / 100, kept * result.lineHeight);
    alignLines(result.lines, result.size.width(), env);
    return result;
}

} // namespace

void alignLines(std::vector<LayoutNode::TextLine>& lines, double width, const EnvironmentValues& env) {
    const bool layoutRightToLeft = env.layoutDirection == LayoutDirection::rightToLeft;
    for (auto& line : lines) {
        const double free = width - line.width;
        bool atRight = false;
        switch (env.multilineTextAlignment) {
        case TextAlignment::center: line.origin.setX(free / 2); continue;
        case TextAlignment::leading: atRight = line.rightToLeft; break;
        case TextAlignment::trailing: atRight = !layoutRightToLeft; break;
        }
        line.origin.setX(atRight ? free : 0);
    }
}

Font resolvedFont(const EnvironmentValues& env) {
    Font font = env.font.value_or(Font::body());
    if (env.fontWeight) {
        font = font.weight(*env.fontWeight);
    }
    return font;
}

TextMeasure measureText(const QString& text, const EnvironmentValues& env, ProposedSize proposal) {
    const Font font = resolvedFont(env);
    const double smallest = std::clamp(env.minimumScaleFactor, 0.01, 1.0);

    // What the allowed lines can show at the smallest size: no visible character is narrower
    // than a hair space, a tenth of the font's size. A text longer than that is cut to it
    // (between the halves of a surrogate pair never) before anything is laid out.
    const double smallestSize = std::max(0.5, font.size() * smallest);
    const bool wraps = proposal.width && std::isfinite(*proposal.width);
    const qsizetype charactersPerLine =
        wraps ? qsizetype(std::ceil(std::max(0.0, *proposal.width) / (0.1 * smallestSize))) + 2 : text.size();
    qint64 lines = env.lineLimit.value_or(std::numeric_limits<int>::max());
    if (proposal.height && std::isfinite(*proposal.height)) {
        const double lineHeight = QFontMetricsF(font.qfont(smallest), layoutDevice()).height();
        lines = std::min<qint64>(lines, qint64(std::max(1.0, std::floor(std::max(0.0, *proposal.height) / lineHeight + 1e-6))));
    }
    Extent extent{text.size(), false};
    if (lines < std::numeric_limits<int>::max() && wraps) {
        const qint64 readable = std::max<qint64>(1, lines) * charactersPerLine;
        if (readable < text.size()) {
            extent.length = readable;
            if (text[readable - 1].isHighSurrogate()) --extent.length;
            extent.cut = true;
        }
    }
    const std::vector<Paragraph> paragraphs =
        paragraphsOf(text, extent.length, env.layoutDirection == LayoutDirection::rightToLeft);
    const Setting setting{&text, extent, &paragraphs, charactersPerLine};

    TextMeasure full = attempt(setting, font, 1.0, env, proposal, false);
    if (!full.truncated) {
        return full;
    }
    if (smallest < 1.0) {
        // Shrink the font, no further than the minimum scale factor, until the text fits.
        TextMeasure fitted = attempt(setting, font, smallest, env, proposal, false);
        if (!fitted.truncated) {
            double low = smallest;
            double high = 1.0;
            for (int i = 0; i < 8; ++i) {
                const double mid = (low + high) / 2;
                TextMeasure candidate = attempt(setting, font, mid, env, proposal, false);
                if (candidate.truncated) {
                    high = mid;
                } else {
                    low = mid;
                    fitted = std::move(candidate);
                }
            }
            return fitted;
        }
    }
    // It does not fit even at its smallest: words wider than a line are broken, and the text
    // is truncated at the end of its last line.
    return attempt(setting, font, smallest, env, proposal, true);
}

} // namespace Platform::Views::detail
