#pragma once

// Everything of the concurrency runtime in one include.
#include <Platform/Concurrency/Actor.h>
#include <Platform/Concurrency/Async.h>
#include <Platform/Concurrency/AsyncStream.h>
#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Concurrency/Cancellable.h>
#include <Platform/Concurrency/Cancellation.h>
#include <Platform/Concurrency/Clock.h>
#include <Platform/Concurrency/Continuation.h>
#include <Platform/Concurrency/Executor.h>
#include <Platform/Concurrency/GlobalActor.h>
#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/PassthroughSubject.h>
#include <Platform/Concurrency/Published.h>
#include <Platform/Concurrency/SerialExecutor.h>
#include <Platform/Concurrency/Sleep.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/Concurrency/TaskPriority.h>
#include <Platform/Concurrency/TaskTracker.h>
#include <Platform/Concurrency/ThreadPool.h>
#include <Platform/Concurrency/Timer.h>
