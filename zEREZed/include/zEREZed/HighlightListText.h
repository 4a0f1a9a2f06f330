#pragma once

#include <QDateTime>
#include <QString>

namespace zEREZed {

/// A highlight's passage as the highlight list shows it: markup removed, the character
/// references of the page's HTML read back ("&lt;" is "<"), at most 250 characters (a
/// surrogate pair is never cut in half), line breaks removed.
QString highlightListPassage(const QString& content);

/// `date` in the date pattern of the configuration ("MMM dd, YYYY | HH:mm"), in capitals.
/// The pattern's year letters always give the calendar year: the week-based year ("Y")
/// differs from it around New Year and is never what a date line means.
QString highlightListDate(const QDateTime& date, const QString& pattern);

} // namespace zEREZed
