#pragma once

#include <QList>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class QWidget;
namespace Platform {
class UIStackView;
}

namespace Utilities {

/// Ordered lists whose first or last few entries can be replaced in one call. A list type
/// takes part through `SideReplaceableTraits<List>`: its entry count, removal and insertion
/// at a position; `std::vector` and `QList` do.
template <class List>
struct SideReplaceableTraits;

template <class T>
struct SideReplaceableTraits<std::vector<T>> {
    using Item = T;
    static std::size_t count(const std::vector<T>& list) { return list.size(); }
    static void remove(std::vector<T>& list, std::size_t at) { list.erase(list.begin() + std::ptrdiff_t(at)); }
    static void insert(std::vector<T>& list, const T& item, std::size_t at) {
        list.insert(list.begin() + std::ptrdiff_t(at), item);
    }
};

template <class T>
struct SideReplaceableTraits<QList<T>> {
    using Item = T;
    static std::size_t count(const QList<T>& list) { return std::size_t(list.size()); }
    static void remove(QList<T>& list, std::size_t at) { list.removeAt(qsizetype(at)); }
    static void insert(QList<T>& list, const T& item, std::size_t at) { list.insert(qsizetype(at), item); }
};

/// Replaces the first `items.size()` entries by `items`, in order; the others stay. More items
/// than entries are refused: false, and the list is left unchanged.
template <class List, class Item = typename SideReplaceableTraits<List>::Item>
bool replaceLeft(List& list, const std::vector<Item>& items) {
    using Traits = SideReplaceableTraits<List>;
    if (items.size() > Traits::count(list))
        return false;
    for (std::size_t position = 0; position < items.size(); ++position) {
        Traits::remove(list, position);
        Traits::insert(list, items[position], position);
    }
    return true;
}

/// Replaces the last `items.size()` entries by `items`, in order (the last item becomes the
/// last entry); the others stay. More items than entries are refused as by `replaceLeft`.
template <class List, class Item = typename SideReplaceableTraits<List>::Item>
bool replaceRight(List& list, const std::vector<Item>& items) {
    using Traits = SideReplaceableTraits<List>;
    const std::size_t count = Traits::count(list);
    if (items.size() > count)
        return false;
    std::size_t position = count;
    for (auto item = items.rbegin(); item != items.rend(); ++item) {
        --position;
        Traits::remove(list, position);
        Traits::insert(list, *item, position);
    }
    return true;
}

/// The same on the arranged subviews of a stack view. A replaced view leaves the view
/// hierarchy; the views that were replaced and not put back are handed to the caller (dropping
/// them destroys them). More views than arranged subviews are refused: no result, nothing
/// changed. Main thread only.
using ReplacedViews = std::vector<std::unique_ptr<QWidget>>;
std::size_t replaceableItemsCount(const Platform::UIStackView& stack);
std::optional<ReplacedViews> replaceLeft(Platform::UIStackView& stack, const std::vector<QWidget*>& views);
std::optional<ReplacedViews> replaceRight(Platform::UIStackView& stack, const std::vector<QWidget*>& views);

} // namespace Utilities
