#pragma once

#include <Platform/Concurrency/detail/TaskState.h>

#include <cstddef>
#include <memory>

namespace Platform {

/// Follows one piece of work to its very end, for synchronous code that must not go on (or
/// end the process) while any of it still runs: the tasks started on a thread while the
/// tracker's scope lives there (outside tasks), every task those tasks start (detached ones too, to any
/// depth), and each of them until its body has ended *and* its frame (the body's captures,
/// the coroutine's locals) has been destroyed. A task's value can be awaited before that;
/// a tracker is what sees the rest, such as the last reference to a document released by a
/// finished render on a pool thread.
///
/// ```cpp
/// Platform::TaskTracker work;
/// {
///     auto tracking = work.track();
///     provider.start(request, completion);   // starts tasks and returns
/// }
/// work.wait();                               // every task started above has gone
/// ```
///
/// Tasks started outside the scope by other code (a callback on a thread of its own) are not
/// followed. Copies share the tracker.
class TaskTracker {
public:
    TaskTracker();

    /// While it lives, the tasks that the calling thread starts outside any task join the
    /// tracker (a task's own code, such as a main-actor job run during a wait, starts tasks
    /// in its own task's tracker, if any). Scopes nest; each ends on the thread that made it.
    class [[nodiscard]] Scope {
    public:
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        friend class TaskTracker;
        explicit Scope(std::shared_ptr<detail::TrackerState> state);
        std::shared_ptr<detail::TrackerState> m_previous;
    };

    /// Tracks the tasks the calling thread starts until the scope ends.
    Scope track() const;

    /// The tracked tasks that have not ended (body and frame) yet. Any thread.
    std::size_t liveTaskCount() const;

    /// Blocks until every tracked task has ended, its frame destroyed (at once when none
    /// lives). Synchronous code only, like `blockingWait`: on the GUI thread it runs the main
    /// actor's jobs and turns the Qt event loop meanwhile (tracked work may pass through the
    /// main actor); inside the runtime it throws `std::logic_error` rather than deadlock.
    void wait() const;

private:
    std::shared_ptr<detail::TrackerState> m_state;
};

} // namespace Platform
