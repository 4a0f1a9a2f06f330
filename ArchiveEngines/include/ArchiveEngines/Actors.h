#pragma once

#include <Platform/Concurrency/GlobalActor.h>

namespace FilePacking {

// Each engine type runs its library work on a global actor of its own, shared by every
// object of that type: two operations of one engine type never overlap, even on different
// archives, while engines of different types run side by side.

/// The 7z engine's actor.
struct LZMADecoderActor : Platform::GlobalActor<LZMADecoderActor> {};
/// The RAR engine's actor.
struct RARArchiverActor : Platform::GlobalActor<RARArchiverActor> {};
/// The ZIP-package engine's actor.
struct ZipArchiveActor : Platform::GlobalActor<ZipArchiveActor> {};
/// The minizip engine's operations.
struct MiniZipActor : Platform::GlobalActor<MiniZipActor> {};
/// The minizip engine's extraction walks.
struct UnzipActor : Platform::GlobalActor<UnzipActor> {};

} // namespace FilePacking
