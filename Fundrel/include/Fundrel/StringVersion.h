#pragma once

#include <QString>

#include <compare>
#include <optional>

// Version texts such as '1.10.2'. Any thread.
namespace Fundrel {

/// The text without its dots read as a signed decimal integer ('1.2.3' gives 123); no
/// value when that is empty or not a number.
std::optional<qint64> versionInt(const QString& string);

/// The string compared with the version, runs of ASCII digits by value ('1.10' is higher
/// than '1.9'); less means the string is the lower version.
std::strong_ordering compareTo(const QString& string, const QString& version);

bool isHigherThan(const QString& string, const QString& version);
bool isLowerThan(const QString& string, const QString& version);
bool isEqualTo(const QString& string, const QString& version);
bool isHigherThanOrEqualTo(const QString& string, const QString& version);

} // namespace Fundrel
