#pragma once

#include <zEREZed/Book.h>

namespace zEREZed::detail {

/// Reads the media-overlay (SMIL) document of `resource`, whose bytes are `bytes`, into the
/// book's media overlays. A document that is missing (no bytes) or unreadable prints
/// "Cannot read .smil file: " and the href, and leaves the book without it.
void readMediaOverlay(const ePUB::ResourcePtr& resource, const std::optional<QByteArray>& bytes, ePUB::Book& book);

} // namespace zEREZed::detail
