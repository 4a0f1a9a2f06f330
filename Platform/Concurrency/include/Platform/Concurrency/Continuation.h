#pragma once

#include <Platform/Concurrency/Executor.h>
#include <Platform/Error.h>

#include <QString>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace Platform {

/// Receives the reports of continuation misuse: resumed more than once, or dropped
/// without being resumed. The default writes a critical log line. Returns the previous
/// reporter. Thread-safe.
using ContinuationMisuseReporter = std::function<void(const QString& message)>;
ContinuationMisuseReporter setContinuationMisuseReporter(ContinuationMisuseReporter reporter);

namespace detail {

void reportContinuationMisuse(const QString& message);

template <class T>
struct ContinuationState {
    std::string function;
    std::coroutine_handle<> handle;
    ResumePoint resumePoint;
    std::atomic<bool> resumed{false};
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;

    template <class Fill>
    void resumeWith(Fill&& fill) {
        if (resumed.exchange(true, std::memory_order_acq_rel)) {
            reportContinuationMisuse(QStringLiteral("%1 tried to resume its continuation more than once")
                                         .arg(QString::fromStdString(function)));
            return;
        }
        fill(*this);
        resumePoint.resume(handle);
    }
};

/// Shared by the copies of one continuation; the last copy to go reports a continuation
/// that was never resumed, and resumes it by throwing the cancellation error rather than
/// leave its coroutine suspended for ever.
template <class T>
struct ContinuationToken {
    std::shared_ptr<ContinuationState<T>> state;
    ~ContinuationToken() {
        if (!state->resumed.load(std::memory_order_acquire)) {
            reportContinuationMisuse(QStringLiteral("%1 leaked its continuation without resuming it")
                                         .arg(QString::fromStdString(state->function)));
            state->resumeWith([](auto& state) { state.error = std::make_exception_ptr(CancellationError()); });
        }
    }
};

template <class T, class Continuation, class Body>
class ContinuationOperation {
public:
    ContinuationOperation(std::string function, Body body)
        : m_state(std::make_shared<ContinuationState<T>>()), m_body(std::move(body)) {
        m_state->function = std::move(function);
    }
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        m_state->handle = handle;
        m_state->resumePoint = ResumePoint::current();
        // The body may resume us on another thread at once, ending this awaiter's life and
        // possibly our task's: it runs from a local, with the task kept alive meanwhile.
        TaskState* task = currentTaskState();
        const std::shared_ptr<TaskState> keepTask = task != nullptr ? task->shared_from_this() : nullptr;
        Body body = std::move(m_body); // destroyed before `keepTask`
        body(Continuation(std::make_shared<ContinuationToken<T>>(m_state)));
    }
    T await_resume() {
        if (m_state->error) {
            std::rethrow_exception(m_state->error);
        }
        if constexpr (!std::is_void_v<T>) {
            return std::move(*m_state->value);
        }
    }

private:
    std::shared_ptr<ContinuationState<T>> m_state;
    Body m_body;
};

} // namespace detail

/// The resuming side of `withCheckedContinuation`: copyable, callable from any thread.
/// Resume exactly once; the awaiting coroutine then continues on its own executor. A
/// second resume is reported and ignored; dropping every copy without resuming is
/// reported and ends the wait with `Platform::CancellationError`.
template <class T>
class CheckedContinuation {
public:
    explicit CheckedContinuation(std::shared_ptr<detail::ContinuationToken<T>> token) : m_token(std::move(token)) {}

    template <class U = T>
        requires(!std::is_void_v<U>)
    void resume(U value) const {
        m_token->state->resumeWith([&](auto& state) { state.value.emplace(std::move(value)); });
    }
    void resume() const
        requires std::is_void_v<T>
    {
        m_token->state->resumeWith([](auto&) {});
    }

protected:
    std::shared_ptr<detail::ContinuationToken<T>> m_token;
};

/// The resuming side of `withCheckedThrowingContinuation`: also resumes by throwing.
template <class T>
class CheckedThrowingContinuation : public CheckedContinuation<T> {
public:
    using CheckedContinuation<T>::CheckedContinuation;

    void resumeThrowing(std::exception_ptr error) const {
        this->m_token->state->resumeWith([&](auto& state) { state.error = std::move(error); });
    }
    template <class E>
        requires(!std::is_same_v<std::decay_t<E>, std::exception_ptr>)
    void resumeThrowing(E&& error) const {
        resumeThrowing(std::make_exception_ptr(std::forward<E>(error)));
    }
};

/// Suspends the calling coroutine and calls `body` with a continuation that resumes it:
/// the bridge from callbacks (Qt signals, web-view callbacks, timers) to `co_await`.
/// `body` runs at once on the calling thread; the coroutine resumes on its own executor.
/// `function` names the caller in misuse reports.
template <class T, class Body>
auto withCheckedContinuation(std::string function, Body body) {
    return detail::ContinuationOperation<T, CheckedContinuation<T>, Body>(std::move(function), std::move(body));
}
template <class T, class Body>
auto withCheckedContinuation(Body body) {
    return withCheckedContinuation<T>("withCheckedContinuation", std::move(body));
}

/// As `withCheckedContinuation`, with a continuation that may also resume by throwing;
/// `co_await` then rethrows that error.
template <class T, class Body>
auto withCheckedThrowingContinuation(std::string function, Body body) {
    return detail::ContinuationOperation<T, CheckedThrowingContinuation<T>, Body>(std::move(function),
                                                                                  std::move(body));
}
template <class T, class Body>
auto withCheckedThrowingContinuation(Body body) {
    return withCheckedThrowingContinuation<T>("withCheckedThrowingContinuation", std::move(body));
}

} // namespace Platform
