/*
 * Draws a progress bar as a child view whose width is a fraction of this view's width. Progress
 * and direction are stored first and then turned into constraints by one shared step, which also
 * runs again after a resize. The bar grows from the leading edge, or from the trailing edge in
 * right-to-left mode.
 */
#include <Utilities/ProgressView.h>

#include <Platform/UI/CALayer.h>
#include <Platform/UI/UIView.h>

#include <cmath>

namespace Utilities {

using Platform::NSLayoutConstraint;

ProgressView::ProgressView(QWidget* parent) : QWidget(parent) {
    setUpProgressBar();
}

void ProgressView::setUpProgressBar() {
    Platform::layer(this).setMasksToBounds(true);
    m_progressBarView = new QWidget(this);
    Platform::setTranslatesAutoresizingMaskIntoConstraints(m_progressBarView, false);
    const auto bar = Platform::anchors(m_progressBarView), view = Platform::anchors(this);
    m_leadingConstraint = bar.leading().constraint(view.leading());
    m_trailingConstraint = bar.trailing().constraint(view.trailing());
    // Starts at zero width and only holds the place until applyProgress below replaces it.
    m_progressWidthConstraint = bar.width().constraint(view.width(), 0, 0);
    NSLayoutConstraint::activate({bar.top().constraint(view.top()), bar.bottom().constraint(view.bottom()),
                                  m_leadingConstraint, m_trailingConstraint, m_progressWidthConstraint});
    applyProgress(m_progress);
}

void ProgressView::setRTL(bool isRTL) {
    m_isRTL = isRTL;
    applyProgress(m_progress);
}

// Values outside 0 to 1 leave the last valid progress in place; they are not clamped.
void ProgressView::updateProgress(float progress) {
    // NaN fails both comparisons, so it is ignored with the out-of-range values.
    if (!(progress >= 0.0f && progress <= 1.0f))
        return;
    m_progress = progress;
    applyProgress(progress);
}

// Exactly one edge stays pinned, since both edges together with a width would overdetermine the
// bar. The width constraint is replaced, and the old one switched off first so that two widths
// never compete. Progress 0.25 in a view 200 wide gives a bar of 50.
void ProgressView::applyProgress(float progress) {
    if (!m_progressBarView)
        return;
    m_leadingConstraint->setActive(!m_isRTL);
    m_trailingConstraint->setActive(m_isRTL);
    if (m_progressWidthConstraint)
        m_progressWidthConstraint->setActive(false);
    m_progressWidthConstraint =
        Platform::anchors(m_progressBarView).width().constraint(Platform::anchors(this).width(), progress, 0);
    m_progressWidthConstraint->setActive(true);
    Platform::layoutIfNeeded(this);
}

void ProgressView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyProgress(m_progress);
}

std::optional<QColor> ProgressView::progressColor() const {
    return m_progressBarView ? Platform::backgroundColor(m_progressBarView) : std::nullopt;
}

void ProgressView::setProgressColor(std::optional<QColor> color) {
    if (m_progressBarView)
        Platform::setBackgroundColor(m_progressBarView, color);
}

} // namespace Utilities
