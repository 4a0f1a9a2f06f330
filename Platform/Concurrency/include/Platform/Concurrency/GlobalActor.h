#pragma once

#include <Platform/Concurrency/SerialExecutor.h>

namespace Platform {

/// Declares a global actor: one serial executor shared by all code isolated to it.
///
///     struct MiniZipActor : Platform::GlobalActor<MiniZipActor> {};
///     co_await MiniZipActor::shared().enter();
///
/// The executor is made on first use and kept for the life of the process.
template <class Tag>
struct GlobalActor {
    static SerialExecutor& shared() {
        static std::shared_ptr<SerialExecutor>* executor =
            new std::shared_ptr<SerialExecutor>(SerialExecutor::make());
        return **executor;
    }
};

} // namespace Platform
