#pragma once

#include <libheif/heif.h>

namespace Platform::detail {

/// The functions of libheif the decoder calls, from the library opened on first use.
struct HeifLibrary {
    decltype(&heif_check_filetype) check_filetype;
    decltype(&heif_context_alloc) context_alloc;
    decltype(&heif_context_free) context_free;
    decltype(&heif_context_set_maximum_image_size_limit) context_set_maximum_image_size_limit;
    decltype(&heif_context_read_from_memory_without_copy) context_read_from_memory_without_copy;
    decltype(&heif_context_get_primary_image_handle) context_get_primary_image_handle;
    decltype(&heif_image_handle_get_width) image_handle_get_width;
    decltype(&heif_image_handle_get_height) image_handle_get_height;
    decltype(&heif_image_handle_has_alpha_channel) image_handle_has_alpha_channel;
    decltype(&heif_image_handle_release) image_handle_release;
    decltype(&heif_decode_image) decode_image;
    decltype(&heif_image_get_width) image_get_width;
    decltype(&heif_image_get_height) image_get_height;
    decltype(&heif_image_get_plane_readonly) image_get_plane_readonly;
    decltype(&heif_image_release) image_release;

    /// The library, opened once per process (thread-safe); null when it or one of its
    /// functions is missing (HEIF images are then not recognised).
    static const HeifLibrary* shared();
};

} // namespace Platform::detail
