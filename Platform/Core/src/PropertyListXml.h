#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace Platform::detail {

/// Reads an XML property list whose root is a dictionary: dict → QVariantMap, array →
/// QVariantList, string → QString, integer → qint64, real → double, true/false → bool
/// (other element kinds are left out). No DTD or external entity is read; nesting deeper
/// than 32 levels is refused. Nothing, with `error` set, for a malformed document.
std::optional<QVariantMap> parsePropertyListXml(const QByteArray& data, QString* error);

} // namespace Platform::detail
