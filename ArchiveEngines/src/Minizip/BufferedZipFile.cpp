/*
 * Gives minizip its file callbacks over a plain descriptor, with four 16 KiB blocks of cached
 * contents per open file. Opening creates a `BufferedFile`, which the other callbacks receive as
 * their stream pointer until closing deletes it. Seeking and telling touch only the stored
 * position; a read copies from a cached block, loads one when needed, or passes a long remainder
 * straight to the descriptor. Nothing is locked, although reads change both the position and the
 * cache.
 */
#include "Minizip/BufferedZipFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FilePacking::detail {

namespace {

constexpr std::size_t kBlockSize = 16 * 1024;
constexpr int kBlockCount = 4;

struct Block {
    std::vector<char> bytes = std::vector<char>(kBlockSize);
    ZPOS64_T start = 0;
    std::size_t length = 0;

    // A fresh block has length 0 and so holds no position, not even 0.
    bool holds(ZPOS64_T at) const { return at >= start && at < start + length; }
};

// A few blocks, the least recently used replaced: the listing alternates between the
// central directory and each entry's local header, and neither should evict the other.
struct BufferedFile {
    int descriptor = -1;
    ZPOS64_T size = 0;
    ZPOS64_T position = 0;
    Block blocks[kBlockCount];
    // The value of `clock` at each block's last use; unused blocks stay at 0 and are therefore
    // replaced first.
    unsigned long lastUse[kBlockCount] = {};
    unsigned long clock = 0;
    int error = 0;

    int cachedBlock(ZPOS64_T at) const
    {
        for (int i = 0; i < kBlockCount; ++i) {
            if (blocks[i].holds(at))
                return i;
        }
        return -1;
    }
    int leastRecentBlock() const
    {
        return int(std::min_element(lastUse, lastUse + kBlockCount) - lastUse);
    }
};

// Reads up to `count` bytes at `offset`, retrying interrupted and short reads; -1 on error.
ssize_t readAt(int descriptor, char* into, std::size_t count, ZPOS64_T offset)
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(descriptor, into + done, count - done, off_t(offset + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (got == 0)
            break;
        done += std::size_t(got);
    }
    return ssize_t(done);
}

voidpf openFile(voidpf, const void* name, int mode)
{
    if (name == nullptr || (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    // Non-blocking, so that a FIFO never blocks the open; only a regular file is read.
    const int descriptor = ::open(static_cast<const char*>(name), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return nullptr;
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return nullptr;
    }
    auto* file = new BufferedFile;
    file->descriptor = descriptor;
    file->size = ZPOS64_T(info.st_size);
    return file;
}

uLong readFile(voidpf, voidpf stream, void* buffer, uLong size)
{
    auto* file = static_cast<BufferedFile*>(stream);
    char* into = static_cast<char*>(buffer);
    uLong done = 0;
    while (done < size) {
        const ZPOS64_T at = file->position;
        const int cached = file->cachedBlock(at);
        if (cached >= 0) {
            const Block& block = file->blocks[cached];
            file->lastUse[cached] = ++file->clock;
            const std::size_t offset = std::size_t(at - block.start);
            const std::size_t count = std::min<std::size_t>(block.length - offset, size - done);
            std::memcpy(into + done, block.bytes.data() + offset, count);
            done += uLong(count);
            file->position += count;
            continue;
        }
        // A long remainder skips the cache: for a 65536-byte read with 4096 bytes cached, the
        // first pass copies those and this one reads 61440 directly. `readAt` has already retried
        // short reads, so a lower count means the end of the file.
        if (size - done >= kBlockSize) {
            const ssize_t got = readAt(file->descriptor, into + done, size - done, at);
            if (got < 0) {
                file->error = errno;
                break;
            }
            done += uLong(got);
            file->position += ZPOS64_T(got);
            break;
        }
        if (at >= file->size)
            break;
        // minizip looks for the end of the central directory backwards, a kilobyte at a
        // time: a read just before a cached block caches the block that ends with it.
        const ZPOS64_T end = at + (size - done);
        const bool backwards = file->cachedBlock(end) >= 0;
        // With a block cached from 100000, a 1024-byte read at 98976 ends at 100000, so the load
        // starts at 100000 - 16384 = 83616 and serves the next backward steps too. The remainder
        // is under one block here, so the shifted block still covers `at`.
        const ZPOS64_T start = backwards ? (end > kBlockSize ? end - kBlockSize : 0) : at;
        const int replaced = file->leastRecentBlock();
        Block& block = file->blocks[replaced];
        const ssize_t got = readAt(file->descriptor, block.bytes.data(), kBlockSize, start);
        if (got < 0) {
            file->error = errno;
            break;
        }
        block.start = start;
        block.length = std::size_t(got);
        file->lastUse[replaced] = ++file->clock;
        // The next pass copies from the new block. If the file gave too few bytes to reach `at`,
        // stopping here prevents an endless loop.
        if (!block.holds(at))
            break;
    }
    return done;
}

uLong writeFile(voidpf, voidpf stream, const void*, uLong)
{
    static_cast<BufferedFile*>(stream)->error = EBADF;
    return 0;
}

ZPOS64_T tellFile(voidpf, voidpf stream)
{
    return static_cast<BufferedFile*>(stream)->position;
}

long seekFile(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* file = static_cast<BufferedFile*>(stream);
    ZPOS64_T base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = file->position; break;
    case ZLIB_FILEFUNC_SEEK_END: base = file->size; break;
    default: return -1;
    }
    // No system call is needed: reads pass their offset to pread, so the descriptor's own position
    // is never used.
    file->position = base + offset;
    return 0;
}

int closeFile(voidpf, voidpf stream)
{
    auto* file = static_cast<BufferedFile*>(stream);
    const int closed = ::close(file->descriptor);
    delete file;
    return closed == 0 ? 0 : -1;
}

int testError(voidpf, voidpf stream)
{
    // A failed read just returns a short count; this value lets minizip tell an error from the end
    // of the file.
    return static_cast<BufferedFile*>(stream)->error;
}

} // namespace

const zlib_filefunc64_def& bufferedZipFileFunctions()
{
    // The order is fixed by `zlib_filefunc64_def`. The last member, the opaque pointer handed to
    // the callbacks, is null because all state lives in the stream.
    static const zlib_filefunc64_def functions{openFile, readFile, writeFile, tellFile, seekFile, closeFile, testError, nullptr};
    return functions;
}

} // namespace FilePacking::detail
