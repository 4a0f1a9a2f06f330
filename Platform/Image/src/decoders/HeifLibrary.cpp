/*
 * Fills a table of libheif function pointers at run time, so that the decoder calls the library
 * through it. The first call of `shared()` opens the library and `load` looks up the functions one
 * by one; the outcome, a full table or null, is then handed to every caller.
 */
#include "HeifLibrary.h"

#include "SharedLibrary.h"

namespace Platform::detail {

namespace {

// The lookups are chained with &&, so the first one that fails ends the chain and leaves the later
// pointers null.
std::unique_ptr<HeifLibrary> load(const SharedLibrary& library) {
    auto heif = std::make_unique<HeifLibrary>();
    const bool complete =
        library.resolve(heif->check_filetype, "heif_check_filetype") &&
        library.resolve(heif->context_alloc, "heif_context_alloc") &&
        library.resolve(heif->context_free, "heif_context_free") &&
        library.resolve(heif->context_set_maximum_image_size_limit, "heif_context_set_maximum_image_size_limit") &&
        library.resolve(heif->context_read_from_memory_without_copy, "heif_context_read_from_memory_without_copy") &&
        library.resolve(heif->context_get_primary_image_handle, "heif_context_get_primary_image_handle") &&
        library.resolve(heif->image_handle_get_width, "heif_image_handle_get_width") &&
        library.resolve(heif->image_handle_get_height, "heif_image_handle_get_height") &&
        library.resolve(heif->image_handle_has_alpha_channel, "heif_image_handle_has_alpha_channel") &&
        library.resolve(heif->image_handle_release, "heif_image_handle_release") &&
        library.resolve(heif->decode_image, "heif_decode_image") &&
        library.resolve(heif->image_get_width, "heif_image_get_width") &&
        library.resolve(heif->image_get_height, "heif_image_get_height") &&
        library.resolve(heif->image_get_plane_readonly, "heif_image_get_plane_readonly") &&
        library.resolve(heif->image_release, "heif_image_release");
    // A partly filled table is dropped here, so callers need one null test and none for each
    // function.
    return complete ? std::move(heif) : nullptr;
}

} // namespace

const HeifLibrary* HeifLibrary::shared() {
    // Kept open for the life of the process: sources made from it may live until its end.
    static const SharedLibrary* library = new SharedLibrary(PLATFORM_IMAGE_LIBHEIF_NAME);
    // Initialised after `library`, which it reads. A null result is kept too: a failed load is not
    // tried again in this process.
    static const std::unique_ptr<HeifLibrary> functions = load(*library);
    return functions.get();
}

} // namespace Platform::detail
