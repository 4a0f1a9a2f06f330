/*
 * Replaces the C allocation functions so that heap bytes in use and their highest count can be
 * read while the program runs. The replacements forward to glibc's own entry points and book each
 * block's usable size in two shared atomics. Calling reset() before some work and peak() after it
 * gives the highest count in between.
 */
#include "HeapPeak.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

#include <malloc.h>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* pointer);
}

namespace {

std::atomic<std::int64_t> inUse{0};
std::atomic<std::int64_t> highest{0};

void added(void* pointer) {
    if (!pointer) {
        return;
    }
    // fetch_add returns the old total, so the size is added again: 100 in use plus a 24-byte block
    // gives 124.
    const std::int64_t now = inUse.fetch_add(std::int64_t(malloc_usable_size(pointer))) +
                             std::int64_t(malloc_usable_size(pointer));
    std::int64_t seen = highest.load();
    // A failed exchange reloads seen, so a higher peak from another thread ends the loop.
    while (now > seen && !highest.compare_exchange_weak(seen, now)) {
    }
}

void removed(void* pointer) {
    if (pointer) {
        inUse.fetch_sub(std::int64_t(malloc_usable_size(pointer)));
    }
}

} // namespace

extern "C" {

void* malloc(size_t size) {
    void* pointer = __libc_malloc(size);
    added(pointer);
    return pointer;
}

void* calloc(size_t count, size_t size) {
    void* pointer = __libc_calloc(count, size);
    added(pointer);
    return pointer;
}

void* realloc(void* pointer, size_t size) {
    // The size must be read before the block may be freed.
    removed(pointer);
    void* moved = __libc_realloc(pointer, size);
    // On failure the old block survives and is counted again; size 0 frees it.
    added(moved ? moved : (size ? pointer : nullptr));
    return moved;
}

void free(void* pointer) {
    removed(pointer);
    __libc_free(pointer);
}

void* memalign(size_t alignment, size_t size) {
    void* pointer = __libc_memalign(alignment, size);
    added(pointer);
    return pointer;
}

void* aligned_alloc(size_t alignment, size_t size) {
    return memalign(alignment, size);
}

int posix_memalign(void** result, size_t alignment, size_t size) {
    void* pointer = memalign(alignment, size);
    if (!pointer) {
        return ENOMEM;
    }
    *result = pointer;
    return 0;
}

} // extern "C"

namespace HeapPeak {

std::int64_t current() {
    return inUse.load();
}

std::int64_t peak() {
    return highest.load();
}

void reset() {
    highest.store(inUse.load());
}

} // namespace HeapPeak
