/*
 * Draws a slider whose thumb moves along a row of evenly spaced ticks, and turns mouse input into
 * value changes. Geometry flows one way: layoutTrack works out the track rectangle and the ticks,
 * layoutThumb places the thumb from the value, and redraw moves the two child widgets and
 * schedules a paint. A touch runs the other way: trackTouch puts the thumb at the pointer and
 * derives the value from the nearest tick, then endTouch settles the thumb on that tick. Touches
 * send valueChanged, while setValue does not. The value and its minimum are held as whole numbers.
 */
#include <zEREZed/Screens/HADiscreteSlider.h>

#include <zEREZed/ModuleBundle.h>

#include <Platform/UI/CALayer.h>
#include <Platform/UI/UIImageView.h>
#include <Platform/UI/UIView.h>
#include <Platform/UI/UIViewAnimation.h>

#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <climits>
#include <cmath>

namespace zEREZed {

namespace {

// Truncation toward zero that stays defined for values beyond the integer range.
int truncated(double value) {
    if (!std::isfinite(value)) {
        return 0;
    }
    // The clamp comes before the cast because casting a double outside the int range is undefined
    // behaviour.
    return static_cast<int>(std::clamp(std::trunc(value), double(INT_MIN), double(INT_MAX)));
}

} // namespace

// Looks for the name as given, then with ".png", then with "@2x.png", and returns the first file
// that decodes. Returns a null image when there is no bundle folder, no name or no match, so
// callers test isNull. The file is read again on each call.
QImage bundleImage(const QString& name) {
    const std::optional<QString> folder = moduleBundle().resourcePath();
    if (!folder || name.isEmpty()) {
        return {};
    }
    const QDir dir(*folder);
    for (const QString& file : {name, name + QStringLiteral(".png"), name + QStringLiteral("@2x.png")}) {
        // Names are the program's own; anything that would leave the bundle is no image.
        if (file.contains(QLatin1Char('/'))) {
            return {};
        }
        QImage image(dir.filePath(file));
        if (!image.isNull()) {
            return image;
        }
    }
    return {};
}

// Casting an unlisted number to the enum would slip past the switches below, so values outside 0
// to 4 give nullopt.
std::optional<HADiscreteSlider::ComponentStyle> HADiscreteSlider::componentStyle(int rawValue) {
    if (rawValue < 0 || rawValue > 4) {
        return std::nullopt;
    }
    return static_cast<ComponentStyle>(rawValue);
}

HADiscreteSlider::HADiscreteSlider(QRectF frame, QWidget* parent) : Platform::UIControl(parent) {
    Platform::setFrame(this, frame);
    setUpInitialState();
}

HADiscreteSlider::~HADiscreteSlider() = default;

// Both child widgets must exist before layoutTrack runs, since that call ends in redraw, which
// sets their frames. They are Qt children of the slider and are deleted with it.
void HADiscreteSlider::setUpInitialState() {
    thumbColor = QColor(Qt::lightGray);
    thumbShadowOffset = QSizeF(0, 0);
    m_intMinimumValue = -5;
    m_intValue = 0;
    m_thumbAbscisse = 0;
    m_trackRectangle = QRectF();

    m_colorTrackLayer = new QWidget(this);
    Platform::setBackgroundColor(m_colorTrackLayer, QColor::fromHsvF(211.f / 360.f, 1, 1, 1));
    Platform::layer(m_colorTrackLayer).setCornerRadius(2);
    // The children cover parts of the slider, so they let mouse events through to its own
    // handlers.
    m_colorTrackLayer->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_thumbLayer = new QWidget(this);
    m_thumbLayer->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_colorTrackLayer->show();
    m_thumbLayer->show();
    layoutTrack();
}

void HADiscreteSlider::setTickStyle(ComponentStyle style) {
    m_tickStyle = style;
    layoutTrack();
}
void HADiscreteSlider::setTickSize(QSizeF size) {
    m_tickSize = size;
    layoutTrack();
}
void HADiscreteSlider::setTickCount(int count) {
    m_tickCount = count;
    layoutTrack();
}
void HADiscreteSlider::setThumbStyle(ComponentStyle style) {
    m_thumbStyle = style;
    layoutTrack();
}
void HADiscreteSlider::setThumbSize(QSizeF size) {
    m_thumbSize = size;
    layoutTrack();
}
void HADiscreteSlider::setThumbShadowRadius(double radius) {
    m_thumbShadowRadius = radius;
    layoutTrack();
}

// The current value is left as it is, even if it now lies below the new minimum; drawThumb then
// returns without moving the thumb.
void HADiscreteSlider::setMinimumValue(double value) {
    m_intMinimumValue = truncated(value);
    layoutTrack();
}

// Sets the value from code: no valueChanged is sent. NaN and infinities leave the old value in
// place, and fractions are cut toward zero, so 2.7 is stored as 2 and -2.7 as -2.
void HADiscreteSlider::setValue(double value) {
    if (!std::isfinite(value)) {
        return;
    }
    const double minimum = minimumValue();
    // With an increment of zero the division gives an infinity or NaN, and multiplying by zero
    // then gives NaN, which the next test catches.
    double result = (value - minimum) / incrementValue * incrementValue + minimum;
    if (!std::isfinite(result)) {
        // A zero increment has no grid to put the value on: it is kept as given.
        result = value;
    }
    m_intValue = truncated(result);
    layoutTrack();
}

int HADiscreteSlider::step() const {
    return truncated(incrementValue);
}

// The room the thumb needs, shadow margins included. layoutTrack insets the track by this width,
// and drawThumb takes the margins off again to find the visible thumb, so the two must agree.
QSizeF HADiscreteSlider::thumbSizeIncludingShadow() const {
    switch (m_thumbStyle) {
    case ComponentStyle::ios:
        // drawThumb uses a shadow radius of 4 and an offset of (0, 3) for this style, so the
        // visible thumb is 41 - 2 * 4 = 33 wide and 47 - 2 * (4 + 3) = 33 high.
        return {41, 47};
    case ComponentStyle::rectangular:
    case ComponentStyle::invisible:
        return {33, 33};
    case ComponentStyle::rounded: {
        if (m_thumbShadowRadius == 0) {
            return m_thumbSize;
        }
        // The offset is counted on both sides, not just the side the shadow falls on, which keeps
        // the visible thumb centred in its box.
        const QSizeF offset = thumbShadowOffset.value_or(QSizeF(0, 0));
        return {m_thumbSize.width() + 2 * m_thumbShadowRadius + 2 * offset.width(),
                m_thumbSize.height() + 2 * m_thumbShadowRadius + 2 * offset.height()};
    }
    case ComponentStyle::image:
        if (thumbImage) {
            const QImage image = bundleImage(*thumbImage);
            if (!image.isNull()) {
                return QSizeF(image.size());
            }
        }
        return {33, 33};
    }
    return {33, 33};
}

// Recomputes the track rectangle and tick points, then lays out the thumb, which depends on them.
// Whatever changes a size or the tick count has to come through here.
void HADiscreteSlider::layoutTrack() {
    const double thumbWidth = thumbSizeIncludingShadow().width();
    const double height = trackStyle == ComponentStyle::ios ? 2 : trackThickness;
    double trackWidth = width();
    if (trackStyle == ComponentStyle::image && trackImage) {
        trackWidth = bundleImage(*trackImage).width();
    }
    // Half a thumb is left free at either end, so the thumb stays inside the slider at the
    // outermost ticks. A slider 300 wide with a 41 wide thumb gets a track of 259 starting at
    // 20.5. A slider narrower than its thumb gets a negative width.
    trackWidth -= thumbWidth;
    m_trackRectangle = QRectF((width() - trackWidth) / 2, (this->height() - height) / 2, trackWidth, height);

    m_ticksAbscisses.clear();
    const int gaps = segments();
    // There is one more tick than there are gaps, since both ends of the track carry one.
    for (int i = 0; i <= gaps; ++i) {
        m_ticksAbscisses.emplace_back(m_trackRectangle->x() + double(i) / gaps * trackWidth, this->height() / 2.0);
    }
    layoutThumb();
}

// Places the thumb by the share of the range that the value covers: with minimum -5, value 0,
// increment 1 and 10 segments the ratio is 5 / 10, the middle of the track.
void HADiscreteSlider::layoutThumb() {
    double ratio = (value() - minimumValue()) / (incrementValue * segments());
    // An empty range with the value at the minimum gives 0 / 0. NaN would pass through the clamp,
    // so it is replaced first; an infinite ratio is handled by the clamp.
    if (std::isnan(ratio)) {
        ratio = 0;
    }
    ratio = std::clamp(ratio, 0.0, 1.0);
    m_thumbAbscisse = trackRectangle().x() + ratio * trackRectangle().width();
    redraw(0);
}

// Rounds to the nearest tick. On a track from 20.5 to 279.5 with 10 segments, x = 100 gives 10 *
// 79.5 / 259, about 3.07, so tick 3. Positions beyond the track count as its ends.
int HADiscreteSlider::tickIndexForAbscisse(double abscisse) const {
    const QRectF track = trackRectangle();
    // The track's width can be negative, and std::clamp requires its lower bound not to exceed the
    // upper one.
    const double left = std::min(track.left(), track.right());
    const double right = std::max(track.left(), track.right());
    // A track without width would divide by zero below.
    if (!(right > left) || !std::isfinite(abscisse)) {
        return 0;
    }
    const double x = std::clamp(abscisse, left, right);
    return static_cast<int>(std::lround(segments() * (x - left) / (right - left)));
}

// The value is stored before the action goes out, so a handler that reads it sees the new one. An
// unchanged value sends nothing, which keeps a drag within one tick's reach quiet. Redrawing is
// left to the callers.
void HADiscreteSlider::setIntValueSendingChange(int value) {
    if (!m_intValue || *m_intValue != value) {
        m_intValue = value;
        sendActions(Platform::UIControlEvents::valueChanged);
    }
}

// During a drag the thumb follows the pointer freely while the value jumps from tick to tick: with
// minimum -5 and step 1, tick 3 gives -2.
void HADiscreteSlider::trackTouch(double abscisse, double animationDuration) {
    const QRectF track = trackRectangle();
    m_thumbAbscisse = std::clamp(abscisse, std::min(track.left(), track.right()), std::max(track.left(), track.right()));
    const int tick = tickIndexForAbscisse(*m_thumbAbscisse);
    setIntValueSendingChange(m_intMinimumValue.value_or(0) + tick * step());
    redraw(animationDuration);
}

void HADiscreteSlider::endTouch(double abscisse) {
    setValueForTickIndex(tickIndexForAbscisse(abscisse));
}

// Unlike trackTouch, this ends in layoutThumb, which moves the thumb from where the pointer left
// it to the position of the value.
void HADiscreteSlider::setValueForTickIndex(int index) {
    setIntValueSendingChange(m_intMinimumValue.value_or(0) + index * step());
    layoutThumb();
}

void HADiscreteSlider::redraw(double animationDuration) {
    // The filled part of an ios track runs from its start to the thumb's centre.
    const QRectF track = trackRectangle();
    // The other track styles have no filled part, so the widget shrinks to an empty frame.
    Platform::setFrame(m_colorTrackLayer,
                       trackStyle == ComponentStyle::ios
                           ? QRectF(track.x(), track.y(), std::max(0.0, thumbAbscisse() - track.x()), track.height())
                           : QRectF());
    drawThumb(animationDuration);
    update();
}

void HADiscreteSlider::drawTrack(QPainter& painter) {
    const QRectF track = trackRectangle();
    QPainterPath path;
    // Track and ticks share one path and overlap. The default odd-even rule would leave holes
    // where they cross.
    path.setFillRule(Qt::WindingFill);
    switch (trackStyle) {
    case ComponentStyle::rectangular:
        path.addRect(track);
        break;
    case ComponentStyle::ios:
    case ComponentStyle::rounded:
    case ComponentStyle::invisible:
        path.addRoundedRect(track, track.height() / 2, track.height() / 2);
        break;
    case ComponentStyle::image:
        if (trackImage) {
            const QImage image = bundleImage(*trackImage);
            painter.drawImage(QPointF(width() / 2.0 - image.width() / 2.0, height() / 2.0 - image.height() / 2.0),
                              image);
        }
        break;
    }
    if (m_tickStyle != ComponentStyle::ios) {
        // Loaded once before the loop, as bundleImage reads from disk.
        const QImage tick = m_tickStyle == ComponentStyle::image && tickImage ? bundleImage(*tickImage) : QImage();
        for (const QPointF& point : m_ticksAbscisses) {
            const QRectF box(point.x() - m_tickSize.width() / 2, point.y() - m_tickSize.height() / 2,
                             m_tickSize.width(), m_tickSize.height());
            switch (m_tickStyle) {
            case ComponentStyle::rectangular:
                path.addRect(box);
                break;
            case ComponentStyle::rounded:
                path.addRoundedRect(box, m_tickSize.height() / 2, m_tickSize.height() / 2);
                break;
            case ComponentStyle::image:
                if (!tick.isNull()) {
                    painter.drawImage(QPointF(point.x() - tick.width() / 2.0, point.y() - tick.height() / 2.0), tick);
                }
                break;
            default:
                break;
            }
        }
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, Platform::tintColor(this));
}

// Moves the thumb widget and restyles its layer. The layer outlives a change of style, so settings
// from the former style have to be overwritten here.
void HADiscreteSlider::drawThumb(double animationDuration) {
    if (value() < minimumValue()) {
        return;
    }
    const QSizeF size = thumbSizeIncludingShadow();
    const QRectF box(thumbAbscisse() - size.width() / 2, (height() - size.height()) / 2, size.width(), size.height());
    const bool ios = m_thumbStyle == ComponentStyle::ios;
    const double radius = ios ? 4 : m_thumbShadowRadius;
    const QSizeF offset = ios ? QSizeF(0, 3) : thumbShadowOffset.value_or(QSizeF(0, 0));
    // A radius of zero means no shadow, whatever the offset.
    const bool shadow = radius != 0;
    const QRectF frame = shadow ? box.adjusted(radius + offset.width(), radius + offset.height(),
                                               -(radius + offset.width()), -(radius + offset.height()))
                                : box;
    if (animationDuration > 0) {
        // The frame is captured by value because the local is gone once this method returns.
        Platform::animate(animationDuration, [this, frame] { Platform::setFrame(m_thumbLayer, frame); });
    } else {
        Platform::setFrame(m_thumbLayer, frame);
    }

    Platform::CALayer& layer = Platform::layer(m_thumbLayer);
    switch (m_thumbStyle) {
    case ComponentStyle::ios:
        Platform::setBackgroundColor(m_thumbLayer, QColor(Qt::white));
        layer.setBorderColor(QColor::fromHsvF(0, 0, 0.8f, 1));
        layer.setBorderWidth(0.5);
        // Half the width makes a circle of a square thumb: 16.5 for the 33 wide one.
        layer.setCornerRadius(frame.width() / 2);
        break;
    case ComponentStyle::rectangular:
        Platform::setBackgroundColor(m_thumbLayer, thumbColor);
        layer.setBorderColor(Qt::transparent);
        layer.setBorderWidth(0);
        layer.setCornerRadius(0);
        break;
    case ComponentStyle::rounded:
        Platform::setBackgroundColor(m_thumbLayer, thumbColor);
        layer.setBorderColor(Qt::transparent);
        layer.setBorderWidth(0);
        layer.setCornerRadius(frame.width() / 2);
        break;
    case ComponentStyle::invisible:
        Platform::setBackgroundColor(m_thumbLayer, QColor(Qt::transparent));
        layer.setCornerRadius(0);
        break;
    case ComponentStyle::image:
        Platform::setBackgroundColor(m_thumbLayer, QColor(Qt::transparent));
        layer.setBorderColor(Qt::transparent);
        layer.setBorderWidth(0);
        layer.setCornerRadius(0);
        break;
    }
    if (shadow) {
        layer.setShadowOffset(offset);
        layer.setShadowRadius(radius);
        layer.setShadowColor(QColor(Qt::black));
        layer.setShadowOpacity(0.15f);
    } else {
        layer.setShadowRadius(0);
        layer.setShadowOffset(QSizeF(0, 0));
        layer.setShadowColor(QColor(Qt::transparent));
        layer.setShadowOpacity(0);
    }
}

void HADiscreteSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawTrack(painter);
}

// A press anywhere on the slider brings the thumb there with a short animation.
void HADiscreteSlider::mousePressEvent(QMouseEvent* event) {
    trackTouch(event->position().x(), 0.1);
}

// No animation here, so the thumb keeps up with the pointer. Without mouse tracking Qt delivers
// moves only while a button is held.
void HADiscreteSlider::mouseMoveEvent(QMouseEvent* event) {
    trackTouch(event->position().x(), 0);
}

void HADiscreteSlider::mouseReleaseEvent(QMouseEvent* event) {
    endTouch(event->position().x());
}

} // namespace zEREZed
