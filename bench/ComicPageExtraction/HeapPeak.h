#pragma once

#include <cstdint>

// Heap bytes in use by the whole process, counted by replacing malloc and its family for this
// program (the decoders' libraries and Qt allocate through them), and the highest count since
// the last reset. Any thread.
namespace HeapPeak {

std::int64_t current();
std::int64_t peak();
/// Makes the peak the current count.
void reset();

} // namespace HeapPeak
