#pragma once

#include <QHash>
#include <QList>
#include <QSet>

#include <algorithm>
#include <optional>

// Small functions on lists. Pure; any thread. Indexes outside a list give no element.
namespace Fundrel {

template <typename T>
bool isNotEmpty(const QList<T>& list)
{
    return !list.isEmpty();
}

/// count - 1; -1 for an empty list.
template <typename T>
qsizetype lastIndex(const QList<T>& list)
{
    return list.size() - 1;
}

/// The element at the index; no element outside the list.
template <typename T>
std::optional<T> item(const QList<T>& list, qsizetype at)
{
    if (at < 0 || at >= list.size())
        return std::nullopt;
    return list.at(at);
}

/// Consecutive chunks of `into` elements, the last holding the rest. An empty list, or a
/// size below 1, gives no chunks.
template <typename T>
QList<QList<T>> chunked(const QList<T>& list, qsizetype into)
{
    QList<QList<T>> chunks;
    if (into < 1)
        return chunks;
    for (qsizetype start = 0; start < list.size(); start += std::min(into, list.size() - start))
        chunks.append(list.mid(start, std::min(into, list.size() - start)));
    return chunks;
}

template <typename T>
void appendIfNotNil(QList<T>& list, const std::optional<T>& element)
{
    if (element)
        list.append(*element);
}

/// The element at (count - 1) / 2 (the lower middle); no element for an empty list.
template <typename T>
std::optional<T> middle(const QList<T>& list)
{
    if (list.isEmpty())
        return std::nullopt;
    return list.at((list.size() - 1) / 2);
}

/// Removes the first element equal to `object`, if any.
template <typename T>
void remove(QList<T>& list, const T& object)
{
    const qsizetype index = list.indexOf(object);
    if (index >= 0)
        list.removeAt(index);
}

/// Each element mapped to itself.
template <typename T>
QHash<T, T> valueAsKeyDictionary(const QList<T>& list)
{
    QHash<T, T> dictionary;
    for (const T& element : list)
        dictionary.insert(element, element);
    return dictionary;
}

/// The element that occurs most often; among equally frequent ones, any. No element for an
/// empty list.
template <typename T>
std::optional<T> mostFrequentValue(const QList<T>& list)
{
    QHash<T, qsizetype> counts;
    for (const T& element : list)
        ++counts[element];
    std::optional<T> best;
    qsizetype bestCount = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    }
    return best;
}

/// Each distinct element once, in no defined order.
template <typename T>
QList<T> uniqueValues(const QList<T>& list)
{
    return QSet<T>(list.cbegin(), list.cend()).values();
}

/// Each distinct element of both lists once, in no defined order.
template <typename T>
QList<T> uniqueValues(const QList<T>& list, const QList<T>& adding)
{
    QSet<T> set(list.cbegin(), list.cend());
    set.unite(QSet<T>(adding.cbegin(), adding.cend()));
    return set.values();
}

/// The elements in exactly one of the two lists, each once, in no defined order.
template <typename T>
QList<T> difference(const QList<T>& list, const QList<T>& from)
{
    const QSet<T> mine(list.cbegin(), list.cend());
    const QSet<T> theirs(from.cbegin(), from.cend());
    return ((mine - theirs) + (theirs - mine)).values();
}

/// The elements in the order of their first occurrence, each once (equality only).
template <typename T>
QList<T> unique(const QList<T>& list)
{
    QList<T> result;
    for (const T& element : list) {
        if (!result.contains(element))
            result.append(element);
    }
    return result;
}

template <typename T>
bool doesNotContain(const QList<T>& list, const T& element)
{
    return !list.contains(element);
}

} // namespace Fundrel
