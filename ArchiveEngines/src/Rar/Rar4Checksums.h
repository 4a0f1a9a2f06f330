#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace FilePacking::detail {

/// What a RAR 4 file header promises about an entry stored without compression.
struct StoredChecksum {
    std::uint32_t crc32 = 0;
    std::uint64_t unpackedSize = 0;
};

/// libarchive checks the CRC-32 of compressed RAR 4 entries and of every RAR 5 entry, but
/// not of RAR 4 entries stored as they are, the usual way comic pages are packed. This
/// reads the file headers of a RAR 4 archive (seeking past the data, never reading it) and
/// gives, per file header in order, the checksum of each plain stored, unencrypted,
/// unsplit entry. Anything else, and any file that is not a RAR 4 archive starting with
/// its marker, gives no value for that position (or an empty list).
/// `upTo` stops the walk after that many file headers (the entries before a page).
std::vector<std::optional<StoredChecksum>> rar4StoredChecksums(const QString& path,
                                                               std::optional<std::uint64_t> upTo = std::nullopt);

} // namespace FilePacking::detail
