/*
 * Measures views: given a proposal whose axes may each be a length, infinite or unspecified, it
 * finds the size a view chooses. measure answers from a cache and otherwise calls measureUncached,
 * which picks the rule for the kind and measures the content again through measure with an
 * adjusted proposal. Stacks share out their length in allocate. The cache identifies views and
 * environments by address, so derived environments and built contents are kept in maps and handed
 * out again instead of being made anew. Paths name a view's place in the tree and are the key to
 * an async image's load state.
 */
#include "LayoutPass.h"

#include "LayoutHelpers.h"
#include "TextLayout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Platform::Views::detail {

namespace {

constexpr double kNone = -1; // the cache's stand-in for an unspecified axis
constexpr double kShapeIdeal = 10; // what a flexible shape answers when no size is proposed

// Lets an optional length serve in a map key. Infinity keeps its own value, so unbounded and
// unspecified proposals have separate entries.
double key(const std::optional<double>& v) { return v ? *v : kNone; }

// Unspecified and infinite lengths have nothing to take from and stay as they are. A finite one
// stops at zero: 10 less 16 gives 0.
std::optional<double> shrink(const std::optional<double>& v, double amount) {
    if (!v || !std::isfinite(*v)) {
        return v;
    }
    return std::max(0.0, *v - amount);
}

// The lower bound is applied last and so wins over a smaller upper one: 5 between 20 and 10 gives
// 20.
double clampTo(double value, std::optional<double> lo, std::optional<double> hi) {
    if (hi && value > *hi) value = *hi;
    if (lo && value < *lo) value = *lo;
    return value;
}

// Looks through wrappers that do not change what a stack has to do with a child, so a tagged
// spacer is still treated as a spacer.
const ViewNode& unwrapped(const ViewNode& node) {
    const ViewNode* n = &node;
    while ((n->kind == Kind::conditional || n->kind == Kind::anyView || n->kind == Kind::tag
            || n->kind == Kind::layoutPriority) && !n->children.empty()) {
        n = &n->children.front().node();
    }
    return *n;
}

// The outermost priority counts. The search passes only the wrappers named here, so a priority
// below a padding, for example, is not seen and the result is 0.
double priorityOf(const ViewNode& node) {
    const ViewNode* n = &node;
    while (true) {
        if (n->kind == Kind::layoutPriority) return n->a;
        if ((n->kind == Kind::conditional || n->kind == Kind::anyView || n->kind == Kind::tag) && !n->children.empty()) {
            n = &n->children.front().node();
            continue;
        }
        return 0;
    }
}

std::optional<Platform::Image> resolvedImage(const ViewNode& node, const EnvironmentValues& env) {
    if (node.kind == Kind::image) {
        return node.image.isNull() ? std::nullopt : std::optional<Platform::Image>(node.image);
    }
    if (node.kind == Kind::namedImage && env.imageNamed) {
        return env.imageNamed(node.text);
    }
    return std::nullopt;
}

} // namespace

QString kindName(Kind kind) {
    // Indexed by the value of Kind, so the names must keep the order of the enum, and a new kind
    // needs its name at the matching position.
    static const char* names[] = {
        "empty", "text", "image", "namedImage", "systemImage", "fill", "shape", "spacer", "divider",
        "hstack", "vstack", "zstack", "group", "geometry", "conditional", "environmentReader", "anyView",
        "link", "button", "progress", "gauge", "asyncImage",
        "frame", "flexFrame", "padding", "aspectRatio", "fixedSize", "layoutPriority", "offset",
        "background", "overlay", "containerBackground", "clip", "mask", "shadow", "blur", "opacity", "saturation",
        "scale", "rotation", "blend", "compositing", "hidden", "environment", "imageOptions", "widgetURL", "tag"};
    return QString::fromLatin1(names[static_cast<int>(kind)]);
}

// Kinds that change nothing return the same pointer and so share cache entries with their parent.
// A changed environment is made once for each pair of node and parent environment: a fresh copy on
// every call would have a new address and miss the size cache. Keeping it in the map also stops
// its address from being reused during the pass.
EnvPtr LayoutPass::childEnvironment(const ViewNode& node, const EnvPtr& env) {
    if (node.kind != Kind::environment && node.kind != Kind::imageOptions) {
        return env;
    }
    auto found = m_environments.find({&node, env.get()});
    if (found != m_environments.end()) {
        return found->second;
    }
    auto changed = std::make_shared<EnvironmentValues>(*env);
    if (node.kind == Kind::environment && node.environmentChange) {
        node.environmentChange(*changed);
    } else if (node.kind == Kind::imageOptions) {
        const ImageOptions& o = node.imageOptions;
        // Starts from the options inherited from further out and overwrites only those stated
        // here, so for each option the modifier nearest the image wins.
        QVariantMap options = changed->custom.value(QStringLiteral("__imageOptions")).toMap();
        if (o.resizable) options.insert(QStringLiteral("resizable"), *o.resizable);
        if (o.interpolation) options.insert(QStringLiteral("interpolation"), static_cast<int>(*o.interpolation));
        if (o.templateRendering) options.insert(QStringLiteral("template"), *o.templateRendering);
        if (o.accentedFullColor) options.insert(QStringLiteral("accentedFullColor"), *o.accentedFullColor);
        changed->custom.insert(QStringLiteral("__imageOptions"), options);
    }
    EnvPtr result = changed;
    m_environments.emplace(std::make_tuple(&node, env.get()), result);
    return result;
}

// Tells dividers which way their stack runs: 1 is horizontal and 2 vertical. As in
// childEnvironment, the copy is kept so that its address stays the same across calls.
EnvPtr LayoutPass::stackEnvironment(const EnvPtr& env, bool horizontal) {
    auto key = std::make_tuple(env.get(), horizontal);
    auto found = m_stackEnvironments.find(key);
    if (found != m_stackEnvironments.end()) return found->second;
    auto changed = std::make_shared<EnvironmentValues>(*env);
    changed->custom.insert(QStringLiteral("__stackAxis"), horizontal ? 1 : 2);
    EnvPtr result = changed;
    m_stackEnvironments.emplace(key, result);
    return result;
}

View LayoutPass::builtContent(const ViewNode& node, const EnvPtr& env, ProposedSize proposal, const QString& path) {
    // Of the kinds built here, only a geometry view's content depends on the proposal. The others
    // use 0 for both lengths and so share one entry across all proposals.
    const double w = node.kind == Kind::geometry ? key(proposal.width) : 0;
    const double h = node.kind == Kind::geometry ? key(proposal.height) : 0;
    auto k = std::make_tuple(&node, env.get(), w, h);
    auto found = m_built.find(k);
    // Returning the stored view matters beyond speed: calling the builder again would produce new
    // nodes with new addresses, for which no size is cached.
    if (found != m_built.end()) {
        return found->second;
    }
    View built;
    if (node.kind == Kind::geometry && node.geometry) {
        // An unspecified axis is given to the builder as 10, the same length measureUncached
        // answers for a geometry view.
        built = node.geometry(GeometryProxy{proposal.replacingUnspecified(QSizeF(kShapeIdeal, kShapeIdeal))});
    } else if (node.kind == Kind::environmentReader && node.environmentContent) {
        built = node.environmentContent(*env);
    } else if (node.kind == Kind::asyncImage && node.asyncContent) {
        // The path tells the store which image is meant. Without a store or a URL the content is
        // built for the default phase.
        const AsyncImagePhase phase = m_state && node.url ? m_state->phase(path, *node.url, node.a) : AsyncImagePhase{};
        built = node.asyncContent(phase);
    }
    m_built.emplace(k, built);
    return built;
}

QSizeF LayoutPass::measure(const View& view, const EnvPtr& env, ProposedSize proposal, const QString& path) {
    // Most sizes depend only on node, environment and proposal, so a view used in two places is
    // measured once. For async images and geometry views the path is added, which keeps their
    // places apart.
    const Key k{&view.node(), env.get(), key(proposal.width), key(proposal.height),
                view.node().kind == Kind::asyncImage || view.node().kind == Kind::geometry ? path : QString()};
    auto found = m_cache.find(k);
    if (found != m_cache.end()) {
        return found->second;
    }
    // Counts the cache misses only, so the figure shows the work really done.
    ++m_measureCount;
    const QSizeF size = measureUncached(view, env, proposal, path);
    m_cache.emplace(k, size);
    return size;
}

// A fixed frame offers its stated lengths and passes the proposal on for the others. A flexible
// one fills an unspecified axis with its ideal length and then clamps: 300 under a maximum of 200
// offers 200. An axis with neither a proposal nor an ideal stays unspecified, and its limits do
// not apply here.
ProposedSize LayoutPass::frameProposal(const ViewNode& node, ProposedSize p) const {
    const FrameSpec& f = node.frame;
    if (node.kind == Kind::frame) {
        return {f.idealWidth ? f.idealWidth : p.width, f.idealHeight ? f.idealHeight : p.height};
    }
    ProposedSize child = p;
    if (!child.width) child.width = f.idealWidth;
    if (!child.height) child.height = f.idealHeight;
    if (child.width) child.width = clampTo(*child.width, f.minWidth, f.maxWidth);
    if (child.height) child.height = clampTo(*child.height, f.minHeight, f.maxHeight);
    return child;
}

// A fixed frame keeps its stated length even if the child came out larger. On an axis without one
// it takes the child's length.
QSizeF LayoutPass::frameSize(const ViewNode& node, ProposedSize p, ProposedSize cp, QSizeF child) const {
    const FrameSpec& f = node.frame;
    if (node.kind == Kind::frame) {
        return {f.idealWidth ? *f.idealWidth : child.width(), f.idealHeight ? *f.idealHeight : child.height()};
    }
    // A flexible frame is its child's size pulled into [min, max] toward the proposal.
    auto axis = [](double childLength, std::optional<double> proposed, std::optional<double> lo, std::optional<double> hi) {
        // With a child of 50 and an offer of 80, a minimum of 60 alone gives 60, while a maximum
        // of 200 alone gives 80, as a maximum lets the frame grow to the offer. With a minimum of
        // 60 and a child of 100, the same offer pulls the result down to 80.
        double result = childLength;
        const double offered = proposed ? *proposed : childLength;
        if (lo) result = std::max(*lo, std::min(result, offered));
        if (hi) result = std::min(*hi, std::max(result, offered));
        // Contradictory limits go to the minimum, as in clampTo.
        if (lo && hi && *lo > *hi) result = *lo;
        return result;
    };
    (void)p;
    return {axis(child.width(), cp.width, f.minWidth, f.maxWidth), axis(child.height(), cp.height, f.minHeight, f.maxHeight)};
}

// Turns a proposal into one of the wanted ratio. The ratio is the stated one when the flag is set
// and otherwise that of the content's ideal size.
ProposedSize LayoutPass::aspectProposal(const ViewNode& node, const EnvPtr& env, ProposedSize p, const QString& path) {
    double ratio = node.a;
    if (!node.flag) {
        const QSizeF ideal = measure(node.content(), env, ProposedSize::unspecified(), path + QStringLiteral("/0"));
        // An empty or infinite ideal size has no usable ratio, so the proposal passes through
        // unchanged.
        if (ideal.width() <= 0 || ideal.height() <= 0 || !std::isfinite(ideal.width()) || !std::isfinite(ideal.height())) {
            return p;
        }
        ratio = ideal.width() / ideal.height();
    }
    const bool fill = node.flag2;
    const bool hasW = p.width && std::isfinite(*p.width);
    const bool hasH = p.height && std::isfinite(*p.height);
    if (hasW && hasH) {
        const double w = *p.width;
        const double h = *p.height;
        // With a ratio of 2, a proposal of 300 by 100 is too wide: fit gives 200 by 100 and fill
        // 300 by 150. The lower limit on the height avoids a division by zero.
        const bool wider = w / std::max(h, 1e-9) > ratio;
        // Fit: the largest size of that ratio inside the proposal; fill: the smallest around it.
        if (wider != fill) return {h * ratio, h};
        return {w, w / ratio};
    }
    if (hasW) return {*p.width, *p.width / ratio};
    if (hasH) return {*p.height * ratio, *p.height};
    // The ratio came from the ideal size itself, so asking for that size again already meets it.
    if (!node.flag) return ProposedSize::unspecified();
    // No finite proposal: the child's ideal size brought to the ratio.
    const QSizeF ideal = measure(node.content(), env, ProposedSize::unspecified(), path + QStringLiteral("/0"));
    // The ideal height is kept: an ideal of 60 by 40 at a ratio of 2 becomes 80 by 40.
    return {ideal.height() * ratio, ideal.height()};
}

// Lists what the stack really arranges. Members of a group, nested ones too, become direct
// children with a path through the group: the third member of a group at index 1 ends in /1/2.
// Indices also count the empty views left out, so the paths of later siblings do not depend on
// whether an earlier one is empty.
std::vector<LayoutPass::StackChild> LayoutPass::stackChildren(const ViewNode& node, const QString& path) const {
    std::vector<StackChild> out;
    std::function<void(const ViewList&, const QString&)> add = [&](const ViewList& list, const QString& prefix) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            const QString childPath = prefix + QLatin1Char('/') + QString::number(i);
            const ViewNode& inner = unwrapped(list[i].node());
            if (inner.kind == Kind::group) {
                add(inner.children, childPath);
                continue;
            }
            if (inner.kind == Kind::empty) {
                continue; // empty views take no place and no spacing in a stack
            }
            // The child keeps the outer view with its wrappers, which is what gets measured; the
            // unwrapped node only decides how the stack treats it.
            StackChild child{list[i], childPath};
            child.spacer = inner.kind == Kind::spacer;
            child.divider = inner.kind == Kind::divider;
            child.minLength = inner.a;
            child.priority = priorityOf(list[i].node());
            out.push_back(std::move(child));
        }
    };
    add(node.children, path);
    return out;
}

// Spacers and dividers are sized here because their form depends on the stack's axis. A spacer
// with a minimum of 8 gives 8 for an offer of 0 and 30 for 30, and stays infinite for an infinite
// one, which makes it fully flexible. It takes nothing across the stack and so does not make it
// thicker.
QSizeF LayoutPass::measureChild(const StackChild& child, bool horizontal, const EnvPtr& env, ProposedSize p) {
    if (child.spacer) {
        const std::optional<double>& along = horizontal ? p.width : p.height;
        const double length = along ? std::max(child.minLength, *along) : child.minLength;
        return horizontal ? QSizeF(length, 0) : QSizeF(0, length);
    }
    if (child.divider) {
        const std::optional<double>& across = horizontal ? p.height : p.width;
        const double length = across && std::isfinite(*across) ? *across : 0;
        return horizontal ? QSizeF(1, length) : QSizeF(length, 1);
    }
    return measure(child.view, env, p, child.path);
}

// Shares the stack's length among its children and returns their sizes in child order. gaps[i] is
// the space before child i, so gaps[0] stays 0. Higher priorities choose first, and within one
// priority the least flexible children do.
std::vector<QSizeF> LayoutPass::allocate(const ViewNode& node, const std::vector<StackChild>& children,
                                         const EnvPtr& env, ProposedSize p, double& spacingTotal,
                                         std::vector<double>& gaps) {
    const bool horizontal = node.kind == Kind::hstack;
    const std::size_t n = children.size();
    gaps.assign(n, 0);
    spacingTotal = 0;
    for (std::size_t i = 1; i < n; ++i) {
        // Spacers ask for no spacing next to them unless the stack states one.
        gaps[i] = node.hasSpacing ? node.spacing
                : (children[i - 1].spacer || children[i].spacer) ? 0 : node.spacing;
        spacingTotal += gaps[i];
    }
    auto proposalWith = [&](std::optional<double> along) {
        return horizontal ? ProposedSize{along, p.height} : ProposedSize{p.width, along};
    };
    auto lengthOf = [&](QSizeF s) { return horizontal ? s.width() : s.height(); };
    std::vector<QSizeF> sizes(n);
    const EnvPtr childEnv = stackEnvironment(env, horizontal);
    const std::optional<double>& along = horizontal ? p.width : p.height;
    // Without a length to share out, each child takes its ideal length and priorities play no
    // part.
    if (!along) {
        for (std::size_t i = 0; i < n; ++i) sizes[i] = measureChild(children[i], horizontal, childEnv, proposalWith(std::nullopt));
        return sizes;
    }
    std::vector<double> minimum(n), flexibility(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Two probes, with nothing and with unlimited length, show how far a child can stretch. A
        // fixed child has a flexibility of 0.
        minimum[i] = lengthOf(measureChild(children[i], horizontal, childEnv, proposalWith(0.0)));
        const double maximum = lengthOf(measureChild(children[i], horizontal, childEnv, proposalWith(infinity)));
        flexibility[i] = maximum - minimum[i];
    }
    std::vector<double> priorities;
    for (const auto& c : children) priorities.push_back(c.priority);
    std::sort(priorities.begin(), priorities.end(), std::greater<>());
    priorities.erase(std::unique(priorities.begin(), priorities.end()), priorities.end());

    double remaining = *along - spacingTotal;
    for (double priority : priorities) {
        double reservedForLower = 0;
        std::vector<std::size_t> group;
        for (std::size_t i = 0; i < n; ++i) {
            // Lower priorities are sure of their minimum only. With 100 to share and a lower child
            // needing at least 30, the higher one is offered 70; if it takes 50, the lower one is
            // offered the remaining 50.
            if (children[i].priority < priority) reservedForLower += minimum[i];
            if (children[i].priority == priority) group.push_back(i);
        }
        // Rigid children go first, so that what they leave unused reaches the flexible ones. In a
        // length of 100 without spacing, a fixed child of 20 is offered 33.3 and takes 20, after
        // which two shapes get 40 each. The stable sort keeps equally flexible children in their
        // stack order.
        std::stable_sort(group.begin(), group.end(), [&](std::size_t a, std::size_t b) { return flexibility[a] < flexibility[b]; });
        double groupRemaining = remaining - reservedForLower;
        std::size_t left = group.size();
        for (std::size_t i : group) {
            // Each child is offered an equal part of what is left, never less than zero. Children
            // that need more take it anyway, so a stack can come out longer than its proposal.
            const double share = std::max(0.0, groupRemaining / static_cast<double>(left));
            sizes[i] = measureChild(children[i], horizontal, childEnv, proposalWith(share));
            groupRemaining -= lengthOf(sizes[i]);
            remaining -= lengthOf(sizes[i]);
            --left;
        }
    }
    return sizes;
}

QSizeF LayoutPass::measureUncached(const View& view, const EnvPtr& env, ProposedSize p, const QString& path) {
    const ViewNode& node = view.node();
    const QString child0 = path + QStringLiteral("/0");
    // The environment change applies here, on the way to the content. A modifier without content
    // has no size.
    if (isTransparent(node.kind)) {
        return node.children.empty() ? QSizeF() : measure(node.content(), childEnvironment(node, env), p, child0);
    }
    switch (node.kind) {
    case Kind::empty:
        return {};
    case Kind::text:
        return measureText(node.text, *env, p).size;
    case Kind::image:
    case Kind::namedImage: {
        const auto image = resolvedImage(node, *env);
        const QSizeF natural = image ? image->size() : QSizeF();
        const QVariantMap options = env->custom.value(QStringLiteral("__imageOptions")).toMap();
        // Only a resizable image follows the proposal, with its natural length for an unspecified
        // axis. Any other keeps its natural size and may exceed what was offered.
        if (options.value(QStringLiteral("resizable")).toBool()) {
            return p.replacingUnspecified(natural);
        }
        return natural;
    }
    case Kind::systemImage: {
        const double side = resolvedFont(*env).size() * 1.2;
        return {side, side};
    }
    case Kind::fill:
    case Kind::shape:
    case Kind::geometry:
        return p.replacingUnspecified(QSizeF(kShapeIdeal, kShapeIdeal));
    case Kind::spacer:
        // Stacks size their spacers in measureChild. Elsewhere a spacer takes the finite lengths
        // offered on both axes and its minimum for the rest.
        return {p.width && std::isfinite(*p.width) ? std::max(0.0, *p.width) : node.a,
                p.height && std::isfinite(*p.height) ? std::max(0.0, *p.height) : node.a};
    case Kind::divider:
        // A divider is a line across its stack: vertical in a horizontal stack.
        if (env->custom.value(QStringLiteral("__stackAxis")).toInt() == 1) {
            return {1, p.height && std::isfinite(*p.height) ? *p.height : 0};
        }
        return {p.width && std::isfinite(*p.width) ? *p.width : 0, 1};
    case Kind::progress:
        return {p.width ? *p.width : 100, 4};
    // Square, with the shorter side deciding: 100 by an unspecified height gives 58 by 58.
    case Kind::gauge: {
        const QSizeF s = p.replacingUnspecified(QSizeF(58, 58));
        const double side = std::min(s.width(), s.height());
        return {side, side};
    }
    case Kind::hstack:
    case Kind::vstack: {
        const auto children = stackChildren(node, path);
        double spacing = 0;
        std::vector<double> gaps;
        const auto sizes = allocate(node, children, env, p, spacing, gaps);
        double along = spacing;
        double across = 0;
        const bool horizontal = node.kind == Kind::hstack;
        // Lengths add up along the stack and the largest counts across it: children of 20 and 30
        // with a spacing of 8 make 58.
        for (const QSizeF& s : sizes) {
            along += horizontal ? s.width() : s.height();
            across = std::max(across, horizontal ? s.height() : s.width());
        }
        return horizontal ? QSizeF(along, across) : QSizeF(across, along);
    }
    // Each child is offered the whole proposal, and the result covers the largest on each axis: 40
    // by 10 and 20 by 30 give 40 by 30.
    case Kind::zstack:
    case Kind::group: {
        QSizeF size;
        for (std::size_t i = 0; i < node.children.size(); ++i) {
            const QSizeF s = measure(node.children[i], env, p, path + QLatin1Char('/') + QString::number(i));
            size = size.expandedTo(s);
        }
        return size;
    }
    case Kind::environmentReader:
    case Kind::asyncImage:
        return measure(builtContent(node, env, p, path), env, p, child0);
    case Kind::frame:
    case Kind::flexFrame: {
        const ProposedSize cp = frameProposal(node, p);
        return frameSize(node, p, cp, measure(node.content(), env, cp, child0));
    }
    // Only the sums matter for the size, so the layout direction plays no part. With 16 on both
    // sides, an offer of 100 becomes 68 for the child, and a child of 50 makes 82.
    case Kind::padding: {
        const double l = node.edges & Edge::leading.bits ? node.a : 0, r = node.edges & Edge::trailing.bits ? node.a : 0;
        const double t = node.edges & Edge::top.bits ? node.a : 0, b = node.edges & Edge::bottom.bits ? node.a : 0;
        const QSizeF s = measure(node.content(), env, {shrink(p.width, l + r), shrink(p.height, t + b)}, child0);
        return {s.width() + l + r, s.height() + t + b};
    }
    case Kind::aspectRatio: {
        const QSizeF child = measure(node.content(), env, aspectProposal(node, env, p, path), child0);
        // With a stated ratio of 1, a child of 60 by 40 and one of 40 by 60 both give 60 by 60.
        // Without a stated ratio, or with an empty child, the child's own size is used.
        if (!node.flag || !(node.a > 0) || !(child.width() > 0) || !(child.height() > 0)) return child;
        // A stated ratio frames its content at that ratio: a child of another shape (a wide
        // picture under a narrower maximum width) lies inside the frame instead of shrinking
        // it. Shrunk to the child, the frame would be offered its own smaller size again when
        // placed, and the child would shrink again with it.
        if (child.width() / child.height() > node.a) return {child.width(), child.width() / node.a};
        return {child.height() * node.a, child.height()};
    }
    // Each flag withdraws the proposal on its axis, so the child takes its ideal length there
    // however little was offered.
    case Kind::fixedSize:
        return measure(node.content(), env, {node.flag ? std::nullopt : p.width, node.flag2 ? std::nullopt : p.height}, child0);
    // The attached view has no say in the size: only the main content is measured.
    case Kind::background:
    case Kind::overlay:
    case Kind::containerBackground:
    case Kind::mask:
        return measure(node.content(), env, p, child0);
    default:
        return {};
    }
}

} // namespace Platform::Views::detail
