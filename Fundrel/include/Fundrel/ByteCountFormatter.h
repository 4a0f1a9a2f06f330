#pragma once

#include <QString>

#include <optional>

namespace Fundrel {

/// Byte counts for display and back, counting 1024 bytes to the kilobyte. Any thread.
class ByteCountFormatter {
public:
    /// The display text of a count in the current locale's number form: "Zero KB",
    /// "1 byte", "512 bytes", "12 KB", "1.5 MB", "1.46 GB", up to exabytes. Kilobytes show
    /// no decimals, megabytes one, larger units two; trailing zeros are dropped.
    static QString formatted(qint64 size);

    /// The first byte count written in the text as a number, one space and one of the
    /// units "KB", "MB", "GB" (1024-based) or "KiB", "MiB", "GiB" (letter case exact); a
    /// decimal comma reads as a point ('1,5 MB' is 1,572,864). No value when there is none,
    /// or when the count lies beyond the signed 64-bit range.
    static std::optional<qint64> bytes(const QString& from);
};

} // namespace Fundrel
