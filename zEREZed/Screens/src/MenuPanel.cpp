/*
 * Helpers for building menus: one reports which widget a tap landed on, the other makes a coloured
 * panel with an even shadow around it.
 */
#include <zEREZed/Screens/MenuPanel.h>

#include <Platform/UI/CALayer.h>
#include <Platform/UI/UIGestureRecognizer.h>
#include <Platform/UI/UIView.h>

#include <QPainterPath>
#include <QWidget>

namespace zEREZed {

void addMenuTap(QWidget* root, std::function<void(QWidget* touched)> tapped) {
    auto* tap = new Platform::UITapGestureRecognizer(
        [tapped = std::move(tapped)](Platform::UIGestureRecognizer& gesture) {
            if (gesture.state() != Platform::UIGestureRecognizer::State::ended || !gesture.view()) {
                return;
            }
            // childAt gives null where no child lies under the tap, so the callback then gets the
            // view itself and never a null pointer.
            QWidget* touched = gesture.view()->childAt(gesture.location().toPoint());
            tapped(touched ? touched : gesture.view());
        });
    Platform::addGestureRecognizer(root, tap);
}

QWidget* addMenuPanel(QWidget* root, QRectF frame, QColor background) {
    auto* panel = new QWidget(root);
    Platform::setFrame(panel, frame);
    Platform::setBackgroundColor(panel, background);
    Platform::CALayer& layer = Platform::layer(panel);
    layer.setShadowColor(QColor(Qt::black));
    layer.setShadowOffset(QSizeF(0, 0));
    layer.setShadowOpacity(0.3f);
    layer.setShadowRadius(6);
    QPainterPath shadow;
    // The path is in the panel's own coordinates, hence the origin at 0, 0; it is fixed to the
    // size given here.
    shadow.addRect(QRectF(QPointF(0, 0), frame.size()));
    layer.setShadowPath(shadow);
    return panel;
}

} // namespace zEREZed
