/*
 * Covers a window with a widget that can dim it and hold a presented view. The layout chosen at
 * construction decides whether a card is made; placeCard() then computes the geometry and runs
 * again when the view, the anchor, the preferred size or the window's size changes. Clicks outside
 * the card go to onTapOutside if it is set.
 */
#include "PresentationHost.h"

#include <Platform/UI/CALayer.h>
#include <Platform/UI/UIView.h>

#include <QMouseEvent>
#include <QPainter>

namespace Platform::detail {

namespace {
constexpr QSize pageSheetSize(540, 620);
constexpr int margin = 20;
} // namespace

PresentationHost::PresentationHost(QWidget* window, Layout layout, QColor dim)
    : QWidget(window), m_window(window), m_layout(layout), m_dim(dim) {
    setObjectName("UIPresentationHost");
    setGeometry(window->rect());
    window->installEventFilter(this);
    if (layout == Layout::centredCard || layout == Layout::anchoredCard) {
        m_card = new QWidget(this);
        m_card->setObjectName("UIPresentationCard");
        setBackgroundColor(m_card, QColor(Qt::white));
        layer(m_card).setCornerRadius(layout == Layout::centredCard ? 10 : 8);
        layer(m_card).setMasksToBounds(true);
    }
    raise();
    show();
}

PresentationHost::~PresentationHost() {
    if (m_window) {
        m_window->removeEventFilter(this);
    }
}

// With the `free` layout the view is only remembered, not reparented or shown. Otherwise it
// becomes a child of the card, or of the host when there is none.
void PresentationHost::hold(QWidget* view) {
    m_view = view;
    if (m_layout == Layout::free) {
        return;
    }
    view->setParent(m_card ? m_card : this);
    placeCard();
    view->show();
}

void PresentationHost::setAnchor(QRectF anchor) {
    m_anchor = anchor;
    placeCard();
}

void PresentationHost::placeCard() {
    const QRect area = rect();
    if (m_layout == Layout::cover) {
        if (m_view) {
            m_view->setGeometry(area);
        }
        return;
    }
    if (!m_card) {
        return;
    }
    QRect card;
    if (m_layout == Layout::centredCard) {
        // Leaves at least the margin on each side: in a 400 by 800 window the card is 360 by 620.
        const QSize size(std::min(pageSheetSize.width(), area.width() - 2 * margin),
                         std::min(pageSheetSize.height(), area.height() - 2 * margin));
        card = QRect(QPoint(), size);
        card.moveCenter(area.center());
    } else {
        QSize size = !m_preferredSize.isEmpty() ? m_preferredSize : m_view ? m_view->sizeHint() : QSize();
        if (!size.isValid() || size.isEmpty()) {
            size = QSize(320, 240);
        }
        size = size.boundedTo(area.size() - QSize(2 * margin, 2 * margin));
        // Below the anchor, its centre over the anchor's centre, kept inside the window.
        const QPointF anchorPoint = m_anchor.isNull() ? QPointF(area.center().x(), margin) : m_anchor.bottomLeft();
        const double centreX = m_anchor.isNull() ? anchorPoint.x() : m_anchor.center().x();
        int x = int(centreX - size.width() / 2.0);
        int y = int(anchorPoint.y()) + 8;
        // Keeps the card off the window's edges. In an 800 wide window, a 320 wide card under an
        // anchor centred at 720 would start at 560; it is moved back to 460.
        x = std::clamp(x, margin, std::max(margin, area.width() - margin - size.width()));
        y = std::clamp(y, margin, std::max(margin, area.height() - margin - size.height()));
        card = QRect(QPoint(x, y), size);
    }
    setFrame(m_card, card);
    if (m_view) {
        m_view->setGeometry(m_card->rect());
    }
}

bool PresentationHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Resize) {
        setFrame(this, m_window->rect());
        placeCard();
    }
    // The window still has to handle its own resize, so the event is never swallowed.
    return false;
}

void PresentationHost::mousePressEvent(QMouseEvent* event) {
    if (m_card && m_card->geometry().contains(event->position().toPoint())) {
        return;
    }
    if (!onTapOutside) {
        event->ignore(); // what lies under the host gets it
        return;
    }
    // The copy keeps the callable alive while it runs, even if the host and its member are
    // destroyed.
    auto tap = onTapOutside; // may end this host
    tap();
}

void PresentationHost::paintEvent(QPaintEvent*) {
    if (m_dim.alpha() > 0) {
        QPainter(this).fillRect(rect(), m_dim);
    }
}

} // namespace Platform::detail
