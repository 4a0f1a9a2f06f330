#pragma once

#include <Platform/Concurrency/Async.h>
#include <Platform/Concurrency/Cancellation.h>
#include <Platform/Concurrency/ThreadPool.h>

#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <vector>

namespace Platform {

namespace detail {

/// The shared part of a task: its state, its result once it has ended, and whoever waits.
template <class T>
class TaskCore final : public TaskState {
public:
    using TaskState::TaskState;

    template <class... V>
    void succeed(V&&... value) {
        std::vector<std::function<void()>> waiters;
        {
            std::lock_guard lock(m_mutex);
            if constexpr (!std::is_void_v<T>) {
                m_value.emplace(std::forward<V>(value)...);
            }
            m_finished = true;
            waiters.swap(m_waiters);
        }
        for (auto& waiter : waiters) {
            waiter();
        }
    }
    void fail(std::exception_ptr error) {
        std::vector<std::function<void()>> waiters;
        {
            std::lock_guard lock(m_mutex);
            m_error = std::move(error);
            m_finished = true;
            waiters.swap(m_waiters);
        }
        for (auto& waiter : waiters) {
            waiter();
        }
    }

    bool isFinished() {
        std::lock_guard lock(m_mutex);
        return m_finished;
    }
    /// Adds a callback for the end of the task, called on the thread that ends it.
    /// Returns false, keeping nothing, when the task has already ended.
    bool whenFinished(std::function<void()> waiter) {
        std::lock_guard lock(m_mutex);
        if (m_finished) {
            return false;
        }
        m_waiters.push_back(std::move(waiter));
        return true;
    }
    /// The value (a copy) or the rethrown error; only once finished.
    T result() {
        std::lock_guard lock(m_mutex);
        if (m_error) {
            std::rethrow_exception(m_error);
        }
        if constexpr (!std::is_void_v<T>) {
            return *m_value;
        }
    }

private:
    struct Empty {};
    std::mutex m_mutex;
    bool m_finished = false;
    std::conditional_t<std::is_void_v<T>, Empty, std::optional<T>> m_value;
    std::exception_ptr m_error;
    std::vector<std::function<void()>> m_waiters;
};

/// The coroutine that runs a task's body; it owns the body and destroys itself at its end.
struct TaskDriver {
    struct promise_type {
        /// The task's tracker, told of the end once the frame (the body, its captures and
        /// the task's state) has been destroyed.
        std::shared_ptr<TrackerState> tracker;

        TaskDriver get_return_object() noexcept {
            return {std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalOperation {
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<promise_type> handle) const noexcept {
                std::shared_ptr<TrackerState> tracker = std::move(handle.promise().tracker);
                handle.destroy();
                if (tracker) {
                    trackerTaskEnded(*tracker);
                }
            }
            void await_resume() const noexcept {}
        };
        FinalOperation final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }
    };
    std::coroutine_handle<promise_type> handle;
};

template <class F>
using BodyResult = std::invoke_result_t<F&>;

template <class R>
struct TaskValue : std::type_identity<R> {};
template <class T>
struct TaskValue<Async<T>> : std::type_identity<T> {};

template <class F>
using TaskValueOf = typename TaskValue<BodyResult<F>>::type;

template <class T, class F>
TaskDriver driveTask(std::shared_ptr<TaskCore<T>> core, F body) {
    try {
        if constexpr (IsAsync<BodyResult<F>>::value) {
            if constexpr (std::is_void_v<T>) {
                co_await body();
                core->succeed();
            } else {
                core->succeed(co_await body());
            }
        } else {
            if constexpr (std::is_void_v<T>) {
                body();
                core->succeed();
            } else {
                core->succeed(body());
            }
        }
    } catch (...) {
        core->fail(std::current_exception());
    }
    // The frame (the body and its captures, then `core`) is destroyed after this point;
    // the task state may go with it.
    leaveCurrentTask();
}

} // namespace detail

/// An unstructured task: starts at once on an executor, has a priority, can be cancelled,
/// and its value can be awaited any number of times.
///
/// The body is a callable without arguments returning `Async<T>` (or `T`); the task keeps
/// it alive until the body ends, so a coroutine lambda's captures stay valid. A `Task` is
/// a handle: copies refer to the same task; dropping every handle neither cancels nor
/// stops the task (fire and forget is allowed). Cancellation is cooperative: it sets the
/// flag and runs the cancellation handlers; the body ends early only where it checks.
template <class T = void>
class Task {
public:
    using Value = T;

    /// An empty handle (no task).
    Task() = default;

    /// Same as `run(body, priority)`.
    template <class F>
        requires std::invocable<F&> && (!std::same_as<std::remove_cvref_t<F>, Task>)
    explicit Task(F&& body, std::optional<TaskPriority> priority = std::nullopt)
        : Task(run(std::forward<F>(body), priority)) {}

    /// Starts `body` as a new task that inherits the caller's executor (an actor or the main
    /// actor stays the body's isolation; elsewhere it runs on the pool) and the caller's
    /// priority unless one is given. It does not inherit cancellation.
    template <class F>
    static Task run(F&& body, std::optional<TaskPriority> priority = std::nullopt) {
        return start(currentExecutor(), std::forward<F>(body),
                     priority.value_or(currentTaskPriority().value_or(TaskPriority::medium)));
    }

    /// Starts `body` as a new task on the pool, with `priority` (medium by default),
    /// inheriting nothing from the caller.
    template <class F>
    static Task detached(F&& body, std::optional<TaskPriority> priority = std::nullopt) {
        return start(ThreadPool::shared().shared_from_this(), std::forward<F>(body),
                     priority.value_or(TaskPriority::medium));
    }

    /// Starts `body` as a new task isolated to `executor` (an actor's, a global actor's or
    /// the main actor's), with the caller's priority unless one is given.
    template <class F>
    static Task on(Executor& executor, F&& body, std::optional<TaskPriority> priority = std::nullopt) {
        return start(executor.shared_from_this(), std::forward<F>(body),
                     priority.value_or(currentTaskPriority().value_or(TaskPriority::medium)));
    }

    /// Requests cancellation: sets the flag and runs the task's cancellation handlers on
    /// the calling thread. Thread-safe; later calls do nothing.
    void cancel() const noexcept {
        if (m_core) {
            m_core->cancel();
        }
    }
    bool isCancelled() const noexcept { return m_core && m_core->isCancelled(); }
    /// True once the body has returned or thrown.
    bool isFinished() const { return m_core && m_core->isFinished(); }
    TaskPriority priority() const noexcept { return m_core ? m_core->priority() : TaskPriority::medium; }
    explicit operator bool() const noexcept { return m_core != nullptr; }

    /// Same task.
    friend bool operator==(const Task& a, const Task& b) noexcept { return a.m_core == b.m_core; }

    /// Awaiting a task waits for its end (whether or not the waiting task is cancelled)
    /// and gives a copy of its value or rethrows its error. The waiter resumes on its own
    /// executor.
    class ValueOperation {
    public:
        explicit ValueOperation(std::shared_ptr<detail::TaskCore<T>> core) : m_core(std::move(core)) {}
        bool await_ready() { return m_core->isFinished(); }
        bool await_suspend(std::coroutine_handle<> handle) {
            return m_core->whenFinished(
                [resumePoint = detail::ResumePoint::current(), handle] { resumePoint.resume(handle); });
        }
        T await_resume() { return m_core->result(); }

    private:
        std::shared_ptr<detail::TaskCore<T>> m_core;
    };
    ValueOperation operator co_await() const { return ValueOperation(checkedCore()); }

    /// The task's value as an asynchronous function.
    Async<T> value() const { return awaitValue(*this); }

    /// Awaits the value inside a cancellation handler of the waiting task: cancelling the
    /// waiter cancels this task and then calls `onCancel` (once, on the cancelling thread,
    /// at once when the waiter is already cancelled). The wait itself still lasts until this
    /// task ends, and gives its value or error unchanged.
    Async<T> cancellableValue(std::function<void()> onCancel = {}) const {
        Task self = *this;
        return withTaskCancellationHandler(value(), [self, onCancel = std::move(onCancel)] {
            self.cancel();
            if (onCancel) {
                onCancel();
            }
        });
    }

    /// Calls `callback` on the thread that ends the task (at once when it has ended).
    /// For bridges such as `blockingWait`.
    void whenFinished(std::function<void()> callback) const {
        if (!checkedCore()->whenFinished(callback)) {
            callback();
        }
    }
    /// The value or error of a finished task.
    T result() const { return checkedCore()->result(); }

private:
    static Async<T> awaitValue(Task self) { co_return co_await self; }

    template <class F>
    static Task start(std::shared_ptr<Executor> executor, F&& body, TaskPriority priority) {
        Task task;
        task.m_core = std::make_shared<detail::TaskCore<T>>(priority);
        auto driver = detail::driveTask<T>(task.m_core, std::decay_t<F>(std::forward<F>(body)));
        if (const auto& tracker = task.m_core->tracker()) {
            detail::trackerTaskStarted(*tracker);
            driver.handle.promise().tracker = tracker;
        }
        executor->enqueue(detail::Job{driver.handle, {}, task.m_core.get(), priority});
        return task;
    }
    const std::shared_ptr<detail::TaskCore<T>>& checkedCore() const {
        if (!m_core) {
            throw std::logic_error("Platform::Task used without a task");
        }
        return m_core;
    }

    std::shared_ptr<detail::TaskCore<T>> m_core;
};

template <class F>
Task(F) -> Task<detail::TaskValueOf<F>>;
template <class F>
Task(F, std::optional<TaskPriority>) -> Task<detail::TaskValueOf<F>>;

} // namespace Platform
