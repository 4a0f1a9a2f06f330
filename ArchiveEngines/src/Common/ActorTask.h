#pragma once

#include <Platform/Concurrency/Async.h>
#include <Platform/Concurrency/Task.h>

#include <type_traits>

namespace FilePacking::detail {

template <class Body>
using BodyValue = Platform::detail::TaskValueOf<Body>;

/// The frame of every engine operation: `body` runs as an unstructured task isolated to the
/// global actor `Actor`, awaited through `cancellableValue()` without a handler. The body
/// (and whatever it captured, by value) lives until it ends, even when the caller is gone.
///
/// g++ 12 may destroy a temporary of a `co_await` expression twice: every awaited value in
/// this module is first held in a named local, as here.
template <class Actor, class Body>
Platform::Async<BodyValue<Body>> runOn(Body body)
{
    auto task = Platform::Task<BodyValue<Body>>::on(Actor::shared(), std::move(body));
    auto value = task.cancellableValue();
    if constexpr (std::is_void_v<BodyValue<Body>>)
        co_await std::move(value);
    else
        co_return co_await std::move(value);
}

/// Awaits a task on no actor the same way (the packers).
template <class Body>
Platform::Async<void> runDetached(Body body)
{
    auto task = Platform::Task<void>::detached(std::move(body));
    auto value = task.cancellableValue();
    co_await std::move(value);
}

} // namespace FilePacking::detail
