/*
 * Turns mouse events into control events and delivers them to registered targets. Press, move and
 * release handlers keep the tracking and highlight state, then call sendActions, which invokes the
 * targets whose event mask matches. Targets are held weakly, so registering one does not keep it
 * alive. A release inside the control sends touchUpInside first and then, through tapped,
 * primaryActionTriggered.
 */
#include <Platform/UI/UIControl.h>

#include <QMouseEvent>

#include <algorithm>

namespace Platform {

UIControl::UIControl(QWidget* parent) : QWidget(parent) {}

UIControl::~UIControl() = default;

void UIControl::addTarget(const std::shared_ptr<UIControlTarget>& target, UIControlEvents events) {
    if (!target) {
        return;
    }
    for (Entry& entry : m_entries) {
        // Adding a live target again widens its mask instead of making a second entry, so it is
        // invoked once per send. The expiry test matters because a new object can occupy the
        // address of a destroyed one and must not inherit its events.
        if (entry.identity == target.get() && !entry.target.expired()) {
            entry.events = entry.events | events;
            return;
        }
    }
    std::erase_if(m_entries, [](const Entry& entry) { return entry.target.expired(); });
    m_entries.push_back({target, target.get(), events});
}

void UIControl::removeTarget(const UIControlTarget* target, UIControlEvents events) {
    // A null target clears the given events from every entry. An entry goes away only when no
    // events are left in its mask.
    for (Entry& entry : m_entries) {
        if (target == nullptr || entry.identity == target) {
            entry.events = UIControlEvents(std::uint32_t(entry.events) & ~std::uint32_t(events));
        }
    }
    std::erase_if(m_entries, [](const Entry& entry) { return std::uint32_t(entry.events) == 0; });
}

UIControlEvents UIControl::eventsFor(const UIControlTarget* target) const {
    for (const Entry& entry : m_entries) {
        if (entry.identity == target && !entry.target.expired()) {
            return entry.events;
        }
    }
    return UIControlEvents(0);
}

void UIControl::sendActions(UIControlEvents events) {
    // Targets may add or remove targets, or end this control: work on a copy, keep a guard.
    const std::vector<Entry> entries = m_entries;
    QPointer<UIControl> guard = this;
    for (const Entry& entry : entries) {
        if (!guard) {
            return;
        }
        if (!intersects(entry.events, events)) {
            continue;
        }
        // Locking skips targets that have died and keeps a live one in existence during its call.
        // A target removed by an earlier one in this round is still invoked if it is alive, since
        // the copy is what is walked.
        if (auto target = entry.target.lock()) {
            target->invoke(*this);
        }
    }
}

void UIControl::setSelected(bool selected) {
    m_selected = selected;
    update();
}

void UIControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_tracking = true;
    m_inside = true;
    m_highlighted = true;
    update();
    sendActions(UIControlEvents::touchDown);
}

void UIControl::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
    if (m_tracking) {
        sendActions(UIControlEvents::touchDownRepeat);
    }
}

void UIControl::mouseMoveEvent(QMouseEvent* event) {
    if (!m_tracking) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const bool inside = rect().contains(event->position().toPoint());
    if (inside != m_inside) {
        m_inside = inside;
        m_highlighted = inside;
        update();
        sendActions(inside ? UIControlEvents::touchDragEnter : UIControlEvents::touchDragExit);
    }
    sendActions(inside ? UIControlEvents::touchDragInside : UIControlEvents::touchDragOutside);
}

void UIControl::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_tracking || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Tracking and highlight end before any target runs, so handlers see the control already
    // released.
    m_tracking = false;
    m_highlighted = false;
    update();
    if (rect().contains(event->position().toPoint())) {
        QPointer<UIControl> guard = this;
        sendActions(UIControlEvents::touchUpInside);
        // A touchUpInside target may have destroyed the control, in which case the primary action
        // is not sent.
        if (guard) {
            tapped();
        }
    } else {
        sendActions(UIControlEvents::touchUpOutside);
    }
}

void UIControl::tapped() {
    sendActions(UIControlEvents::primaryActionTriggered);
}

} // namespace Platform
