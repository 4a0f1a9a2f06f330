#pragma once

#include <Platform/Concurrency/SerialExecutor.h>

namespace Platform {

/// Base of an actor object: its isolated member functions start with
/// `co_await enter();` and then run on the actor's own serial executor, one job at a time.
///
/// Keep actor objects in `std::shared_ptr` and let an isolated coroutine hold one
/// (`shared_from_this()`) while it runs: the coroutine must not outlive its object.
class Actor {
public:
    Actor() : m_executor(SerialExecutor::make()) {}
    virtual ~Actor() = default;
    Actor(const Actor&) = delete;
    Actor& operator=(const Actor&) = delete;

    /// The actor's serial executor.
    SerialExecutor& executor() const noexcept { return *m_executor; }
    /// Awaitable that moves the awaiting coroutine onto this actor.
    [[nodiscard]] Executor::EnterOperation enter() const noexcept { return m_executor->enter(); }
    /// True when the calling code runs isolated to this actor.
    bool isIsolated() const noexcept { return m_executor->isCurrent(); }

private:
    std::shared_ptr<SerialExecutor> m_executor;
};

} // namespace Platform
