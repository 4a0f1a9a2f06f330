#pragma once

#include <QtGlobal>

#include <optional>

namespace Fundrel::detail {

/// The guard's decision for an estimate against an available-memory figure (nothing when
/// the system gives none; a known 0 means none is left). Throws `ImageMemoryError`.
void checkEstimateFits(quint64 estimate, std::optional<quint64> availableMemory);

} // namespace Fundrel::detail
