/*
 * Reads a resource's HTML or image content on the shared resource actor, which each function
 * enters before it touches the resource.
 */
#include <zEREZed/EPUBResource.h>

namespace zEREZed::ePUB {

Platform::Async<std::optional<QString>> getHTMLContent(ResourcePtr resource) {
    co_await EPUBResource::shared().enter();
    co_return resource->htmlContentOnResourceActor();
}

Platform::Async<std::optional<Platform::Image>> getImageContent(ResourcePtr resource) {
    co_await EPUBResource::shared().enter();
    co_return resource->imageContentOnResourceActor();
}

} // namespace zEREZed::ePUB
