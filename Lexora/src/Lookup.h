#pragma once

#include <Platform/Bundle.h>
#include <Platform/StringFormat.h>

#include <QList>
#include <QLocale>
#include <QString>

namespace Lexora::detail {

/// The strings bundle "Fundrel_Lexora.bundle", searched once per process (in the main
/// program's resources, next to this library, in the main program's folder) and kept.
/// Stops the program when it is in none of them. Any thread.
const Platform::Bundle& stringsBundle();

/// Looks `key` up in the table "Localizable" of `bundle` and formats it with `arguments`
/// and `locale`. When the key is missing the English `fallback` is used; when the text
/// found does not fit the arguments, the English table's entry and then the English
/// `fallback` are tried, and the mismatch is logged. Never fails. Any thread.
QString lookupIn(const Platform::Bundle& bundle, const QString& key, const QString& fallback,
                 const QList<Platform::FormatArgument>& arguments, const QLocale& locale);

/// `lookupIn` the strings bundle with the current locale: the operation behind every word.
QString lookup(const QString& key, const QString& fallback, const QList<Platform::FormatArgument>& arguments);

} // namespace Lexora::detail
