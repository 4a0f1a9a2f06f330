/*
 * Runs a caller's work with security scopes open and, unless skipped, under a file coordinator.
 * Single reads and writes share one routine that opens the scope, then coordinates, then runs the
 * work; the combined form does this for two URLs and first refuses certain undownloaded cloud
 * items. Errors from the work reach the caller only after coordination has ended.
 */
#include <FileSystem/SecureAccess.h>
#include <FileSystem/SecureWriteError.h>

#include "CloudProbes.h"

#include <Platform/Files/FileErrors.h>
#include <Platform/Files/SecurityScope.h>

namespace CoreFileSystem::detail {

namespace {

/// Runs the work inside a coordinator's accessor: the work's error is kept and rethrown once
/// the coordinating call has returned, so the coordination ends before the caller sees it.
template <class Coordinate>
void coordinated(const Coordinate& coordinate, const Work& work)
{
    std::exception_ptr failure;
    // A coordinator may return without calling the accessor. This flag turns that into a locking
    // error, so the caller does not take work that never ran for success.
    bool ran = false;
    coordinate([&] {
        ran = true;
        try {
            work();
        } catch (...) {
            // Catches everything, so no exception from the work unwinds through the coordinator.
            failure = std::current_exception();
        }
    });
    if (failure)
        std::rethrow_exception(failure);
    if (!ran)
        Platform::throwCocoaError(Platform::NSFileLockingError, {},
                                  QStringLiteral("The file coordinator did not run the access."));
}

bool isRemoteCloudItem(const QUrl& url)
{
    return isUbiquitousItem(url) && isUbiquitousItemNotDownloaded(url);
}

} // namespace

void runInSecurityScope(const QUrl& scope, const Work& work)
{
    // Held until the work returns or throws. Whether access was granted is not consulted, so the
    // work runs either way.
    Platform::SecurityScopeAccess access(scope);
    work();
}

namespace {

/// The single coordinated access of either kind: the scope, then the coordinator unless skipped.
template <class Coordination, class Coordinate>
void runSingle(const QUrl& scope, const Coordination& coordination, const Coordinate& coordinate, const Work& work)
{
    // Declared before the coordinator, so the scope outlives the whole coordination.
    Platform::SecurityScopeAccess access(scope);
    // Must come before the options are dereferenced below, as a skipped coordination is not
    // expected to hold any.
    if (coordination.isSkip()) {
        work();
        return;
    }
    const auto coordinator = Platform::fileCoordinator();
    coordinated([&](const Platform::FileCoordinator::Accessor& accessor) {
        coordinate(*coordinator, *coordination.options, accessor);
    }, work);
}

} // namespace

void runSecureRead(const QUrl& url, const QUrl& scope, const ReadFileCoordination& coordination, const Work& work)
{
    runSingle(scope, coordination, [&](Platform::FileCoordinator& coordinator, NSFileCoordinatorReadingOptions options,
                                       const Platform::FileCoordinator::Accessor& accessor) {
        coordinator.coordinateReading(url, options, accessor);
    }, work);
}

void runSecureWrite(const QUrl& url, const QUrl& scope, const WriteFileCoordination& coordination, const Work& work)
{
    runSingle(scope, coordination, [&](Platform::FileCoordinator& coordinator, NSFileCoordinatorWritingOptions options,
                                       const Platform::FileCoordinator::Accessor& accessor) {
        coordinator.coordinateWriting(url, options, accessor);
    }, work);
}

void runSecureReadWrite(const QUrl& url, const QUrl& scope, const ReadFileCoordination& readCoordination,
                        const QUrl& writeURL, const QUrl& writeScope, const WriteFileCoordination& writeCoordination,
                        const Work& work)
{
    // Declared in opening order; the accesses end in the same order on every way out.
    std::optional<Platform::SecurityScopeAccess> readAccess(std::in_place, scope);
    std::optional<Platform::SecurityScopeAccess> writeAccess(std::in_place, writeScope);
    // Plain destructors would close the write access first. This object is declared after both, so
    // it is destroyed before them and resets them in opening order, also when an exception leaves
    // the function.
    struct CloseInOpeningOrder {
        std::optional<Platform::SecurityScopeAccess>& first;
        std::optional<Platform::SecurityScopeAccess>& second;
        ~CloseInOpeningOrder()
        {
            first.reset();
            second.reset();
        }
    } closer{readAccess, writeAccess};

    // One skipped side turns off coordination for both, and the cloud checks below are then not
    // made.
    if (readCoordination.isSkip() || writeCoordination.isSkip()) {
        work();
        return;
    }
    const auto coordinator = Platform::fileCoordinator();
    // Moves are exempt from the cloud checks. For other writes the source is checked before the
    // destination, and a refusal comes before the work starts.
    if (*writeCoordination.options != NSFileCoordinatorWritingOptions::forMoving) {
        if (isRemoteCloudItem(url))
            throw SecureWriteError(SecureWriteError::Case::forbiddenRemoteCloudFileReadInAWriteOperation);
        if (isRemoteCloudItem(writeURL))
            throw SecureWriteError(SecureWriteError::Case::remoteCloudFileWriteIsForbidden);
    }
    coordinated([&](const Platform::FileCoordinator::Accessor& accessor) {
        // Both URLs are claimed in a single call instead of nesting a write inside a read, where
        // two such operations could end up waiting for each other.
        coordinator->coordinateReadingWriting(url, *readCoordination.options, writeURL, *writeCoordination.options,
                                              accessor);
    }, work);
}

} // namespace CoreFileSystem::detail
