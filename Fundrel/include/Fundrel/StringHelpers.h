#pragma once

#include <QString>

#include <optional>

// Small string helpers: emptiness, joining, trimming and character access by offset.
// Any thread.
namespace Fundrel {

/// No value for an empty string, else the string.
std::optional<QString> nilIfEmpty(const QString& string);

bool isNotEmpty(const QString& string);

/// Always true: callers test with it that the library is linked.
bool worksExtension(const QString& string);

/// The string, then the separator and the other string when there is one (an empty other
/// string still adds the separator).
QString adding(const QString& string, const std::optional<QString>& other, const QString& separator);

/// The character (grapheme cluster) at the offset; no value when the offset is negative
/// or not below the number of characters.
std::optional<QString> characterAt(const QString& string, qsizetype offset);

/// The characters from `lower` through `upper`, both included; no value unless
/// 0 <= lower <= upper < number of characters.
std::optional<QString> charactersInClosedRange(const QString& string, qsizetype lower, qsizetype upper);

/// The characters from `lower` up to, not including, `upper`; no value unless
/// 0 <= lower <= upper <= number of characters.
std::optional<QString> charactersInRange(const QString& string, qsizetype lower, qsizetype upper);

/// Both ends trimmed of spaces and tabs (white space without line breaks).
QString trimmingSpaces(const QString& string);

/// Both ends trimmed of white space and line breaks.
QString trimmingSpacesAndNewLines(const QString& string);

/// Both ends trimmed of every character that occurs in `charset`.
QString trimming(const QString& string, const QString& stringCharset);

} // namespace Fundrel
