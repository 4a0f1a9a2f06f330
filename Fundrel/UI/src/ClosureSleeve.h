#pragma once

#include <Platform/UI/UIControl.h>

#include <functional>
#include <memory>

namespace Fundrel::detail {

/// Carries one closure and answers a control's action by calling it.
class ClosureSleeve final : public Platform::UIControlTarget, public std::enable_shared_from_this<ClosureSleeve> {
public:
    explicit ClosureSleeve(std::function<void()> closure) : m_closure(std::move(closure)) {}

    void invoke() {
        const auto keep = shared_from_this(); // alive for the call, even if its slot is emptied
        if (m_closure) {
            m_closure();
        }
    }
    void invoke(Platform::UIControl&) override { invoke(); }

private:
    const std::function<void()> m_closure;
};

} // namespace Fundrel::detail
