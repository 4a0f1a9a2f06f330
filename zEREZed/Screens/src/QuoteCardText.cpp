/*
 * Draws a text made of runs in different fonts, centred and shrunk until it fits the widget. On
 * each paint, fittedScale searches for the largest scale that fits, and fits tests a candidate by
 * laying out the whole text with layOut. The final drawing uses the same layOut, so what was
 * measured is what appears. No scale is cached; the setters just ask for a repaint.
 */
#include <zEREZed/Screens/QuoteCardText.h>

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <memory>

namespace zEREZed {

namespace {

// Scales are tried in steps of a hundredth, from the full size down.
constexpr int stepsPerUnit = 100;

// Builds a fresh document with all runs at the given scale. Run fonts need a size in pixels:
// pixelSize() is -1 for a font sized in points, which would end up as 1 pixel.
std::unique_ptr<QTextDocument> layOut(const QList<QuoteCardText::Run>& runs, const QColor& color, double scale,
                                      bool oneLine, double width) {
    auto document = std::make_unique<QTextDocument>();
    document->setDocumentMargin(0);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(oneLine ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    document->setDefaultTextOption(option);
    QTextCursor cursor(document.get());
    for (const QuoteCardText::Run& run : runs) {
        QFont font = run.font;
        // Sizes are rounded to whole pixels, so 24 at a scale of 0.85 becomes 20. The floor of 1
        // is needed because Qt rejects a pixel size of 0.
        font.setPixelSize(std::max(1, int(std::lround(run.font.pixelSize() * scale))));
        QTextCharFormat format;
        format.setFont(font);
        format.setForeground(color);
        cursor.insertText(run.text, format);
    }
    // A single line gets no width and is measured at its natural length; paintEvent then centres
    // it.
    if (!oneLine) {
        document->setTextWidth(std::max(1.0, width));
    }
    return document;
}

} // namespace

QuoteCardText::QuoteCardText(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void QuoteCardText::setRuns(QList<Run> runs) {
    m_runs = std::move(runs);
    update();
}

QString QuoteCardText::text() const {
    QString joined;
    for (const Run& run : m_runs) {
        joined += run.text;
    }
    return joined;
}

void QuoteCardText::setTextColor(const QColor& color) {
    m_color = color;
    update();
}

// Just the value 1 has a meaning of its own: no wrapping. Other values wrap freely and set no
// limit on the lines.
void QuoteCardText::setNumberOfLines(int lines) {
    m_lines = lines;
    update();
}

void QuoteCardText::setMinimumScaleFactor(double scale) {
    // The lower bound keeps the smallest step at 1 or more, so the scale cannot reach zero.
    m_minimumScale = std::clamp(scale, 0.01, 1.0);
    update();
}

double QuoteCardText::scaleOf(int step) const {
    return double(step) / stepsPerUnit;
}

bool QuoteCardText::fits(int step) const {
    const auto document = layOut(m_runs, m_color, scaleOf(step), m_lines == 1, width());
    const QSizeF size = document->documentLayout()->documentSize();
    const double usedWidth = m_lines == 1 ? document->idealWidth() : size.width();
    // Half a point of tolerance keeps rounding in the layout from forcing a smaller scale.
    return size.height() <= height() + 0.5 && usedWidth <= width() + 0.5;
}

double QuoteCardText::fittedScale() const {
    // The small subtraction absorbs floating-point error: 0.07 * 100 comes out slightly above 7
    // and would otherwise be rounded up to 8.
    const int lowest = int(std::ceil(m_minimumScale * stepsPerUnit - 1e-9));
    // Fitting grows with the scale going down; find the largest step that fits.
    if (fits(stepsPerUnit)) {
        return 1;
    }
    int low = lowest, high = stepsPerUnit; // `high` does not fit
    // If even the smallest scale is too big it is used anyway, and paintEvent clips the overflow.
    if (!fits(low)) {
        return scaleOf(low);
    }
    // From here on low fits and high does not, and the loop halves the gap until they are
    // neighbours. Between 50 and 100 it first tries 75, then 62 or 87.
    while (high - low > 1) {
        const int middle = (low + high) / 2;
        (fits(middle) ? low : high) = middle;
    }
    return scaleOf(low);
}

double QuoteCardText::lineHeight() const {
    if (text().isEmpty()) {
        // An empty label keeps the height of a line of its first font.
        return std::ceil(QFontMetricsF(m_runs.isEmpty() ? font() : m_runs.first().font).height());
    }
    // Measured at full scale and without wrapping, so the result does not depend on the widget's
    // present size.
    return std::ceil(layOut(m_runs, m_color, 1, true, 0)->documentLayout()->documentSize().height());
}

void QuoteCardText::paintEvent(QPaintEvent*) {
    const double scale = fittedScale();
    const auto document = layOut(m_runs, m_color, scale, m_lines == 1, width());
    // Wrapped text is already centred within the widget's width by its document, so it takes the
    // full width and is not shifted sideways again.
    const QSizeF size(m_lines == 1 ? document->idealWidth() : width(), document->documentLayout()->documentSize().height());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Text too tall at the smallest scale gets a negative vertical offset and sticks out equally
    // above and below; the clip cuts it at the widget's edges.
    painter.setClipRect(rect());
    // Centred both ways; a line too long even at the smallest scale keeps its start in view.
    painter.translate(std::max(0.0, (width() - size.width()) / 2), (height() - size.height()) / 2);
    document->drawContents(&painter);
}

} // namespace zEREZed
