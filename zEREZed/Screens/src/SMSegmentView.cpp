/*
 * Shows a bar of segments with images and titles and keeps track of the selected one. A mouse
 * release on an SMSegment goes to its delegate, the SMSegmentView, whose selectSegment clears the
 * old selection, sets the new one and tells the view's own delegate. The view places the segments
 * in a row or a column with gaps of separatorWidth and paints its lines into those gaps. A segment
 * centres its content using a stored label width, so it needs its frame before its title is
 * measured.
 */
#include <zEREZed/Screens/SMSegmentView.h>

#include <Platform/UI/CALayer.h>
#include <Platform/UI/UIView.h>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace zEREZed {

namespace {

QFont systemFont17() {
    QFont font;
    font.setPixelSize(17);
    return font;
}

void setTextColour(QLabel* label, const QColor& colour) {
    // Changing a copy of the label's palette keeps its other colour roles as they were.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

std::optional<SegmentOrganiseMode> segmentOrganiseMode(int rawValue) {
    // The range is checked before the cast, because static_cast would turn any int into a mode
    // without complaint.
    if (rawValue < 0 || rawValue > 1) {
        return std::nullopt;
    }
    return static_cast<SegmentOrganiseMode>(rawValue);
}

// MARK: - Segment

SMSegment::SMSegment(double verticalMargin, QColor onSelectionColour, QColor offSelectionColour,
                     QColor onSelectionTextColour, QColor offSelectionTextColour, QFont titleFont)
    : verticalMargin(verticalMargin),
      onSelectionColour(std::move(onSelectionColour)),
      offSelectionColour(std::move(offSelectionColour)),
      onSelectionTextColour(std::move(onSelectionTextColour)),
      offSelectionTextColour(std::move(offSelectionTextColour)),
      titleFont(std::move(titleFont)) {
    // The member has to be named through this: the parameter of the same name hides it here and
    // has already been moved from by the initialisers. The same goes for titleFont and the text
    // colour below.
    Platform::setBackgroundColor(this, this->offSelectionColour);
    m_imageView = new Platform::UIImageView({}, this);
    m_imageView->setContentMode(Platform::UIViewContentMode::scaleAspectFit);
    // The image view and the label let mouse events through, so a press on either reaches the
    // segment itself.
    m_imageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label = new QLabel(this);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setFont(this->titleFont);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextColour(m_label, this->offSelectionTextColour);
}

// Switches the look only. Clearing the previously selected segment and telling the delegate is the
// work of SMSegmentView::selectSegment.
void SMSegment::setSelected(bool selected) {
    m_isSelected = selected;
    Platform::setBackgroundColor(this, selected ? onSelectionColour : offSelectionColour);
    setTextColour(m_label, selected ? onSelectionTextColour : offSelectionTextColour);
    m_imageView->setImage(selected ? m_onSelectionImage : m_offSelectionImage);
}

// Wraps the title within the current frame and stores the width of the result for layoutContent.
// An empty title stores 0, which layoutContent takes to mean that there is no label to make room
// for.
void SMSegment::measureLabel() {
    if (m_label->text().isEmpty()) {
        m_labelWidth = 0;
        return;
    }
    const QFontMetricsF metrics(m_label->font());
    m_labelWidth = metrics.boundingRect(QRectF(0, 0, m_frame.width(), m_frame.height()), Qt::TextWordWrap,
                                        m_label->text())
                       .width();
}

void SMSegment::setTitle(std::optional<QString> title) {
    m_title = std::move(title);
    m_label->setText(m_title.value_or(QString()));
    measureLabel();
    layoutContent();
}

void SMSegment::setTitleFont(const QFont& font) {
    titleFont = font;
    m_label->setFont(font);
    const QFontMetricsF metrics(font);
    // Measured against a bound one point wider than the segment, as a change of font does.
    m_labelWidth = m_label->text().isEmpty()
                       ? 0
                       : metrics.boundingRect(QRectF(0, 0, m_frame.width() + 1, m_frame.height()),
                                              Qt::TextWordWrap, m_label->text())
                             .width();
    layoutContent();
}

void SMSegment::setOnSelectionImage(Platform::Image image) {
    m_onSelectionImage = std::move(image);
    if (!m_onSelectionImage.isNull()) {
        layoutContent();
    }
    // Just the image for the current state is put on screen; the other one waits in its member
    // until setSelected picks it. Setting a visible image also changes the content mode from the
    // constructor's aspect fit to centred.
    if (m_isSelected) {
        m_imageView->setImage(m_onSelectionImage);
        m_imageView->setContentMode(Platform::UIViewContentMode::center);
    }
}

void SMSegment::setOffSelectionImage(Platform::Image image) {
    m_offSelectionImage = std::move(image);
    if (!m_offSelectionImage.isNull()) {
        layoutContent();
    }
    if (!m_isSelected) {
        m_imageView->setImage(m_offSelectionImage);
        m_imageView->setContentMode(Platform::UIViewContentMode::center);
    }
}

// Gives the colour shown between press and release, a paler and brighter form of the selection
// colour. Without a valid selection colour it is fully transparent.
QColor SMSegment::highlightColour() const {
    if (!onSelectionColour.isValid()) {
        return QColor::fromRgbF(0, 0, 0, 0);
    }
    float hue = 0, saturation = 0, brightness = 0, alpha = 0;
    onSelectionColour.toHsv().getHsvF(&hue, &saturation, &brightness, &alpha);
    // Saturation 0.8 and brightness 0.6 become 0.4 and 0.9, and brightness stops at 1. Greys
    // report a hue of -1, which is raised to 0; at saturation 0 the hue has no effect on the
    // colour.
    return QColor::fromHsvF(std::max(hue, 0.f), saturation * 0.5f, std::min(brightness * 1.5f, 1.f), alpha);
}

void SMSegment::setFrame(const QRectF& frame) {
    m_frame = frame;
    Platform::setFrame(this, frame);
    layoutContent();
}

void SMSegment::layoutContent() {
    const double width = m_frame.width(), height = m_frame.height(), margin = verticalMargin;
    // One image is enough to reserve the space, so the title does not shift when a selection swaps
    // a present image for an absent one.
    const bool hasImage = !m_onSelectionImage.isNull() || !m_offSelectionImage.isNull();
    const double imageWidth = hasImage ? height - 2 * margin : 0;
    const double gap = hasImage ? 5 : 0;
    // Centres image and label as a group: width 200, image 30 and label 60 give (200 - 30 - 60) /
    // 2 - 5 = 50, so the label starts at 50 + 30 + 5 = 85. Without a title the image is centred
    // alone, at 85.
    double x = m_labelWidth != 0 ? (width - imageWidth - m_labelWidth) / 2 - gap : (width - imageWidth) / 2;
    // A title too wide for the segment would push the start below 0; it is held at the left edge
    // and the content runs over on the right.
    x = std::max(x, 0.0);
    Platform::setFrame(m_imageView, QRectF(x, margin, imageWidth, height - 2 * margin));
    Platform::setFrame(m_label, QRectF(x + imageWidth + gap, margin, m_labelWidth, height - 2 * margin));
}

void SMSegment::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    // A selected segment keeps its colour while pressed. On the others the highlight lasts until
    // selectSegment calls setSelected, which paints the selection colour over it.
    if (!m_isSelected) {
        Platform::setBackgroundColor(this, highlightColour());
    }
}

void SMSegment::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    // The release is passed on for a selected segment too, so the view's delegate is told again
    // when the same segment is chosen twice.
    if (delegate) {
        delegate->selectSegment(this);
    }
}

// MARK: - Segment view

SMSegmentView::SMSegmentView(QRectF frame, QWidget* parent)
    : SMSegmentView(frame, QColor(Qt::lightGray), 1, {}, parent) {}

SMSegmentView::SMSegmentView(QRectF frame, QColor separatorColour, double separatorWidth,
                             const QVariantMap& segmentProperties, QWidget* parent)
    : QWidget(parent), separatorColour(std::move(separatorColour)), separatorWidth(separatorWidth),
      m_segmentTitleFont(systemFont17()) {
    auto colour = [&](const char* key, QColor& field) {
        const QVariant value = segmentProperties.value(QLatin1String(key));
        // The type has to be exactly QColor. A missing key yields an invalid variant, which fails
        // the test like a wrong type does, and the field keeps its default.
        if (value.metaType() == QMetaType::fromType<QColor>()) {
            field = value.value<QColor>();
        }
    };
    const QVariant margin = segmentProperties.value(QStringLiteral("VerticalMargin"));
    // Numeric types are accepted, but strings are refused explicitly because QVariant would offer
    // to convert them to float.
    if (margin.isValid() && margin.canConvert<float>() && margin.metaType() != QMetaType::fromType<QString>()) {
        segmentVerticalMargin = margin.value<float>();
    }
    colour("OnSelectionBackgroundColour", segmentOnSelectionColour);
    colour("OffSelectionBackgroundColour", segmentOffSelectionColour);
    colour("OnSelectionTextColour", segmentOnSelectionTextColour);
    colour("OffSelectionTextColour", segmentOffSelectionTextColour);
    const QVariant font = segmentProperties.value(QStringLiteral("TitleFont"));
    if (font.metaType() == QMetaType::fromType<QFont>()) {
        m_segmentTitleFont = font.value<QFont>();
    }
    Platform::setBackgroundColor(this, QColor(Qt::transparent));
    Platform::layer(this).setMasksToBounds(true);
    m_frame = frame;
    Platform::setFrame(this, frame);
}

void SMSegmentView::setSegmentTitleFont(const QFont& font) {
    // Stored as well as passed on, so that segments added later start with the same font.
    m_segmentTitleFont = font;
    for (SMSegment* segment : m_segments) {
        segment->setTitleFont(font);
    }
}

void SMSegmentView::addSegment(std::optional<QString> title, Platform::Image onSelectionImage,
                               Platform::Image offSelectionImage) {
    auto* segment = new SMSegment(segmentVerticalMargin, segmentOnSelectionColour, segmentOffSelectionColour,
                                  segmentOnSelectionTextColour, segmentOffSelectionTextColour, m_segmentTitleFont);
    // Taken before the push, so the index equals the segment's place in m_segments. selectSegment
    // uses it to find the segment again.
    segment->index = static_cast<int>(m_segments.size());
    m_segments.push_back(segment);
    // Laying out comes before setTitle, because the title is measured against the segment's frame.
    // It also narrows the existing segments to make room for the new one.
    layoutSegments();
    segment->delegate = this;
    segment->setTitle(std::move(title));
    segment->setOnSelectionImage(std::move(onSelectionImage));
    segment->setOffSelectionImage(std::move(offSelectionImage));
    segment->setParent(this);
    // Qt keeps a child hidden when it is added to a parent that is already visible, so it has to
    // be shown explicitly.
    segment->show();
    m_numberOfSegments = static_cast<int>(m_segments.size());
}

void SMSegmentView::selectSegment(SMSegment* segment) {
    // The old segment is cleared before the new one is set. With the order reversed, choosing the
    // selected segment again would leave it looking unselected.
    if (m_indexOfSelectedSegment != notFound && m_indexOfSelectedSegment < int(m_segments.size())) {
        m_segments[size_t(m_indexOfSelectedSegment)]->setSelected(false);
    }
    m_indexOfSelectedSegment = segment->index;
    segment->setSelected(true);
    // The delegate is held weakly and may be gone by now. It is called last, so it finds the index
    // and the segments already up to date.
    if (const auto delegate = m_delegate.lock()) {
        delegate->segmentViewDidSelectSegmentAt(*this, m_indexOfSelectedSegment);
    }
}

void SMSegmentView::setFrame(const QRectF& frame) {
    m_frame = frame;
    Platform::setFrame(this, frame);
    layoutSegments();
}

void SMSegmentView::layoutSegments() {
    const size_t count = m_segments.size();
    if (count == 0) {
        return;
    }
    const double width = m_frame.width(), height = m_frame.height(), gap = separatorWidth;
    if (count == 1) {
        m_segments[0]->setFrame(QRectF(0, 0, width, height));
    } else if (organiseMode == SegmentOrganiseMode::segmentOrganiseHorizontal) {
        // The gaps are taken off first and the rest is shared equally: width 302 with three
        // segments and a gap of 1 gives 100 each, at 0, 101 and 202.
        const double each = (width - double(count - 1) * gap) / double(count);
        for (size_t i = 0; i < count; ++i) {
            m_segments[i]->setFrame(QRectF(double(i) * (each + gap), 0, each, height));
        }
    } else {
        const double each = (height - double(count - 1) * gap) / double(count);
        for (size_t i = 0; i < count; ++i) {
            m_segments[i]->setFrame(QRectF(0, double(i) * (each + gap), width, each));
        }
    }
    update();
}

std::vector<double> SMSegmentView::separatorPositions() const {
    std::vector<double> positions;
    if (m_segments.size() < 2) {
        return positions;
    }
    const bool horizontal = organiseMode == SegmentOrganiseMode::segmentOrganiseHorizontal;
    auto extent = [&](size_t i) {
        return horizontal ? m_segments[i]->frame().width() : m_segments[i]->frame().height();
    };
    // Each position is the middle of a gap, so a line as wide as the gap fills it exactly.
    // Segments of 100 with a gap of 1 give 100.5 and then 100.5 + 100 + 1 = 201.5.
    double position = extent(0) + separatorWidth / 2;
    positions.push_back(position);
    // The loop stops before the last segment, which has no line after it.
    for (size_t i = 1; i + 1 < m_segments.size(); ++i) {
        position += extent(i) + separatorWidth;
        positions.push_back(position);
    }
    return positions;
}

void SMSegmentView::paintEvent(QPaintEvent*) {
    const std::vector<double> positions = separatorPositions();
    // A width of 0 is no line (a pen of width 0 would draw a hairline).
    if (positions.empty() || separatorWidth <= 0) {
        return;
    }
    QPainter painter(this);
    QPainterPath path;
    const bool horizontal = organiseMode == SegmentOrganiseMode::segmentOrganiseHorizontal;
    for (double position : positions) {
        if (horizontal) {
            path.moveTo(position, 0);
            path.lineTo(position, m_frame.height());
        } else {
            path.moveTo(0, position);
            path.lineTo(m_frame.width(), position);
        }
    }
    // Flat caps end the lines at the edge of the view instead of extending them by half the pen
    // width.
    painter.strokePath(path, QPen(separatorColour, separatorWidth, Qt::SolidLine, Qt::FlatCap));
}

} // namespace zEREZed
