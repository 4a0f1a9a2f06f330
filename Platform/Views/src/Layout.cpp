/*
 * Runs a layout pass over a view and answers questions about the resulting node tree. layout
 * measures the view for the whole surface, centres the size it chose, places the nodes and snaps
 * them for the display scale, while sizeThatFits stops after measuring. The queries on Layout walk
 * the finished tree recursively. Names and dumps take in the container backgrounds, whereas links,
 * the widget URL and taps look at the root alone.
 */
#include "LayoutPass.h"

#include <QTextStream>

#include <cmath>

namespace Platform::Views {

// A missing value asks for the ideal size. The test is for finite values, so NaN counts as
// unbounded along with infinity.
SizingMode ProposedSize::modeOf(const std::optional<double>& value) {
    if (!value) return SizingMode::ideal;
    return std::isfinite(*value) ? SizingMode::offered : SizingMode::unbounded;
}

QSizeF ProposedSize::replacingUnspecified(QSizeF fallback) const {
    return {width ? *width : fallback.width(), height ? *height : fallback.height()};
}

namespace {

// Depth first with the node before its children, so of several nodes with the same tag the
// outermost or earliest is found.
const LayoutNode* findIn(const LayoutNode& node, const QString& name) {
    if (node.tag == name) return &node;
    for (const auto& child : node.children) {
        if (const LayoutNode* found = findIn(child, name)) return found;
    }
    return nullptr;
}

void collectLinks(const LayoutNode& node, std::vector<std::pair<QRectF, QUrl>>& links) {
    if (node.view && node.view->kind == detail::Kind::link && node.view->url) {
        links.emplace_back(node.frame, *node.view->url);
    }
    for (const auto& child : node.children) collectLinks(child, links);
}

// The outermost widget URL view wins, as a node is tested before its children.
const detail::ViewNode* findWidgetURL(const LayoutNode& node) {
    if (node.view && node.view->kind == detail::Kind::widgetURL) return node.view;
    for (const auto& child : node.children) {
        if (const auto* found = findWidgetURL(child)) return found;
    }
    return nullptr;
}

// The innermost button or link under a point, searched front to back.
const LayoutNode* hit(const LayoutNode& node, QPointF point) {
    // The last child is painted on top and so is asked first. Children are searched even when the
    // point lies outside this node's frame, because a child may reach beyond it.
    for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) {
        if (const LayoutNode* found = hit(*it, point)) return found;
    }
    if (node.view && (node.view->kind == detail::Kind::button || node.view->kind == detail::Kind::link)
        && node.frame.contains(point)) {
        return &node;
    }
    return nullptr;
}

void dumpNode(QTextStream& out, const LayoutNode& node, int depth) {
    const QRectF& f = node.frame;
    out << QString(depth * 2, QLatin1Char(' ')) << node.kind;
    if (!node.tag.isEmpty()) out << " #" << node.tag;
    out << ' ' << f.x() << ',' << f.y() << ' ' << f.width() << 'x' << f.height() << '\n';
    for (const auto& child : node.children) dumpNode(out, child, depth + 1);
}

} // namespace

const LayoutNode* Layout::find(const QString& name) const {
    if (const LayoutNode* found = findIn(root, name)) return found;
    for (const auto& background : containerBackgrounds) {
        if (const LayoutNode* found = findIn(background, name)) return found;
    }
    return nullptr;
}

std::optional<QRectF> Layout::frameOf(const QString& name) const {
    const LayoutNode* node = find(name);
    return node ? std::optional<QRectF>(node->frame) : std::nullopt;
}

std::optional<QUrl> Layout::widgetURL() const {
    const auto* node = findWidgetURL(root);
    return node ? node->url : std::nullopt;
}

std::vector<std::pair<QRectF, QUrl>> Layout::links() const {
    std::vector<std::pair<QRectF, QUrl>> links;
    collectLinks(root, links);
    return links;
}

// True means that a button or link was hit, even one without an action, a URL or an openURL
// handler.
bool Layout::tap(QPointF point) const {
    const LayoutNode* target = hit(root, point);
    if (!target) return false;
    if (target->view->kind == detail::Kind::button) {
        if (target->view->action) target->view->action();
        return true;
    }
    if (target->view->url && target->environment && target->environment->openURL) {
        target->environment->openURL(*target->view->url);
    }
    return true;
}

QString Layout::dump() const {
    QString text;
    QTextStream out(&text);
    for (const auto& background : containerBackgrounds) dumpNode(out, background, 0);
    dumpNode(out, root, 0);
    return text;
}

// Measures without a state store, so async images count with the content of their default phase.
QSizeF sizeThatFits(const View& view, ProposedSize proposal, const EnvironmentValues& environment) {
    detail::LayoutPass pass(nullptr, QRectF());
    return pass.measure(view, std::make_shared<EnvironmentValues>(environment), proposal, QStringLiteral("0"));
}

Layout layout(const View& view, QSizeF size, const EnvironmentValues& environment, ViewStateStore* state) {
    const QRectF bounds(QPointF(0, 0), size);
    detail::LayoutPass pass(state, bounds);
    auto env = std::make_shared<EnvironmentValues>(environment);
    // Measuring and placing must start from the same path, because the load state of async images
    // is looked up by it.
    const QString path = QStringLiteral("0");
    const QSizeF chosen = pass.measure(view, env, ProposedSize::of(size), path);
    // Centres the view on the surface. On a width of 100, a view 60 wide starts at 20 and one 140
    // wide at -20, overhanging equally on both sides.
    const QRectF rect(QPointF((size.width() - chosen.width()) / 2, (size.height() - chosen.height()) / 2), chosen);
    Layout result;
    // Layout nodes refer to view nodes by pointer. Keeping the root node here lets the result
    // outlive the view that was passed in.
    result.retainedView = view.nodePointer();
    pass.place(view, env, rect, path, result.root);
    result.containerBackgrounds = pass.takeContainerBackgrounds();
    result.measureCount = pass.measureCount();
    // Snapping comes last, so that measuring and placing work with unrounded lengths.
    for (auto& background : result.containerBackgrounds) detail::snap(background, environment.displayScale);
    detail::snap(result.root, environment.displayScale);
    return result;
}

} // namespace Platform::Views
