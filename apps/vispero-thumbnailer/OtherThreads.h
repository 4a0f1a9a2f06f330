#pragma once

namespace VisperoThumbnailer {

/// The threads of the process other than the caller's, stopped for good from the handler of a
/// signal that ends the host: what the handler then removes (the private folder, the PNG being
/// written) no worker can make again, and no failure that the removal causes reaches the main
/// thread, which would end the host its own way.
namespace OtherThreads {

/// Makes the threads stoppable: a signal of the host's own (SIGRTMIN) parks the thread it
/// reaches when `stopFromSignalHandler` sent it; sent from anywhere else (`kill -RTMIN`), it is
/// ignored. Call once, from the main thread, before any other thread starts (they take its
/// signal mask, in which that signal is let through).
void prepareToStop();

/// Parks every other thread of the process, in a handler that never returns and holds off
/// every signal, and answers once each of them is parked or gone: none is then in the middle
/// of a system call (a thread takes the signal between two). Async-signal-safe: for the one
/// handler that ends the host. Threads are found in /proc/self/task; without /proc it does
/// nothing. A thread that holds the signal off itself is waited for a while only (some
/// libraries' helper threads hold every signal off for good).
void stopFromSignalHandler() noexcept;

} // namespace OtherThreads

} // namespace VisperoThumbnailer
