#pragma once

#include <ArchiveEngines/FileInfo.h>

#include <QDateTime>
#include <QList>

namespace FilePacking {

/// What one whole-archive extraction did: when it began (before the archive was opened),
/// when it ended, and the entries that were written, in listing order (skipped entries are
/// absent).
struct UnpackContentSummary {
    QDateTime startDate;
    QDateTime finishDate;
    QList<AnyFileInfo> unpackedFiles;
};

} // namespace FilePacking
