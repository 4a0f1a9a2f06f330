/*
 * Applies shadows and rounded corners to a widget's layer and keeps them matched to its size, and
 * takes snapshots of widgets. Shadow paths and corner shapes depend on the bounds, so observations
 * stored on the widget recompute them after a change. The shadow has a slot for one observation,
 * while other observations share a registry indexed by a string key. Both are found through the
 * widget's associated objects.
 */
#include <Fundrel/ViewStyling.h>

#include <Fundrel/LayerRendering.h>

#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/UI/AssociatedObjects.h>
#include <Platform/UI/CALayer.h>

#include <QPointer>

namespace Fundrel {

using Platform::BoundsObservation;
using Platform::UIRectCorner;

namespace {

// Slot keys: the addresses of these values.
const char shadowObservationKey = 0;
const char boundsObservationsKey = 0;

const QColor& sharedBlack() {
    static const QColor black(Qt::black);
    return black;
}

QPainterPath boundsPath(const QWidget& view) {
    QPainterPath path;
    path.addRect(Platform::bounds(&view));
    return path;
}

// Builds the outline clockwise from the top left. The radius is limited to half the shorter side,
// so 30 on a 100 by 40 rectangle becomes 20; corners not selected get 0 and stay square.
QPainterPath roundedRect(const QRectF& rect, UIRectCorner corners, double radius) {
    const double r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    auto rounded = [corners, r](UIRectCorner corner) { return Platform::contains(corners, corner) ? r : 0.0; };
    const double tl = rounded(UIRectCorner::topLeft), tr = rounded(UIRectCorner::topRight);
    const double bl = rounded(UIRectCorner::bottomLeft), br = rounded(UIRectCorner::bottomRight);
    QPainterPath path;
    path.moveTo(rect.left() + tl, rect.top());
    path.lineTo(rect.right() - tr, rect.top());
    // The arc's box is twice the radius wide. Qt counts angles counter-clockwise from three
    // o'clock, so starting at 90 and sweeping -90 runs from the top edge to the right edge.
    if (tr > 0) path.arcTo(rect.right() - 2 * tr, rect.top(), 2 * tr, 2 * tr, 90, -90);
    path.lineTo(rect.right(), rect.bottom() - br);
    if (br > 0) path.arcTo(rect.right() - 2 * br, rect.bottom() - 2 * br, 2 * br, 2 * br, 0, -90);
    path.lineTo(rect.left() + bl, rect.bottom());
    if (bl > 0) path.arcTo(rect.left(), rect.bottom() - 2 * bl, 2 * bl, 2 * bl, 270, -90);
    path.lineTo(rect.left(), rect.top() + tl);
    if (tl > 0) path.arcTo(rect.left(), rect.top(), 2 * tl, 2 * tl, 180, -90);
    path.closeSubpath();
    return path;
}

// The radius is a function so that it is evaluated anew at each call, after the bounds have
// changed.
void applyRounding(QWidget& view, UIRectCorner corners, const std::function<double()>& radius) {
    Platform::CALayer& layer = Platform::layer(&view);
    if (corners == UIRectCorner::allCorners) {
        layer.setCornerRadius(radius());
        layer.setMasksToBounds(true);
        return;
    }
    // Selected corners need a mask shape. Its path is fixed to the current bounds, which is why it
    // is rebuilt on each bounds change.
    auto mask = std::make_shared<Platform::CAShapeLayer>();
    mask->setPath(roundedRect(Platform::bounds(&view), corners, radius()));
    layer.setMask(std::move(mask));
}

} // namespace

// With a given path the shadow keeps that shape. Without one it follows the widget's bounds
// through an observation stored in the shadow slot.
void applyShadow(QWidget* view, const QColor& color, QSizeF offset, float opacity, float radius,
                 std::optional<QPainterPath> path) {
    Platform::CALayer& layer = Platform::layer(view);
    layer.setShadowColor(color);
    layer.setShadowOffset(offset);
    layer.setShadowOpacity(opacity);
    layer.setShadowRadius(double(radius));
    // A shadow is drawn outside the bounds, so clipping to them would cut it off.
    layer.setMasksToBounds(false);
    if (path) {
        layer.setShadowPath(std::move(path));
        // Drops the observation of an earlier call, which would otherwise replace the given path
        // at the next resize.
        Platform::associatedObjects(view).set<BoundsObservation>(&shadowObservationKey, nullptr);
        return;
    }
    layer.setShadowPath(boundsPath(*view));
    auto observation = Platform::observeBounds(view, [](QWidget& observed) {
        Platform::layer(&observed).setShadowPath(boundsPath(observed));
    });
    Platform::associatedObjects(view).set(&shadowObservationKey, std::move(observation));
}

void applyDefaultShadow(QWidget* view, QSizeF offset) {
    applyShadow(view, sharedBlack(), offset, 0.15f, 8.0f);
}

// Needs a colour, a path and a radius above 0. undoShadow clears all three, so this is false
// afterwards.
bool hasShadowApplied(QWidget* view) {
    const Platform::CALayer& layer = Platform::layer(view);
    return layer.shadowColor().has_value() && layer.shadowPath().has_value() && layer.shadowRadius() > 0;
}

void updateIfNeeded(QWidget* view, const QPainterPath& path) {
    if (hasShadowApplied(view)) {
        Platform::layer(view).setShadowPath(path);
    }
}

void undoShadow(QWidget* view) {
    // Ends the observation first, so that a later bounds change cannot set the shadow path again.
    Platform::associatedObjects(view).set<BoundsObservation>(&shadowObservationKey, nullptr);
    Platform::CALayer& layer = Platform::layer(view);
    layer.setShadowColor(std::nullopt);
    layer.setShadowOffset(QSizeF(0, 0));
    layer.setShadowOpacity(0);
    layer.setShadowRadius(0);
    layer.setMasksToBounds(false);
    layer.setShadowPath(std::nullopt);
}

// Creates an empty registry on first use and returns a copy; changes take effect only through
// setBoundsChangeObservations.
BoundsChangeObservations boundsChangeObservations(QWidget* view) {
    Platform::AssociatedObjects& slots_ = Platform::associatedObjects(view);
    auto stored = slots_.get<BoundsChangeObservations>(&boundsObservationsKey);
    if (!stored) {
        stored = std::make_shared<BoundsChangeObservations>();
        slots_.set(&boundsObservationsKey, stored);
    }
    return *stored;
}

void setBoundsChangeObservations(QWidget* view, BoundsChangeObservations observations) {
    Platform::associatedObjects(view).set(&boundsObservationsKey,
                                          std::make_shared<BoundsChangeObservations>(std::move(observations)));
}

// Copies the registry, puts the observation under its key and stores the registry back. Reusing a
// key replaces the earlier entry, so one key holds one observation per widget.
std::shared_ptr<BoundsObservation> observeBoundsChange(QWidget* view, const QString& uniqueKey,
                                                       BoundsObservation::Change change) {
    auto observation = Platform::observeBounds(view, std::move(change));
    BoundsChangeObservations registry = boundsChangeObservations(view);
    registry[uniqueKey] = observation;
    setBoundsChangeObservations(view, std::move(registry));
    return observation;
}

void roundCorners(QWidget* view, UIRectCorner corners, std::function<double()> radius) {
    applyRounding(*view, corners, radius);
    // The fixed key means that a second call replaces the first call's observation instead of
    // adding a rival one.
    observeBoundsChange(view, QStringLiteral("roundCorners"),
                        [corners, radius](QWidget& observed) { applyRounding(observed, corners, radius); });
}

// Half the current width, read again after each change: 80 wide gives 40, which makes a square
// widget a circle.
void setRounded(QWidget* view) {
    QPointer<QWidget> weak = view;
    roundCorners(view, UIRectCorner::allCorners, [weak] { return weak ? weak->width() * 0.5 : 0.0; });
}

std::unique_ptr<Platform::UIImageView> snapshotView(QWidget* view) {
    return std::make_unique<Platform::UIImageView>(renderImage(*view, Platform::bounds(view).size()));
}

Platform::Async<Platform::Image> snapshot(QWidget* view, QSizeF size) {
    // The widget may be destroyed while the coroutine waits. The QPointer then turns null and the
    // result is an empty image.
    QPointer<QWidget> weak = view;
    co_await Platform::MainActor::shared().enter();
    auto task = Platform::Task<Platform::Image>::run([weak, size]() -> Platform::Image {
        return weak ? renderImage(*weak, size) : Platform::Image();
    });
    co_return co_await task;
}

} // namespace Fundrel
