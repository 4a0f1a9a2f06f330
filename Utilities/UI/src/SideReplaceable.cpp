/*
 * Swaps views at the left or right end of a stack view and hands the ones taken out to the caller.
 * Each public function wraps the stack in an adapter that records removals, runs the generic
 * replacement of the same side over it, and then turns that record into the returned owners.
 */
#include <Utilities/SideReplaceable.h>

#include <Platform/UI/UIStackView.h>

#include <algorithm>

namespace Utilities {

namespace {

/// The stack view's arranged subviews as a side-replaceable list that remembers the views it
/// took out.
struct StackEntries {
    Platform::UIStackView* stack;
    std::vector<QWidget*> removed;
};

} // namespace

template <>
struct SideReplaceableTraits<StackEntries> {
    using Item = QWidget*;
    static std::size_t count(const StackEntries& entries) { return entries.stack->arrangedSubviews().size(); }
    static void remove(StackEntries& entries, std::size_t at) {
        QWidget* view = entries.stack->arrangedSubviews().at(at);
        entries.stack->removeArrangedSubview(view);
        // Hidden before it is detached, because a QWidget without a parent counts as a window of
        // its own.
        view->hide();
        // The null parent is also the mark by which replaceViews later tells a view that stayed
        // out from one that was inserted again.
        view->setParent(nullptr);
        entries.removed.push_back(view);
    }
    static void insert(StackEntries& entries, QWidget* view, std::size_t at) {
        entries.stack->insertArrangedSubview(view, int(at));
        view->show();
    }
};

namespace {

template <class Replace>
std::optional<ReplacedViews> replaceViews(Platform::UIStackView& stack, const std::vector<QWidget*>& views,
                                          Replace replace) {
    StackEntries entries{&stack, {}};
    // A refused replacement gives nullopt, which callers can tell apart from an empty list,
    // meaning that nothing was handed back.
    if (!replace(entries, views))
        return std::nullopt;
    ReplacedViews replaced;
    // If A and B were taken out and A is among the new views, only B is returned. The search
    // through the result keeps a view recorded twice from getting two owners.
    for (QWidget* view : entries.removed) {
        // A view given back among the new ones is in the stack again: it stays there.
        if (view->parent() == nullptr &&
            std::find_if(replaced.begin(), replaced.end(), [view](const auto& kept) { return kept.get() == view; }) ==
                replaced.end())
            replaced.emplace_back(view);
    }
    return replaced;
}

} // namespace

std::size_t replaceableItemsCount(const Platform::UIStackView& stack) {
    return stack.arrangedSubviews().size();
}

std::optional<ReplacedViews> replaceLeft(Platform::UIStackView& stack, const std::vector<QWidget*>& views) {
    return replaceViews(stack, views, [](StackEntries& entries, const std::vector<QWidget*>& items) {
        return replaceLeft(entries, items);
    });
}

std::optional<ReplacedViews> replaceRight(Platform::UIStackView& stack, const std::vector<QWidget*>& views) {
    return replaceViews(stack, views, [](StackEntries& entries, const std::vector<QWidget*>& items) {
        return replaceRight(entries, items);
    });
}

} // namespace Utilities
