/*
 * Draws a page turn as a widget laid over the new page, using a picture of the leaving page. A
 * single number, m_progress, drives it: foldX() and flatEdgeX() derive the geometry from it, and
 * paintEvent() draws from those two. run() changes that number inside an animation block, where
 * setProgress() records the change together with a setter that repaints.
 */
#include "PageCurl.h"

#include <Platform/UI/UIViewAnimation.h>

#include <QLinearGradient>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace Platform::detail {

namespace {
// Only its address matters: it is the key under which the progress is recorded.
const char progressProperty = 0;
constexpr double shadowWidth = 12;
}

PageCurlView::PageCurlView(QWidget* over, QPixmap leaving, bool forward)
    : QWidget(over), m_leaving(std::move(leaving)), m_forward(forward) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(over->rect());
    raise();
    show();
}

void PageCurlView::setProgress(double progress) {
    const double to = std::clamp(progress, 0.0, 1.0);
    QPointer<PageCurlView> guard = this;
    // Recorded before m_progress is overwritten below, as the old value is the start of the
    // animation.
    recordAnimatable(this, &progressProperty, m_progress, to, [guard](double value) {
        if (guard) {
            guard->m_progress = value;
            guard->update();
        }
    });
    m_progress = to;
    update();
}

double PageCurlView::foldX() const {
    return m_forward ? width() * (1 - m_progress) : width() * m_progress;
}

// The flat part ends half the turned width past the fold. Forward, 400 wide at 0.25: fold 300,
// turned 100, edge 250. At 0.8 the fold is 80 and the edge would be -80, so it is clamped to 0.
double PageCurlView::flatEdgeX() const {
    const double turned = m_forward ? width() - foldX() : foldX();
    return std::clamp(m_forward ? foldX() - turned / 2 : foldX() + turned / 2, 0.0, double(width()));
}

void PageCurlView::run(double duration, std::function<void(bool)> completion) {
    QPointer<PageCurlView> guard = this;
    animate(duration, 0, UIViewAnimationOptions::curveEaseInOut, [this] { setProgress(1); },
            [guard, completion = std::move(completion)](bool finished) {
                // The view goes before the completion runs. The guard is null if the parent
                // destroyed it first, and deleting null does nothing.
                delete guard.data();
                if (completion) {
                    completion(finished);
                }
            });
}

void PageCurlView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const double fold = foldX(), flat = flatEdgeX(), h = height();
    // The part of the leaving page still flat.
    const QRectF flatPart = m_forward ? QRectF(0, 0, flat, h) : QRectF(flat, 0, width() - flat, h);
    painter.save();
    painter.setClipRect(flatPart);
    painter.drawPixmap(rect(), m_leaving);
    painter.restore();
    // The back of the turned part, shaded towards the fold.
    const QRectF back = m_forward ? QRectF(flat, 0, fold - flat, h) : QRectF(fold, 0, flat - fold, h);
    if (back.width() > 0) {
        QLinearGradient shade(QPointF(m_forward ? flat : flat, 0), QPointF(fold, 0));
        shade.setColorAt(0, QColor(236, 236, 236));
        shade.setColorAt(1, QColor(200, 200, 200));
        painter.fillRect(back, shade);
    }
    // The shadow the fold casts on the new page.
    if (m_progress > 0 && m_progress < 1) {
        const QRectF shadow = m_forward ? QRectF(fold, 0, shadowWidth, h) : QRectF(fold - shadowWidth, 0, shadowWidth, h);
        QLinearGradient fade(QPointF(fold, 0), QPointF(m_forward ? fold + shadowWidth : fold - shadowWidth, 0));
        fade.setColorAt(0, QColor(0, 0, 0, 80));
        fade.setColorAt(1, QColor(0, 0, 0, 0));
        painter.fillRect(shadow, fade);
    }
}

} // namespace Platform::detail
