#pragma once

#include <QtGlobal>

namespace Fundrel::detail {

/// The guard's decision for an estimate against an available-memory figure (0 meaning
/// that the system gives none). Throws `ImageMemoryError`.
void checkEstimateFits(quint64 estimate, quint64 availableMemory);

} // namespace Fundrel::detail
