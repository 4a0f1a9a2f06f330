/*
 * Draws the button with two shape layers, a border and a progress ring, around a title label and
 * an icon view. A new state is stored in m_state, then applyState sets the subviews and the ring
 * and ends in layoutSubviews, which places the subviews and rebuilds both outlines from the
 * current bounds. The spinner is the border itself, drawn in part and rotating, so updateBorder
 * handles it and applyState does not. Size changes enter through layoutSubviews as well, while the
 * tint is read again before each paint.
 */
#include <KaviroUI/DownloadButton.h>

#include "FadingLabel.h"

#include <Platform/UI/CALayer.h>
#include <Platform/UI/CATransaction.h>
#include <Platform/UI/UIGestureRecognizer.h>
#include <Platform/UI/UIView.h>
#include <Platform/UI/UIViewAnimation.h>

#include <QEvent>
#include <QFontMetricsF>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace KaviroUI {

namespace {

constexpr double stateAnimationDuration = 0.2;
constexpr double spinDuration = 0.5;
// Equal to the state animation's length, so the turn begins when the morph is due to end.
constexpr double spinDelay = 0.2;
constexpr double disabledAlpha = 0.6;

QPainterPath roundedRect(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

// The state is stored first, since layoutSubviews already draws the border for it. The label and
// icon are children of this widget, which deletes them; the layers are shared with the widget's
// layer tree.
DownloadButton::DownloadButton(State state, QWidget* parent)
    : QWidget(parent),
      m_state(std::move(state)),
      m_titleLabel(new detail::FadingLabel(this)),
      m_iconImageView(new Platform::UIImageView({}, this)),
      m_border(std::make_shared<AnimatablePathShapeLayer>()),
      m_progressLayer(std::make_shared<AnimatablePathShapeLayer>())
{
    setGeometry(0, 0, 0, 0);
    Platform::setTranslatesAutoresizingMaskIntoConstraints(this, false);
    setup();
    // Subviews start where the first layout puts them, so that the first state has nothing
    // of theirs to move.
    layoutSubviews();
    // The pointer turns null if the button is destroyed before the block runs.
    QPointer<DownloadButton> self(this);
    Platform::animate(stateAnimationDuration, [self] {
        if (self)
            self->applyState();
    });
    // The outline's animation does not depend on the view animation block: updateBorder sets the
    // transaction values that the path layer reads.
    updateBorder();
}

// The layers are detached here, while this is still a complete widget, since the layer tree shares
// their ownership.
DownloadButton::~DownloadButton()
{
    Platform::layer(this).removeSublayer(m_border);
    Platform::layer(this).removeSublayer(m_progressLayer);
}

void DownloadButton::setup()
{
    auto* tap = new Platform::UITapGestureRecognizer([this](Platform::UIGestureRecognizer& recognizer) {
        // The recognizer also reports other states; acting on the ended one gives one call per
        // completed tap.
        if (recognizer.state() == Platform::UIGestureRecognizer::State::ended)
            didTap();
    });
    Platform::addGestureRecognizer(this, tap);

    m_border->setLineWidth(1);
    m_border->setFillColor(std::nullopt);
    // Black is provisional: tintColorDidChange at the end of setup replaces it on both layers.
    m_border->setStrokeColor(QColor(Qt::black));
    m_progressLayer->setLineWidth(3);
    m_progressLayer->setFillColor(std::nullopt);
    m_progressLayer->setStrokeColor(QColor(Qt::black));
    // The ring starts with nothing drawn, so the first progress value grows from the top.
    m_progressLayer->setStrokeEnd(0);
    Platform::layer(this).addSublayer(m_border);
    Platform::layer(this).addSublayer(m_progressLayer);

    // Title and icon are placed by the button's own layout pass (its bounds inset; a centred
    // square as tall as the button plus the icon's constant), not by the layer's solver.
    m_titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_iconImageView->setContentMode(Platform::UIViewContentMode::scaleAspectFit);
    m_iconImageView->setRenderingMode(Platform::UIImageRenderingMode::alwaysTemplate);
    // With the label and the icon both letting mouse events through, a press on either reaches the
    // button's tap recognizer.
    m_iconImageView->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Seen before the layer draws its shapes, so that they take the tint of that moment.
    installEventFilter(this);
    // A hidden widget hears of its new size only when shown; the layer's observation at once.
    m_boundsObservation = Platform::observeBounds(this, [](QWidget& view) {
        auto& button = static_cast<DownloadButton&>(view);
        // A resize may be reported both here and by resizeEvent. Comparing with the last laid-out
        // size lets whichever comes first do the work.
        if (button.m_laidOutSize != button.size())
            button.layoutSubviews();
    });
    recalculateMinimumHeight();
    // m_appliedTint is still empty here, so this first call cannot return early and does apply the
    // tint.
    tintColorDidChange();
}

void DownloadButton::setState(State state)
{
    // Stored before anything else, because both applyState and updateBorder read the state from
    // the member.
    m_state = std::move(state);
    QPointer<DownloadButton> self(this);
    Platform::animate(stateAnimationDuration, [self] {
        if (self)
            self->applyState();
    });
    updateBorder();
}

void DownloadButton::setPreferredSymbolConfiguration(std::optional<Platform::UIImageSymbolConfiguration> configuration)
{
    m_iconImageView->setPreferredSymbolConfiguration(std::move(configuration));
}

void DownloadButton::showIcon(const std::optional<ButtonImage>& image)
{
    // Without an icon the view is hidden and keeps its previous picture and size constant.
    if (!image) {
        m_iconImageView->hide();
        return;
    }
    m_iconImageView->setImage(image->image);
    m_iconImageView->show();
    // Negative because layoutSubviews adds it to the height: a padding of 10 on a button 30 high
    // gives an icon square of 20.
    m_imageHeightConstant = -image->padding;
}

void DownloadButton::applyState()
{
    switch (m_state.kind) {
    case State::Kind::showingTitle:
        m_titleLabel->setFadingText(m_state.title);
        Platform::setAlpha(m_titleLabel, 1);
        m_iconImageView->hide();
        m_progressLayer->setHidden(true);
        break;
    case State::Kind::showingImage:
    // Both kinds need the same subviews; what sets them apart, the rotating partial outline, is
    // done in updateBorder.
    case State::Kind::undeterminedProgress:
        m_titleLabel->setFadingText(QString());
        Platform::setAlpha(m_titleLabel, 0);
        showIcon(m_state.image);
        // The hidden ring keeps its stroke end and rotation; the next progress state sets both
        // anew.
        m_progressLayer->setHidden(true);
        break;
    case State::Kind::showingProgress:
        m_titleLabel->setFadingText(QString());
        Platform::setAlpha(m_titleLabel, 0);
        showIcon(m_state.image);
        m_progressLayer->setHidden(false);
        m_progressLayer->setStrokeEnd(m_state.progress);
        if (m_state.animated)
            m_progressLayer->startRotation(spinDuration, spinDelay);
        else
            m_progressLayer->removeAnimation(m_progressLayer->rotationAnimationKey);
        break;
    }
    // Must follow showIcon, since the icon's frame depends on the constant set there.
    layoutSubviews();
}

void DownloadButton::updateBorder()
{
    // The line lies inside the bounds: a view cannot draw beyond its edges.
    const double half = m_border->lineWidth() / 2;
    // A stroke is centred on its path, so half its width is taken off each side. With a line of 1
    // on a 100 by 30 button the path spans 99 by 29, and the capsule's radius is 14.5.
    const QRectF bounds = Platform::bounds(this).adjusted(half, half, -half, -half);
    const QPainterPath capsule = roundedRect(bounds, bounds.height() / 2);
    QPainterPath path;
    switch (m_state.kind) {
    case State::Kind::showingTitle:
        // The path runs half a line inside the edge, so a corner radius of 8 with a line of 1
        // becomes 7.5 and the outer edge keeps its 8. The lower limit of 0 covers lines wider than
        // twice the radius.
        path = roundedRect(bounds, std::max(0.0, m_cornerRadius - half));
        m_border->setStrokeEnd(1);
        m_border->removeAnimation(m_border->rotationAnimationKey);
        break;
    case State::Kind::showingImage:
        // Without a border the path stays empty, and the layer drops its outline at once instead
        // of morphing.
        if (m_state.showBorder)
            path = capsule;
        m_border->setStrokeEnd(1);
        m_border->removeAnimation(m_border->rotationAnimationKey);
        break;
    case State::Kind::undeterminedProgress:
        path = capsule;
        m_border->setStrokeEnd(0.7);
        m_border->startRotation(spinDuration, spinDelay);
        break;
    case State::Kind::showingProgress:
        break; // no border around the ring
    }
    // These must be set before setPath, which reads the transaction's duration and timing at the
    // moment of the call.
    Platform::CATransaction::setAnimationDuration(stateAnimationDuration);
    Platform::CATransaction::setAnimationTimingFunction(Platform::easeInEaseOut());
    m_border->setPath(path);
}

void DownloadButton::updateProgressPath()
{
    const QRectF bounds = Platform::bounds(this);
    const double w = bounds.width(), h = bounds.height();
    // The line takes at most half the height, so that it fits small buttons. At height 30 it is 3
    // and the radius 13.5, so the outer edge reaches 15, half the height; at height 4 it shrinks
    // to 2 with a radius of 1.
    const double lineWidth = std::min(h * 0.5, m_progressLineWidth);
    const double radius = std::max(0.0, (h - lineWidth) * 0.5);
    // A full circle from the top, clockwise on screen (y points down).
    QPainterPath ring;
    // The ring is sized by the height alone and centred in the width, so a wide button still gets
    // a circle.
    const QRectF box(w * 0.5 - radius, h * 0.5 - radius, 2 * radius, 2 * radius);
    // Qt measures arc angles counter-clockwise from three o'clock, so 90 is the top and a negative
    // sweep runs clockwise. Starting there makes a stroke end of 0.25 stop at three o'clock.
    ring.arcMoveTo(box, 90);
    ring.arcTo(box, 90, -360);
    m_progressLayer->setLineWidth(lineWidth);
    m_progressLayer->setPath(ring);
}

void DownloadButton::layoutSubviews()
{
    // Recorded first, so that resizeEvent and the bounds observer skip this size from now on.
    m_laidOutSize = size();
    const QRectF bounds = Platform::bounds(this);
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const double leading = m_contentInsets.left, trailing = m_contentInsets.right;
    // In right-to-left layouts the trailing inset lies on the left: with leading 12 and trailing 4
    // the title starts at 4 instead of 12. The width is the same either way, and the limits of 0
    // keep a button smaller than its insets from getting a negative frame.
    Platform::setFrame(m_titleLabel, QRectF(bounds.left() + (rightToLeft ? trailing : leading),
                                            bounds.top() + m_contentInsets.top,
                                            std::max(0.0, bounds.width() - leading - trailing),
                                            std::max(0.0, bounds.height() - m_contentInsets.top - m_contentInsets.bottom)));
    // A padding larger than the button's height gives an empty icon frame, not a negative one.
    const double side = std::max(0.0, bounds.height() + m_imageHeightConstant);
    Platform::setFrame(m_iconImageView, QRectF(bounds.center().x() - side / 2, bounds.center().y() - side / 2, side, side));
    updateBorder();
    updateProgressPath();
}

void DownloadButton::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_laidOutSize != size())
        layoutSubviews();
}

void DownloadButton::didTap()
{
    // The handler receives a reference to m_state itself, so after it calls setState its argument
    // shows the new state.
    if (m_isEnabled && m_onTap)
        m_onTap(*this, m_state);
}

void DownloadButton::recalculateMinimumHeight()
{
    // A single letter takes one line whatever the wrapping width, so the result is the font's line
    // height, rounded up to a whole number.
    const QRectF measured = QFontMetricsF(m_titleLabel->font())
                                .boundingRect(QRectF(0, 0, 40, std::numeric_limits<double>::max()),
                                              Qt::TextWordWrap, QStringLiteral("Q"));
    m_minimumTitleHeight = std::ceil(measured.height());
    updateGeometry();
}

QSize DownloadButton::sizeHint() const
{
    const double height = m_minimumTitleHeight + m_contentInsets.top + m_contentInsets.bottom;
    const double titleWidth = m_titleLabel->text().isEmpty() ? 0 : m_titleLabel->sizeHint().width();
    // The button is at least as wide as it is high. With a line height of 17 and the default
    // insets, an empty title gives 25 by 25, and a title 60 wide gives 76 by 25.
    const double width = std::max(height, titleWidth + m_contentInsets.left + m_contentInsets.right);
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

void DownloadButton::setContentInsets(Platform::UIEdgeInsets insets)
{
    m_contentInsets = insets;
    // The insets are part of sizeHint, so a parent layout has to ask for it again.
    updateGeometry();
    layoutSubviews();
}

void DownloadButton::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    // The radius moves no subview, so redrawing the border is enough.
    updateBorder();
}

void DownloadButton::setBorderWidth(double width)
{
    // The width has to be set first, as updateBorder derives the outline's inset from it.
    m_border->setLineWidth(width);
    updateBorder();
}

void DownloadButton::setProgressLineWidth(double width)
{
    // Kept apart from the layer's own line width, which updateProgressPath may make smaller on a
    // low button.
    m_progressLineWidth = width;
    updateProgressPath();
}

QFont DownloadButton::font() const
{
    return m_titleLabel->font();
}

const QLabel& DownloadButton::titleLabel() const
{
    return *m_titleLabel;
}

// Hides QWidget's function of the same name and sets the label's font, leaving the button's own Qt
// font alone.
void DownloadButton::setFont(const QFont& font)
{
    m_titleLabel->setFont(font);
    recalculateMinimumHeight();
}

void DownloadButton::setEnabled(bool enabled)
{
    // QWidget::setEnabled is not virtual and is hidden by this one: Qt's own enabled flag stays as
    // it was, and didTap checks this member.
    m_isEnabled = enabled;
    Platform::setAlpha(this, enabled ? 1.0 : disabledAlpha);
}

void DownloadButton::tintColorDidChange()
{
    const QColor tint = Platform::tintColor(this);
    // This runs before each paint. Leaving early for an unchanged tint keeps the palette and
    // stroke changes below from asking for yet another repaint.
    if (m_appliedTint == tint)
        return;
    m_appliedTint = tint;
    QPalette palette = m_titleLabel->palette();
    palette.setColor(QPalette::WindowText, tint);
    m_titleLabel->setPalette(palette);
    m_border->setStrokeColor(tint);
    m_progressLayer->setStrokeColor(tint);
}

bool DownloadButton::eventFilter(QObject* watched, QEvent* event)
{
    // The layer's tint is inherited without a notice: read it before each drawing.
    if (watched == this && event->type() == QEvent::Paint)
        tintColorDidChange();
    // The paint event is not consumed here, so the drawing that follows uses the colours just set.
    return QWidget::eventFilter(watched, event);
}

} // namespace KaviroUI
