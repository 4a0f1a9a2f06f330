#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// Character-level comparisons on text: a "character" is an extended grapheme cluster, and
// two characters are equal when they are canonically equivalent. Most texts (paths, file
// names) are made only of code units that are characters of their own, so every function
// takes a fast path on such text and segments only what needs it.
namespace Fundrel::detail {

/// True when every code unit of the text is a character of its own and already in its
/// canonical form (no code unit at or above U+0300, no carriage return).
bool isSimpleText(QStringView text);

/// The text cut into its characters, in order.
QList<QStringView> characters(QStringView text);

/// Canonical equivalence of two whole texts.
bool canonicallyEqual(QStringView a, QStringView b);

/// The number of code units of `text` covered by its first characters when they equal the
/// characters of `prefix`, or -1 when `text` does not begin with `prefix`.
qsizetype matchedPrefixLength(QStringView text, QStringView prefix);

/// The mirror image: code units covered by the last characters when they equal `suffix`.
qsizetype matchedSuffixLength(QStringView text, QStringView suffix);

} // namespace Fundrel::detail
