#pragma once

#include <zEREZed/Book.h>

namespace zEREZed::detail {

/// Reads the media-overlay (SMIL) document of `resource` from its file on disk into the
/// book's media overlays. A document that is missing or unreadable prints
/// "Cannot read .smil file: " and the href, and leaves the book without it.
void readMediaOverlay(const ePUB::ResourcePtr& resource, ePUB::Book& book);

} // namespace zEREZed::detail
