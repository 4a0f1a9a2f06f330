#pragma once

#include <QtGlobal>

namespace Platform {

/// The shape of the platform's option sets: a raw bit mask with set operations. `Derived`
/// names its options as static constants.
template <class Derived>
struct OptionSet {
    quint64 rawValue = 0;

    constexpr OptionSet(quint64 raw = 0) : rawValue(raw) {}
    constexpr bool contains(Derived other) const { return (rawValue & other.rawValue) == other.rawValue; }
    friend constexpr Derived operator|(Derived a, Derived b) { return Derived(a.rawValue | b.rawValue); }
    friend constexpr bool operator==(Derived a, Derived b) { return a.rawValue == b.rawValue; }
};

} // namespace Platform
