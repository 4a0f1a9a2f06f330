#pragma once

#include <QLatin1String>
#include <QString>

#include <cstddef>
#include <optional>

namespace ComicFileFormats::detail {

/// The value of the row whose `rawValue` is exactly `rawValue` (rows have `value` and
/// `rawValue` members); nothing when no row has it.
template <class Row, std::size_t N>
auto valueOfRawValue(const Row (&rows)[N], const QString& rawValue) -> std::optional<decltype(rows[0].value)> {
    for (const Row& row : rows) {
        if (rawValue == QLatin1String(row.rawValue)) {
            return row.value;
        }
    }
    return std::nullopt;
}

} // namespace ComicFileFormats::detail
