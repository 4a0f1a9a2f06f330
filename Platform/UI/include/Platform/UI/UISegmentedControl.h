#pragma once

#include <Platform/UI/UIControl.h>

#include <QStringList>

namespace Platform {

/// A row of segments of which one may be selected. A tap on a segment selects it and sends
/// value changed; setting the index sends nothing.
class UISegmentedControl : public UIControl {
public:
    static constexpr int noSegment = -1;
    explicit UISegmentedControl(QStringList items = {}, QWidget* parent = nullptr);

    int numberOfSegments() const { return int(m_items.size()); }
    QString titleForSegment(int index) const { return m_items.value(index); }
    void insertSegment(QString title, int index);
    void removeAllSegments();
    int selectedSegmentIndex() const { return m_selected; }
    /// Out-of-range indexes select no segment.
    void setSelectedSegmentIndex(int index);
    /// The segment under a point of the view, `noSegment` when none.
    int segmentAt(QPointF point) const;

    QSize sizeHint() const override;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList m_items;
    int m_selected = noSegment;
};

} // namespace Platform
