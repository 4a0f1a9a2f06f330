#pragma once

#include <ArchiveEngines/FileInfo.h>

#include <QList>

#include <memory>

namespace ComicPageExtraction::detail {

/// An engine's own entries, held as any `FileInfo`, in the engine's order.
template <class Entry>
QList<FilePacking::AnyFileInfo> asAnyFileInfo(const QList<Entry>& entries)
{
    QList<FilePacking::AnyFileInfo> list;
    list.reserve(entries.size());
    for (const Entry& entry : entries)
        list.append(std::make_shared<const Entry>(entry));
    return list;
}

} // namespace ComicPageExtraction::detail
