#pragma once

#include <Platform/Files/FileCoordinator.h>

#include <QUrl>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

// Security-scoped and coordinated access: the one way the layer, and every module above it,
// touches file content and metadata. A block runs with the scope of a URL open and, where
// coordination applies, inside a coordinated read, write, or read of one item with a write of
// another. Everything is synchronous: the block runs on the calling thread before the call
// returns; its value is returned and its error rethrown unchanged, after the coordination has
// ended and the scopes are closed. A scope whose start is refused is no error: the block runs
// anyway and no stop is made. Calls nest freely.
namespace CoreFileSystem {

using Platform::NSFileCoordinatorReadingOptions;
using Platform::NSFileCoordinatorWritingOptions;

/// How a read is coordinated: with options, or skipped.
struct ReadFileCoordination {
    std::optional<NSFileCoordinatorReadingOptions> options;
    static ReadFileCoordination skip() { return {}; }
    static ReadFileCoordination with(NSFileCoordinatorReadingOptions o) { return {o}; }
    bool isSkip() const { return !options; }
    friend bool operator==(const ReadFileCoordination&, const ReadFileCoordination&) = default;
};

/// How a write is coordinated: with options, or skipped.
struct WriteFileCoordination {
    std::optional<NSFileCoordinatorWritingOptions> options;
    static WriteFileCoordination skip() { return {}; }
    static WriteFileCoordination with(NSFileCoordinatorWritingOptions o) { return {o}; }
    bool isSkip() const { return !options; }
    friend bool operator==(const WriteFileCoordination&, const WriteFileCoordination&) = default;
};

namespace detail {

using Work = std::function<void()>;

void runInSecurityScope(const QUrl& scope, const Work& work);
void runSecureRead(const QUrl& url, const QUrl& scope, const ReadFileCoordination& coordination, const Work& work);
void runSecureWrite(const QUrl& url, const QUrl& scope, const WriteFileCoordination& coordination, const Work& work);
void runSecureReadWrite(const QUrl& url, const QUrl& scope, const ReadFileCoordination& readCoordination,
                        const QUrl& writeURL, const QUrl& writeScope, const WriteFileCoordination& writeCoordination,
                        const Work& work);

/// Runs `block` through `runner` (which calls the work it is given once, or throws) and
/// returns the block's value.
template <class Block, class Runner>
auto capturing(Block& block, const Runner& runner)
{
    using Result = std::invoke_result_t<Block&>;
    if constexpr (std::is_void_v<Result>) {
        runner(Work([&] { block(); }));
    } else {
        std::optional<Result> result;
        runner(Work([&] { result.emplace(block()); }));
        return std::move(*result);
    }
}

} // namespace detail

/// Opens the scope of `url`, runs the block, closes the scope.
template <class Block> auto getSecurityScope(const QUrl& url, Block&& block)
{
    return detail::capturing(block, [&](const detail::Work& work) { detail::runInSecurityScope(url, work); });
}

/// A single read of `url` with the scope of `securityScope` open, coordinated unless skipped.
/// Throws the coordinator's error (the block did not run) or the block's.
template <class Block>
auto secureRead(const QUrl& url, const QUrl& securityScope, const ReadFileCoordination& fileCoordination, Block&& block)
{
    return detail::capturing(block, [&](const detail::Work& work) {
        detail::runSecureRead(url, securityScope, fileCoordination, work);
    });
}

/// A single write of `url` with the scope of `securityScope` open, coordinated unless skipped.
template <class Block>
auto secureWrite(const QUrl& url, const QUrl& securityScope, const WriteFileCoordination& fileCoordination, Block&& block)
{
    return detail::capturing(block, [&](const detail::Work& work) {
        detail::runSecureWrite(url, securityScope, fileCoordination, work);
    });
}

/// One coordinated access that reads `url` and writes `writeURL`, both scopes open (read scope
/// first; they close in the same order). One skipped side runs the block uncoordinated. Unless
/// the writing options are exactly for-moving, a side that is a cloud item not downloaded is
/// refused with `SecureWriteError` (the read side is probed first) and the block does not run.
template <class Block>
auto secureRead(const QUrl& url, const QUrl& securityScope, const ReadFileCoordination& readFileCoordination,
                const QUrl& writeURL, const QUrl& writeSecurityScope, const WriteFileCoordination& writeFileCoordination,
                Block&& block)
{
    return detail::capturing(block, [&](const detail::Work& work) {
        detail::runSecureReadWrite(url, securityScope, readFileCoordination, writeURL, writeSecurityScope,
                                   writeFileCoordination, work);
    });
}

} // namespace CoreFileSystem
