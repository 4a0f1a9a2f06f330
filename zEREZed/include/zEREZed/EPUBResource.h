#pragma once

#include <zEREZed/Resource.h>

#include <Platform/Concurrency/Async.h>
#include <Platform/Concurrency/GlobalActor.h>

namespace zEREZed {

/// The global actor on which every content read of every book resource runs, one at a
/// time (which also guards each resource's text cache).
struct EPUBResource : Platform::GlobalActor<EPUBResource> {};

namespace ePUB {

/// The resource's text (UTF-8), read from `fullHref` once and then cached; absent when it
/// cannot be read. Runs on `EPUBResource`; the caller resumes on its own executor.
Platform::Async<std::optional<QString>> getHTMLContent(ResourcePtr resource);
/// The resource's file decoded as an image; absent when unreadable or no image. Runs on
/// `EPUBResource`.
Platform::Async<std::optional<Platform::Image>> getImageContent(ResourcePtr resource);

} // namespace ePUB

} // namespace zEREZed
