#pragma once

#include <QUrl>

#include <functional>
#include <Platform/Files/ProviderSlot.h>

#include <memory>

#include <Platform/Files/OptionSet.h>

namespace Platform {

/// The platform's reading-option set of file coordination (raw values are the platform's).
struct NSFileCoordinatorReadingOptions : OptionSet<NSFileCoordinatorReadingOptions> {
    using OptionSet::OptionSet;
    static const NSFileCoordinatorReadingOptions withoutChanges;                   // 1
    static const NSFileCoordinatorReadingOptions resolvesSymbolicLink;             // 2
    static const NSFileCoordinatorReadingOptions immediatelyAvailableMetadataOnly; // 4
    static const NSFileCoordinatorReadingOptions forUploading;                     // 8
};
inline constexpr NSFileCoordinatorReadingOptions NSFileCoordinatorReadingOptions::withoutChanges{1};
inline constexpr NSFileCoordinatorReadingOptions NSFileCoordinatorReadingOptions::resolvesSymbolicLink{2};
inline constexpr NSFileCoordinatorReadingOptions NSFileCoordinatorReadingOptions::immediatelyAvailableMetadataOnly{4};
inline constexpr NSFileCoordinatorReadingOptions NSFileCoordinatorReadingOptions::forUploading{8};

/// The platform's writing-option set of file coordination.
struct NSFileCoordinatorWritingOptions : OptionSet<NSFileCoordinatorWritingOptions> {
    using OptionSet::OptionSet;
    static const NSFileCoordinatorWritingOptions forDeleting;                    // 1
    static const NSFileCoordinatorWritingOptions forMoving;                      // 2
    static const NSFileCoordinatorWritingOptions forMerging;                     // 4
    static const NSFileCoordinatorWritingOptions forReplacing;                   // 8
    static const NSFileCoordinatorWritingOptions contentIndependentMetadataOnly; // 16
};
inline constexpr NSFileCoordinatorWritingOptions NSFileCoordinatorWritingOptions::forDeleting{1};
inline constexpr NSFileCoordinatorWritingOptions NSFileCoordinatorWritingOptions::forMoving{2};
inline constexpr NSFileCoordinatorWritingOptions NSFileCoordinatorWritingOptions::forMerging{4};
inline constexpr NSFileCoordinatorWritingOptions NSFileCoordinatorWritingOptions::forReplacing{8};
inline constexpr NSFileCoordinatorWritingOptions NSFileCoordinatorWritingOptions::contentIndependentMetadataOnly{16};

/// File coordination: runs an accessor while other processes are kept off the item.
///
/// Each call runs the accessor on the calling thread before it returns, or throws the
/// coordination's error (an `NSErrorException`) without running it. The accessor must not
/// throw; the caller catches its outcome itself. Calls may block while another process holds
/// the item. Implementations are used from any thread.
class FileCoordinator {
public:
    using Accessor = std::function<void()>;
    virtual ~FileCoordinator() = default;

    virtual void coordinateReading(const QUrl& url, NSFileCoordinatorReadingOptions options,
                                   const Accessor& accessor) = 0;
    virtual void coordinateWriting(const QUrl& url, NSFileCoordinatorWritingOptions options,
                                   const Accessor& accessor) = 0;
    virtual void coordinateReadingWriting(const QUrl& readURL, NSFileCoordinatorReadingOptions readOptions,
                                          const QUrl& writeURL, NSFileCoordinatorWritingOptions writeOptions,
                                          const Accessor& accessor) = 0;
};

/// Coordination by advisory locks (`flock`), shared with every process that locks the same way.
///
/// Reads take a shared lock on the item; writes an exclusive one, except content-independent
/// metadata writes, which share (they do not change what readers see). An item that does not
/// exist yet is written under an exclusive lock on its parent folder. An item that cannot be
/// opened to be locked is not locked: the accessor reports the access failure itself. Locks of
/// one call are taken in a fixed order (device, inode) so that two calls cannot deadlock, and a
/// thread that already holds a lock on an item does not lock it again (nested accesses).
class FlockFileCoordinator : public FileCoordinator {
public:
    void coordinateReading(const QUrl& url, NSFileCoordinatorReadingOptions options,
                           const Accessor& accessor) override;
    void coordinateWriting(const QUrl& url, NSFileCoordinatorWritingOptions options,
                           const Accessor& accessor) override;
    void coordinateReadingWriting(const QUrl& readURL, NSFileCoordinatorReadingOptions readOptions,
                                  const QUrl& writeURL, NSFileCoordinatorWritingOptions writeOptions,
                                  const Accessor& accessor) override;
};

/// The process-wide coordinator (a `FlockFileCoordinator` until replaced).
std::shared_ptr<FileCoordinator> fileCoordinator();
/// Replaces the process-wide coordinator (null restores the default); returns the previous one.
std::shared_ptr<FileCoordinator> setFileCoordinator(std::shared_ptr<FileCoordinator> coordinator);

/// Installs a provider for the life of the object, then puts the previous one back (tests).
template <class Provider>
using ScopedFileCoordinator = ScopedProvider<Provider, FileCoordinator, &setFileCoordinator>;

} // namespace Platform
