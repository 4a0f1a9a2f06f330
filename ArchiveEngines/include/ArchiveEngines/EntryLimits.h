#pragma once

#include <ArchiveEngines/FileInfo.h>

#include <cstdint>
#include <optional>

namespace FilePacking {

/// The most bytes one entry may unpack to, on disk or in memory. No comic page or book
/// resource comes near it; an archive of a few kilobytes may declare (or inflate to)
/// gigabytes, and every engine stops writing an entry once it passes this size.
inline constexpr std::uint64_t maximumEntrySize = std::uint64_t(256) << 20;

/// The unpacked size that the entry's header declares, when its engine's entry type
/// carries one. Outside input: the data may still be longer, which the engines catch.
std::optional<std::uint64_t> declaredSize(const FileInfo& entry);

} // namespace FilePacking
