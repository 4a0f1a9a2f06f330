#pragma once

#include <atomic>

/// Counts its live instances, so that a test can prove every object made is destroyed.
struct Counted {
    static inline std::atomic<int> alive{0};
    int value = 0;

    explicit Counted(int v = 0) : value(v) { ++alive; }
    Counted(const Counted& other) : value(other.value) { ++alive; }
    Counted& operator=(const Counted&) = default;
    ~Counted() { --alive; }
};
