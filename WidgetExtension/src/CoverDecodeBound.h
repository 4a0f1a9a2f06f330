#pragma once

#include <Platform/Image.h>

#include <QByteArray>

#include <optional>

namespace Lumetta {

/// The cover decoder (`setCoverDecoder`) run on a thread of its own and waited for no longer
/// than `coverDecodeBound`, on `Platform::Clock`: its picture, or nothing when it gave none or
/// the bound passed first (and at once for bytes whose decode once passed it). Blocks the
/// caller, which must not be one of the runtime's pool threads: the bound wakes it from there.
std::optional<Platform::Image> decodeCoverWithinBound(const QByteArray& bytes, double side, qint64 maxPixels);

} // namespace Lumetta
