#pragma once

#include <optional>
#include <utility>

namespace Utilities {

/// One value held in a reference, to be shared or captured by identity (hold the box in
/// a `std::shared_ptr`). Immutable; no synchronisation of its own.
template <class T>
class Box {
public:
    explicit Box(T value) : m_value(std::move(value)) {}

    const std::optional<T>& value() const { return m_value; }

private:
    const std::optional<T> m_value;
};

} // namespace Utilities
