#include <Utilities/PassthroughView.h>

#include <Platform/UI/UIView.h>

#include <QChildEvent>

namespace Utilities {

PassthroughView::PassthroughView(QWidget* parent) : QWidget(parent) {
    refreshTouchArea();
}

void PassthroughView::refreshTouchArea() {
    // The touch area is made of the subviews' frames as they are now: set it again whenever
    // a subview comes, goes, moves or changes size.
    Platform::setPassesTouchesThrough(this, true);
}

void PassthroughView::childEvent(QChildEvent* event) {
    QWidget::childEvent(event);
    // Only subviews count; the view's own helper objects are children too.
    if (!event->child()->isWidgetType() || !(event->added() || event->removed()))
        return;
    if (event->added())
        event->child()->installEventFilter(this);
    refreshTouchArea();
}

bool PassthroughView::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        if (watched->parent() == this)
            refreshTouchArea();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace Utilities
