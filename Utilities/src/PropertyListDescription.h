#pragma once

#include <QString>
#include <QVariantMap>

namespace Utilities::detail {

/// The platform dictionary's multi-line, property-list-like description:
/// "{\n    key = value;\n}", nested dictionaries and lists indented by four spaces,
/// texts quoted unless they are plain words.
QString propertyListDescription(const QVariantMap& dictionary);

} // namespace Utilities::detail
