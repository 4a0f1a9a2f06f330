#pragma once

#include <QPixmap>
#include <QWidget>

#include <functional>

namespace Platform::detail {

/// The page-curl turn's stand-in, drawn over the new page: the leaving page folds away
/// along a vertical line that crosses the view (forward: from the right edge to the left;
/// reverse: from the left edge to the right). Between the fold and the part still flat lies
/// the back of the turned part, light grey, half as wide as the part turned (the page is
/// folded over itself); the new page shows beyond the fold with a soft shadow along it.
class PageCurlView : public QWidget {
public:
    PageCurlView(QWidget* over, QPixmap leaving, bool forward);

    double progress() const { return m_progress; }
    void setProgress(double progress);
    /// Where the fold is and where the flat part of the leaving page ends, in view points.
    double foldX() const;
    double flatEdgeX() const;

    /// Turns from 0 to 1 in `duration` seconds as a view animation; the view goes at the end.
    void run(double duration, std::function<void(bool)> completion);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_leaving;
    bool m_forward;
    double m_progress = 0;
};

} // namespace Platform::detail
