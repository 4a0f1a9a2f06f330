#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace Platform::detail {

/// The view a presentation puts over the presenter's window: it covers the window (and
/// follows its size), may dim it, holds the presented view (directly, in a centred card, or
/// in a card by an anchor), and reports clicks outside the card.
class PresentationHost : public QWidget {
public:
    enum class Layout { cover, centredCard, anchoredCard, free };

    PresentationHost(QWidget* window, Layout layout, QColor dim);
    ~PresentationHost() override;

    /// Puts `view` in place for the layout (`free`: the caller places it).
    void hold(QWidget* view);
    /// Where an anchored card points: a rectangle in the window's coordinates.
    void setAnchor(QRectF anchor);
    /// The size of an anchored card (empty: the held view's size hint).
    void setPreferredSize(QSize size) {
        m_preferredSize = size;
        placeCard();
    }
    /// Called for a click on the host outside the card.
    std::function<void()> onTapOutside;
    QWidget* card() const { return m_card; }

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void placeCard();

    QPointer<QWidget> m_window;
    Layout m_layout;
    QColor m_dim;
    QWidget* m_card = nullptr;
    QPointer<QWidget> m_view;
    QRectF m_anchor;
    QSize m_preferredSize;
};

} // namespace Platform::detail
