#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace Fundrel {

/// The page sort key of a file name: "#" becomes a space, every run of up to 14 ASCII
/// digits becomes its value in exactly 15 digits ('007' and '7' alike), white-space runs
/// become one space, and the result is lower-cased with the current locale's rules.
/// 'Page 7.jpg' gives 'page 000000000000007.jpg'. Runs of 15 or more digits, runs with
/// digits of other scripts and values beyond 64 bits stay as they are. Any thread.
QString alphabeticallySortable(const QString& string);

/// The text of every non-overlapping match of the pattern, left to right. Matching always
/// ignores case and uses Unicode classes; `options` is accepted and has no effect. An
/// invalid pattern gives an empty list. Any thread.
QStringList matches(const QString& string, const QString& pattern,
                    QRegularExpression::PatternOptions options = {});

} // namespace Fundrel
