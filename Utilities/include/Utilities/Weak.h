#pragma once

#include <memory>

namespace Utilities {

/// One object held without keeping it alive; `value()` is empty once it is destroyed.
/// No synchronisation of its own.
template <class T>
class Weak {
public:
    Weak() = default;
    explicit Weak(const std::shared_ptr<T>& value) : m_value(value) {}

    std::shared_ptr<T> value() const { return m_value.lock(); }
    void setValue(const std::shared_ptr<T>& value) { m_value = value; }

private:
    std::weak_ptr<T> m_value;
};

} // namespace Utilities
