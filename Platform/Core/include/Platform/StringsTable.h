#pragma once

#include <Platform/StringFormat.h>

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace Platform {

/// Parses a ".strings" table: the old-style property-list text form
/// (`"key" = "value";`, unquoted words, `"key";` as a short form of `"key" = "key";`,
/// /* */ and // comments, the escapes \n \t \r \" \\ \' \a \b \f \v, \Uxxxx, \uxxxx and
/// octal \nnn), UTF-8 or UTF-16 with a byte-order mark, optionally wrapped in { }; or
/// the XML property-list form of a dictionary of strings.
/// Returns nothing and sets `error` (when given) for a malformed file. Any thread.
std::optional<QHash<QString, QString>> parseStringsTable(const QByteArray& data, QString* error = nullptr);

/// Parses a ".stringsdict" table (XML property list): per key, its
/// NSStringLocalizedFormatKey and, for each variable of type NSStringPluralRuleType, its
/// NSStringFormatValueTypeKey and its zero/one/two/few/many/other variants. Entries without
/// a format key are left out. Never reads a DTD or an external entity.
/// Returns nothing and sets `error` (when given) for a malformed file. Any thread.
std::optional<QHash<QString, LocalizedFormat>> parseStringsDictionary(const QByteArray& data,
                                                                      QString* error = nullptr);

} // namespace Platform
