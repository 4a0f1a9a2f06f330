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
    } else if (watched == m_view && owner && event->type() == QEvent::Close && !m_host) {
        // Closing the window of a presented screen dismisses it (with what it presents), so
        // the links stay true.
        if (const auto presenter = owner->d->presenting.lock()) {
            event->ignore();
            presenter->dismiss(true);
            return true;
        }
    } else if (watched == m_view && owner && !event->spontaneous()) {
        // Spontaneous show and hide come from the window system (minimise, restore): the
        // screen neither appears nor disappears for them.
        if (event->type() == QEvent::Show) {
            owner->sendAppearance(true, false, false);
        } else if (event->type() == QEvent::Hide) {
            owner->sendAppearance(false, false, false);
        }
    }
    return false;
}

} // namespace Platform::detail
