#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Common runs of characters and of whole words, for short texts such as titles (the
// search keeps a table of one cell per pair of characters). Any thread.
namespace Fundrel {

/// Every longest run of characters common to both strings, in the order found (a run of
/// `str1` may repeat when it matches at several places of `str2`). Callers take the first.
QStringList largestCommonSubString(const QString& str1, const QString& str2);

/// The longest run of whole words common to all strings, folded pairwise from the left; a
/// string sharing no whole word with the value so far restarts the fold from the next one
/// ('Alpha 1', 'Beta 2', 'Beta 3' give 'Beta 3'). No value when the result is empty.
std::optional<QString> largestCommonSubwords(const QStringList& strings);

} // namespace Fundrel
