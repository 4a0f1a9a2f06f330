/*
 * Ties each kind of libheif object to a unique_ptr that releases it through the library's own
 * function.
 */
#pragma once

#include "HeifLibrary.h"

#include <memory>

namespace Platform::detail {

// Owners of libheif's handles (made only once the library is open).
struct HeifContextDeleter {
    // shared() is not checked for null here: unique_ptr skips the deleter for an empty pointer, so
    // it runs only on an object the library has made.
    void operator()(heif_context* context) const { HeifLibrary::shared()->context_free(context); }
};
struct HeifImageHandleDeleter {
    void operator()(heif_image_handle* handle) const { HeifLibrary::shared()->image_handle_release(handle); }
};
struct HeifImageDeleter {
    void operator()(heif_image* image) const { HeifLibrary::shared()->image_release(image); }
};

using HeifContextPtr = std::unique_ptr<heif_context, HeifContextDeleter>;
using HeifImageHandlePtr = std::unique_ptr<heif_image_handle, HeifImageHandleDeleter>;
using HeifImagePtr = std::unique_ptr<heif_image, HeifImageDeleter>;

} // namespace Platform::detail
