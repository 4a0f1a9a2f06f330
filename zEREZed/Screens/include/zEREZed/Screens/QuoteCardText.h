#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>

#include <zEREZed/ReaderFonts.h>

namespace zEREZed {

/// Text of a quote card: runs of plain text each in its own font, in one colour, centred
/// both ways, on one line or on as many as it needs. Text that does not fit is drawn smaller
/// as a whole, down to a minimum scale. Main thread.
class QuoteCardText : public QWidget {
public:
    struct Run {
        QString text;
        QFont font;
    };

    explicit QuoteCardText(QWidget* parent = nullptr);

    const QList<Run>& runs() const { return m_runs; }
    void setRuns(QList<Run> runs);
    void setText(const QString& text, const QFont& font) { setRuns({{text, font}}); }
    /// The runs' texts joined.
    QString text() const;
    QColor textColor() const { return m_color; }
    void setTextColor(const QColor& color);
    /// 1: one line; 0: as many as needed.
    int numberOfLines() const { return m_lines; }
    void setNumberOfLines(int lines);
    double minimumScaleFactor() const { return m_minimumScale; }
    void setMinimumScaleFactor(double scale);

    /// The scale at which the text is drawn in the view's present size: 1 when it fits as it
    /// is, else the largest that fits, never below the minimum.
    double fittedScale() const;
    /// The height of one line of the text at full size.
    double lineHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool fits(int step) const;
    double scaleOf(int step) const;

    QList<Run> m_runs;
    QColor m_color = Qt::white;
    int m_lines = 0;
    double m_minimumScale = 1;
};

} // namespace zEREZed
