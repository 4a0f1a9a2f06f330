#pragma once

#include <Platform/Views/View.h>

#include <QRectF>
#include <QSizeF>

#include <memory>
#include <optional>
#include <vector>

namespace Platform::Views {

class ViewStateStore;

/// How a parent offers space along one axis:
/// - `ideal`: no proposal; the child answers its ideal size;
/// - `offered`: a finite size the child may take, exceed or stay below;
/// - `unbounded`: infinite space; flexible children answer their maximum.
enum class SizingMode { ideal, offered, unbounded };

/// The size a parent proposes to a child: per axis none (ideal), a finite value or infinity.
struct ProposedSize {
    std::optional<double> width;
    std::optional<double> height;

    static ProposedSize unspecified() { return {}; }
    static ProposedSize zero() { return {0.0, 0.0}; }
    static ProposedSize infinite() { return {infinity, infinity}; }
    static ProposedSize of(QSizeF size) { return {size.width(), size.height()}; }

    static SizingMode modeOf(const std::optional<double>& value);
    SizingMode widthMode() const { return modeOf(width); }
    SizingMode heightMode() const { return modeOf(height); }
    /// Unspecified axes replaced by `fallback`'s.
    QSizeF replacingUnspecified(QSizeF fallback) const;
    bool operator==(const ProposedSize&) const = default;
};

/// One placed view of a laid-out tree: what it is, its frame in the root's coordinates
/// (points), and its children. The output of the layout pass; the renderer only reads it.
struct LayoutNode {
    std::shared_ptr<const void> keepAlive;    // views built during layout (geometry readers)
    const detail::ViewNode* view = nullptr;
    std::shared_ptr<const EnvironmentValues> environment;
    QRectF frame;
    QString kind;                             // "text", "hstack", "frame" … for tests and dumps
    QString tag;                              // the name given with View::tag
    std::vector<LayoutNode> children;
    /// Text: the laid-out lines (baseline origins relative to `frame`) and the font size used.
    /// Each line runs in the direction of its paragraph.
    struct TextLine {
        QString text;
        QPointF origin;
        double width = 0;
        bool rightToLeft = false;
    };
    std::vector<TextLine> lines;
    double fontScale = 1.0;
};

/// The laid-out tree of a view in a given size.
struct Layout {
    LayoutNode root;
    /// What `containerBackground` asked to draw behind the whole surface, in order.
    std::vector<LayoutNode> containerBackgrounds;
    /// The frame of the first node tagged `name` (depth first), if any.
    std::optional<QRectF> frameOf(const QString& name) const;
    const LayoutNode* find(const QString& name) const;
    /// The widget URL set on the tree, if any (the outermost wins).
    std::optional<QUrl> widgetURL() const;
    /// Links with their frames, in drawing order.
    std::vector<std::pair<QRectF, QUrl>> links() const;
    /// Activates what a tap at `point` hits: the innermost button (its action runs) or link
    /// (the environment's `openURL` gets its destination), front to back. False when the
    /// point hits neither.
    bool tap(QPointF point) const;
    /// A text dump, one node per line with its frame ("hstack 0,0 100x20"), for test failures.
    QString dump() const;
    /// How many measurements the pass made that were not served from its cache.
    int measureCount = 0;
    /// The laid-out view, kept alive with its layout (nodes point into it).
    std::shared_ptr<const void> retainedView;
};

/// The size `view` chooses for a proposal.
QSizeF sizeThatFits(const View& view, ProposedSize proposal, const EnvironmentValues& environment = {});

/// Lays `view` out in a rectangle of `size` at the origin: the root is proposed `size` and
/// centred in it. Frames are snapped to the pixel grid of `environment.displayScale` last.
/// `state` keeps the state of asynchronous images between passes (none: they stay loading).
Layout layout(const View& view, QSizeF size, const EnvironmentValues& environment = {},
              ViewStateStore* state = nullptr);

} // namespace Platform::Views
