#pragma once

#include <Platform/Concurrency/Executor.h>

#include <coroutine>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

namespace Platform {

template <class T = void>
class Async;

namespace detail {

struct AsyncPromiseBase {
    std::coroutine_handle<> continuation;
    std::shared_ptr<Executor> callerExecutor;
    std::exception_ptr error;

    std::suspend_always initial_suspend() noexcept { return {}; }

    /// Hands control back to the awaiting coroutine: directly when this coroutine ends on
    /// the caller's executor, else by queueing the caller there.
    struct FinalOperation {
        bool await_ready() const noexcept { return false; }
        template <class Promise>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> handle) noexcept {
            AsyncPromiseBase& promise = handle.promise();
            Executor* caller = promise.callerExecutor.get();
            if (caller == nullptr || caller == currentExecutorPointer()) {
                return promise.continuation;
            }
            ResumePoint{std::move(promise.callerExecutor), currentTaskState()}.resume(promise.continuation);
            return std::noop_coroutine();
        }
        void await_resume() const noexcept {}
    };
    FinalOperation final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { error = std::current_exception(); }
};

template <class T>
struct AsyncPromise final : AsyncPromiseBase {
    std::optional<T> value;

    Async<T> get_return_object() noexcept;
    template <class U>
    void return_value(U&& result) { value.emplace(std::forward<U>(result)); }
    T takeResult() {
        if (error) {
            std::rethrow_exception(error);
        }
        return std::move(*value);
    }
};

template <>
struct AsyncPromise<void> final : AsyncPromiseBase {
    Async<void> get_return_object() noexcept;
    void return_void() noexcept {}
    void takeResult() {
        if (error) {
            std::rethrow_exception(error);
        }
    }
};

} // namespace detail

/// The result of an asynchronous function: a lazy coroutine.
///
/// It starts when awaited, runs in the awaiting task (its cancellation and priority) and
/// on the awaiting coroutine's executor until it enters another one, and is awaited once;
/// `co_await` gives its value or rethrows its error. When it ends on another executor
/// than its caller's, the caller is queued back on its own. Move-only; destroying an
/// Async that was never awaited destroys the coroutine without running it.
template <class T>
class [[nodiscard]] Async {
public:
    using promise_type = detail::AsyncPromise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    Async(Async&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Async& operator=(Async&& other) noexcept {
        if (this != &other) {
            destroy();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    ~Async() { destroy(); }

    class Operation {
    public:
        explicit Operation(Handle handle) noexcept : m_handle(handle) {}
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<> caller) {
            m_handle.promise().continuation = caller;
            m_handle.promise().callerExecutor = currentExecutor();
            return m_handle;
        }
        T await_resume() { return m_handle.promise().takeResult(); }

    private:
        Handle m_handle;
    };

    /// Starts the coroutine and waits for it. Throws std::logic_error on a second await.
    Operation operator co_await() & { return Operation(claim()); }
    Operation operator co_await() && { return Operation(claim()); }

private:
    friend promise_type;
    explicit Async(Handle handle) noexcept : m_handle(handle) {}

    Handle claim() {
        if (!m_handle || m_awaited) {
            throw std::logic_error("Platform::Async awaited twice or after a move");
        }
        m_awaited = true;
        return m_handle;
    }
    void destroy() noexcept {
        if (m_handle) {
            m_handle.destroy();
            m_handle = {};
        }
    }

    Handle m_handle;
    bool m_awaited = false;
};

namespace detail {

template <class T>
Async<T> AsyncPromise<T>::get_return_object() noexcept {
    return Async<T>(Async<T>::Handle::from_promise(*this));
}

inline Async<void> AsyncPromise<void>::get_return_object() noexcept {
    return Async<void>(Async<void>::Handle::from_promise(*this));
}

template <class>
struct IsAsync : std::false_type {};
template <class T>
struct IsAsync<Async<T>> : std::true_type {
    using Value = T;
};

} // namespace detail
} // namespace Platform
