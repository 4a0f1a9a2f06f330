#pragma once

#include <Platform/Image.h>
#include <Platform/UI/UIImageView.h>

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QVariantMap>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace zEREZed {

enum class SegmentOrganiseMode { segmentOrganiseHorizontal = 0, segmentOrganiseVertical = 1 };
std::optional<SegmentOrganiseMode> segmentOrganiseMode(int rawValue);

class SMSegment;
class SMSegmentView;

/// Told when a segment's touch ends.
class SMSegmentDelegate {
public:
    virtual ~SMSegmentDelegate() = default;
    virtual void selectSegment(SMSegment* segment) = 0;
};

/// Told the index of each selection. Held weakly.
class SMSegmentViewDelegate {
public:
    virtual ~SMSegmentViewDelegate() = default;
    virtual void segmentViewDidSelectSegmentAt(SMSegmentView& segmentView, int index) = 0;
};

/// One segment: an optional image and a title, coloured by its selection state.
class SMSegment final : public QWidget {
public:
    SMSegment(double verticalMargin, QColor onSelectionColour, QColor offSelectionColour,
              QColor onSelectionTextColour, QColor offSelectionTextColour, QFont titleFont);

    SMSegmentDelegate* delegate = nullptr; // the owning view, which outlives its segments
    int index = 0;
    double verticalMargin = 5;
    QColor onSelectionColour{Qt::darkGray};
    QColor offSelectionColour{Qt::white};
    QColor onSelectionTextColour{Qt::white};
    QColor offSelectionTextColour{Qt::darkGray};
    QFont titleFont;

    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected);
    const std::optional<QString>& title() const { return m_title; }
    void setTitle(std::optional<QString> title);
    const Platform::Image& onSelectionImage() const { return m_onSelectionImage; }
    void setOnSelectionImage(Platform::Image image);
    const Platform::Image& offSelectionImage() const { return m_offSelectionImage; }
    void setOffSelectionImage(Platform::Image image);
    /// The selection colour, paler and brighter: the background while a touch is down.
    QColor highlightColour() const;
    /// Sets the frame and lays out the image and title inside it.
    void setFrame(const QRectF& frame);
    /// The frame as set (the widget's geometry is its rounding).
    const QRectF& frame() const { return m_frame; }
    void setTitleFont(const QFont& font);

    Platform::UIImageView* imageView() const { return m_imageView; }
    QLabel* label() const { return m_label; }
    double labelWidth() const { return m_labelWidth; }
    void layoutContent();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void measureLabel();

    bool m_isSelected = false;
    std::optional<QString> m_title;
    Platform::Image m_onSelectionImage;
    Platform::Image m_offSelectionImage;
    Platform::UIImageView* m_imageView = nullptr;
    QLabel* m_label = nullptr;
    double m_labelWidth = 0;
    QRectF m_frame;
};

/// A row (or column) of equally sized segments with separator lines between them; one of
/// them selected at a time.
class SMSegmentView final : public QWidget, public SMSegmentDelegate {
public:
    static constexpr int notFound = -1;

    explicit SMSegmentView(QRectF frame, QWidget* parent = nullptr);
    /// Keys "VerticalMargin" (a number), "OnSelectionBackgroundColour",
    /// "OffSelectionBackgroundColour", "OnSelectionTextColour", "OffSelectionTextColour"
    /// (colours) and "TitleFont" (a font); a missing key or a value of another type keeps the
    /// default.
    SMSegmentView(QRectF frame, QColor separatorColour, double separatorWidth, const QVariantMap& segmentProperties,
                  QWidget* parent = nullptr);

    void setDelegate(const std::shared_ptr<SMSegmentViewDelegate>& delegate) { m_delegate = delegate; }
    int indexOfSelectedSegment() const { return m_indexOfSelectedSegment; }
    int numberOfSegments() const { return m_numberOfSegments; }
    SegmentOrganiseMode organiseMode = SegmentOrganiseMode::segmentOrganiseHorizontal;
    double segmentVerticalMargin = 5;
    QColor separatorColour{Qt::lightGray};
    double separatorWidth = 1;
    QColor segmentOnSelectionColour{Qt::darkGray};
    QColor segmentOffSelectionColour{Qt::white};
    QColor segmentOnSelectionTextColour{Qt::white};
    QColor segmentOffSelectionTextColour{Qt::darkGray};
    const QFont& segmentTitleFont() const { return m_segmentTitleFont; }
    /// Re-fonts and re-measures every segment.
    void setSegmentTitleFont(const QFont& font);
    const std::vector<SMSegment*>& segments() const { return m_segments; }

    void addSegment(std::optional<QString> title, Platform::Image onSelectionImage, Platform::Image offSelectionImage);
    void selectSegment(SMSegment* segment) override;
    /// Sets the frame and lays the segments out again (their titles are not measured again).
    void setFrame(const QRectF& frame);
    const QRectF& frame() const { return m_frame; }
    /// The x (or y, stacked) of each separator line's centre.
    std::vector<double> separatorPositions() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void layoutSegments();

    std::weak_ptr<SMSegmentViewDelegate> m_delegate;
    int m_indexOfSelectedSegment = notFound;
    int m_numberOfSegments = 0;
    QFont m_segmentTitleFont;
    std::vector<SMSegment*> m_segments;
    QRectF m_frame;
};

} // namespace zEREZed
