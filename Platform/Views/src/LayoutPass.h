#pragma once

#include "ViewNode.h"

#include <Platform/Views/Layout.h>
#include <Platform/Views/ViewStateStore.h>

#include <map>
#include <tuple>

namespace Platform::Views::detail {

using EnvPtr = std::shared_ptr<const EnvironmentValues>;

/// One layout pass over a view tree: measuring (propose → choose) and placing.
///
/// How it works: every node answers `measure(proposal)` as a pure function of the proposal
/// and its environment, memoised for the pass; `place(rect)` then re-proposes the rectangle
/// each parent chose and records the frames. Stacks share their length among children by
/// flexibility (maximum minus minimum size), least flexible first, higher layout priority
/// first; frames, padding and aspect ratios transform the proposal on the way down and the
/// size on the way up. Pixel snapping is a separate, final step (`snap`).
class LayoutPass {
public:
    LayoutPass(ViewStateStore* state, QRectF rootRect) : m_state(state), m_rootRect(rootRect) {}

    QSizeF measure(const View& view, const EnvPtr& env, ProposedSize proposal, const QString& path);
    void place(const View& view, const EnvPtr& env, QRectF rect, const QString& path, LayoutNode& out);

    int measureCount() const { return m_measureCount; }
    std::vector<LayoutNode> takeContainerBackgrounds() { return std::move(m_containerBackgrounds); }

private:
    struct StackChild {
        View view;
        QString path;
        bool spacer = false;
        bool divider = false;
        double minLength = 0;
        double priority = 0;
    };
    std::vector<StackChild> stackChildren(const ViewNode& node, const QString& path) const;
    /// Sizes of the children of a stack for a proposal.
    std::vector<QSizeF> allocate(const ViewNode& node, const std::vector<StackChild>& children, const EnvPtr& env,
                                 ProposedSize proposal, double& spacingTotal, std::vector<double>& gaps);
    QSizeF measureChild(const StackChild& child, bool horizontal, const EnvPtr& env, ProposedSize proposal);
    QSizeF measureUncached(const View& view, const EnvPtr& env, ProposedSize proposal, const QString& path);
    EnvPtr childEnvironment(const ViewNode& node, const EnvPtr& env);
    /// The environment of a stack's children: it tells dividers which way to run.
    EnvPtr stackEnvironment(const EnvPtr& env, bool horizontal);
    View builtContent(const ViewNode& node, const EnvPtr& env, ProposedSize proposal, const QString& path);
    ProposedSize frameProposal(const ViewNode& node, ProposedSize proposal) const;
    QSizeF frameSize(const ViewNode& node, ProposedSize proposal, ProposedSize childProposal, QSizeF child) const;
    ProposedSize aspectProposal(const ViewNode& node, const EnvPtr& env, ProposedSize proposal, const QString& path);

    ViewStateStore* m_state;
    QRectF m_rootRect;
    int m_measureCount = 0;
    using Key = std::tuple<const ViewNode*, const EnvironmentValues*, double, double, QString>;
    std::map<Key, QSizeF> m_cache;
    std::map<std::tuple<const ViewNode*, const EnvironmentValues*>, EnvPtr> m_environments;
    std::map<std::tuple<const ViewNode*, const EnvironmentValues*, double, double>, View> m_built;
    std::map<std::tuple<const EnvironmentValues*, bool>, EnvPtr> m_stackEnvironments;
    std::vector<LayoutNode> m_containerBackgrounds;
};

QString kindName(Kind kind);
void snap(LayoutNode& node, double scale);

} // namespace Platform::Views::detail
