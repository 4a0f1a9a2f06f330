#pragma once

#include <Platform/Concurrency/Async.h>
#include <Platform/Error.h>
#include <Platform/Image.h>
#include <Platform/UI/UIGeometry.h>
#include <Platform/UI/UIImageView.h>
#include <Platform/UI/UIView.h>

#include <QColor>
#include <QPainterPath>
#include <QSizeF>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace Fundrel {

/// Layer styling that stays right when a view changes size: a shadow whose path follows the
/// bounds, corner rounding re-applied on each bounds change, a keyed registry of bounds
/// observations, and pictures of a view. Main thread only (`snapshot` hops there itself).
/// Every observation made here holds its view weakly and goes with it.

/// Shadow colour, offset, opacity, radius and no clipping; with a path, the path (and an
/// earlier automatic path stops following the bounds); without one, the bounds rectangle,
/// kept current by an observation of the bounds.
void applyShadow(QWidget* view, const QColor& color, QSizeF offset, float opacity, float radius,
                 std::optional<QPainterPath> path = std::nullopt);
/// Black at opacity 0.15, radius 8, the offset given; the path follows the bounds.
void applyDefaultShadow(QWidget* view, QSizeF offset);
/// The layer has a shadow colour, a shadow path and a shadow radius greater than 0.
bool hasShadowApplied(QWidget* view);
/// Sets the shadow path only when a shadow is applied (an automatic path comes back at the
/// next bounds change).
void updateIfNeeded(QWidget* view, const QPainterPath& path);
/// Stops the automatic path and clears every shadow value.
void undoShadow(QWidget* view);

using BoundsChangeObservations = std::map<QString, std::shared_ptr<Platform::BoundsObservation>>;
/// The view's registry of bounds observations by key (made empty on first read).
BoundsChangeObservations boundsChangeObservations(QWidget* view);
/// Replaces the registry; observations no longer in it stop unless someone else holds them.
void setBoundsChangeObservations(QWidget* view, BoundsChangeObservations observations);
/// Observes the bounds under `uniqueKey`, replacing (and stopping) an earlier one there.
std::shared_ptr<Platform::BoundsObservation> observeBoundsChange(QWidget* view, const QString& uniqueKey,
                                                                 Platform::BoundsObservation::Change change);

/// Rounds the corners with a radius evaluated at each application: all corners through the
/// layer's corner radius with clipping, a subset through a mask of the rounded rectangle.
/// Re-applied on every bounds change (registry key "roundCorners"); the latest call wins.
void roundCorners(QWidget* view, Platform::UIRectCorner corners, std::function<double()> radius);
/// All corners with half the frame's width: a circle for a square view.
void setRounded(QWidget* view);

/// A new image view showing a picture of the view at the size of its bounds.
std::unique_ptr<Platform::UIImageView> snapshotView(QWidget* view);
/// A picture of the view at `size`, drawn on the main actor; a null image when the view is
/// gone by then.
Platform::Async<Platform::Image> snapshot(QWidget* view, QSizeF size);

/// The failures a snapshot may one day report; none of the operations above raises it.
/// Bridged as "Fundrel.SnapshotError" with the case's position as code.
class SnapshotError final : public Platform::Error {
public:
    enum class Case { unableToCreateContext, unableToRenderImage, unexpected };
    explicit SnapshotError(Case value) : m_value(value) {}
    Case value() const { return m_value; }
    QString typeName() const override { return QStringLiteral("SnapshotError"); }
    QString moduleName() const override { return QStringLiteral("Fundrel"); }
    qint64 errorCode() const override { return qint64(m_value); }
    friend bool operator==(const SnapshotError& a, const SnapshotError& b) { return a.m_value == b.m_value; }

private:
    Case m_value;
};

} // namespace Fundrel
