/*
 * Gives list positions a total order and two hashes, so they can key sorted, Qt and standard hash
 * containers.
 */
#pragma once

#include <QHashFunctions>

#include <compare>
#include <functional>

namespace Platform {

/// A position in a sectioned list: section, then item (a table's row).
struct IndexPath {
    int section = 0;
    int item = 0;

    int row() const { return item; }
    static IndexPath forRow(int row, int section) { return {section, row}; }
    // Compares in declaration order, so {0, 9} sorts before {1, 0}; swapping the fields would
    // change it.
    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

inline size_t qHash(const IndexPath& path, size_t seed = 0) {
    return qHashMulti(seed, path.section, path.item);
}

} // namespace Platform

template <>
struct std::hash<Platform::IndexPath> {
    size_t operator()(const Platform::IndexPath& path) const noexcept {
        // The unsigned cast keeps a negative item from sign-extending over the section's upper
        // half; {1, 2} gives 0x100000002.
        return std::hash<long long>()((static_cast<long long>(path.section) << 32) ^ unsigned(path.item));
    }
};
