#include "ViewEvents.h"

#include "UIViewControllerPrivate.h"

namespace Platform::detail {

void ViewEvents::followSizeOf(QWidget* host) {
    if (m_host) {
        m_host->removeEventFilter(this);
    }
    m_host = host;
    if (host) {
        host->installEventFilter(this);
        m_view->setGeometry(host->rect());
    }
}

bool ViewEvents::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_host && event->type() == QEvent::Resize) {
        m_view->setGeometry(m_host->rect());
    } else if (watched == m_view && owner && event->type() == QEvent::Close && !m_host
               && !owner->d->presenting.expired()) {
        // Closing the window of a presented screen dismisses it, so the links stay true.
        event->ignore();
        owner->dismiss(true);
        return true;
    } else if (watched == m_view && owner && !event->spontaneous()) {
        // Spontaneous show and hide come from the window system (minimise, restore): the
        // screen neither appears nor disappears for them.
        if (event->type() == QEvent::Show) {
            owner->viewWillAppear(false);
            owner->viewDidAppear(false);
        } else if (event->type() == QEvent::Hide) {
            owner->viewWillDisappear(false);
            owner->viewDidDisappear(false);
        }
    }
    return false;
}

} // namespace Platform::detail
