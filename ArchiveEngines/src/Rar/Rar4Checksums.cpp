/*
 * Walks the block headers of a RAR 4 file and collects the CRC-32 and size of entries stored
 * without compression. Each turn reads a 7-byte base header, then the rest of that header, and
 * jumps over the data to the next block. Damage, truncation or the end block stops the walk, and
 * what was gathered so far is returned.
 */
#include "Rar/Rar4Checksums.h"

#include <QFile>

namespace FilePacking::detail {

namespace {

constexpr char kMarker[] = "Rar!\x1a\x07\x00";
constexpr int kBaseHeaderSize = 7;
constexpr int kFileHeader = 0x74;
constexpr int kEndOfArchive = 0x7B;
constexpr std::uint32_t kLongBlock = 0x8000;
constexpr std::uint32_t kSplitBefore = 0x01;
constexpr std::uint32_t kSplitAfter = 0x02;
constexpr std::uint32_t kEncrypted = 0x04;
constexpr std::uint32_t kLargeSizes = 0x100;
constexpr int kStoredMethod = 0x30;

// Reads `count` bytes as a little-endian number, starting from the last: the bytes 34 12 (hex)
// give 0x1234. It checks no bounds, so callers compare the header size first.
std::uint64_t le(const QByteArray& bytes, int at, int count)
{
    std::uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

} // namespace

std::vector<std::optional<StoredChecksum>> rar4StoredChecksums(const QString& path, std::optional<std::uint64_t> upTo)
{
    std::vector<std::optional<StoredChecksum>> checksums;
    // Unbuffered: only the header bytes are read, never the data between them.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || file.read(7) != QByteArray(kMarker, 7))
        return checksums;
    qint64 position = 7;
    while (!upTo || checksums.size() < *upTo) {
        if (!file.seek(position))
            break;
        const QByteArray base = file.read(kBaseHeaderSize);
        if (base.size() < kBaseHeaderSize)
            break;
        const int type = static_cast<unsigned char>(base[2]);
        const auto flags = static_cast<std::uint32_t>(le(base, 3, 2));
        const auto headerSize = static_cast<qint64>(le(base, 5, 2));
        // A smaller size would make the next read length negative and could keep the walk from
        // moving forward.
        if (headerSize < kBaseHeaderSize || type == kEndOfArchive)
            break;
        const QByteArray header = base + file.read(headerSize - kBaseHeaderSize);
        if (header.size() < headerSize)
            break;
        std::uint64_t dataSize = 0;
        if ((flags & kLongBlock) && headerSize >= 11)
            dataSize = le(header, 7, 4);
        if (type == kFileHeader) {
            if (headerSize < 32)
                break;
            std::uint64_t unpacked = le(header, 11, 4);
            if ((flags & kLargeSizes) && headerSize >= 40) {
                // Large entries keep the upper 32 bits of their sizes apart: low 0 and high 1 give
                // 1 << 32, or 4 GiB.
                dataSize |= le(header, 32, 4) << 32;
                unpacked |= le(header, 36, 4) << 32;
            }
            const bool plain = static_cast<unsigned char>(header[25]) == kStoredMethod
                && !(flags & (kEncrypted | kSplitBefore | kSplitAfter));
            // An entry that does not qualify still takes a place, so positions keep matching the
            // order of the file headers.
            checksums.push_back(plain ? std::optional(StoredChecksum {static_cast<std::uint32_t>(le(header, 16, 4)), unpacked})
                                      : std::nullopt);
        }
        // Checked before the cast to qint64, where a huge 64-bit size would turn negative and move
        // the walk backwards.
        if (dataSize > static_cast<std::uint64_t>(file.size()))
            break;
        position += headerSize + static_cast<qint64>(dataSize);
    }
    return checksums;
}

} // namespace FilePacking::detail
