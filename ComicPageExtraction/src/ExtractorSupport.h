#pragma once

#include <ArchiveEngines/FileInfo.h>
#include <ArchiveEngines/UnpackError.h>
#include <FileSystem/Path.h>
#include <Platform/Concurrency/Async.h>

#include <QList>

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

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

/// The engine of `path` once it has answered its probe (false: `invalidFile` is thrown) and
/// its listing; both engine errors are thrown unchanged.
template <class Engine, class Error>
Platform::Async<std::pair<std::shared_ptr<Engine>, QList<FilePacking::AnyFileInfo>>>
probedAndListed(CoreFileSystem::Path path, Error invalidFile)
{
    const auto engine = std::make_shared<Engine>(path);
    auto probe = engine->isValidFormat();
    if (!co_await std::move(probe))
        throw invalidFile;
    auto listing = engine->contentInfo();
    const auto entries = co_await std::move(listing);
    co_return std::make_pair(engine, asAnyFileInfo(entries));
}

/// Awaits an engine operation for the 7z and ZIP extractors: an `UnpackError` becomes their
/// `extractError`, any other error their `unexpected` (its detail is not carried).
template <class Error, class T>
Platform::Async<T> wrappingEngineErrors(Platform::Async<T> operation)
{
    std::optional<Error> failure;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(operation);
            value = true;
        } else {
            value.emplace(co_await std::move(operation));
        }
    } catch (const FilePacking::UnpackError& error) {
        failure = Error::extractError(error);
    } catch (...) {
        failure = Error::unexpected();
    }
    if (failure)
        throw *failure;
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*value);
}

} // namespace ComicPageExtraction::detail
