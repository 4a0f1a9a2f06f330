/*
 * Watches a folder and publishes what changed in its list of items. Starting launches two
 * independent tasks: one lists the folder as a baseline, the other opens an inotify descriptor
 * away from the main actor and attaches a notifier on it. Events are only a signal: they are
 * drained, debounced and answered with a fresh listing, whose difference from m_latestContent
 * becomes the new state. Tasks and callbacks hold the monitor weakly, so pending work does not
 * keep it alive for long.
 */
#include <Utilities/Debouncer.h>
#include <Utilities/SecureFileMonitor.h>

#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/Files/FileCoordinator.h>

#include <QFile>
#include <QSocketNotifier>

#include <sys/inotify.h>
#include <unistd.h>

namespace Utilities {

using CoreFileSystem::Path;
using Listing = std::optional<QList<Path>>;

namespace {

// The changes of the folder itself and of its list of items. Reads and writes of the
// items' contents are left out: listing the folder reads it, and that must not wake the
// monitor again.
constexpr uint32_t folderEvents = IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                  IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

} // namespace

/// The folder opened for event notification: an inotify descriptor watching it, closed
/// when this goes away.
class SecureFileMonitor::FolderEvents {
public:
    /// Nothing when the folder cannot be watched.
    static std::shared_ptr<FolderEvents> open(const QString& absolutePath) {
        // Non-blocking mode is what lets drain() stop once the queue is empty. The close-on-exec
        // flag keeps the descriptor out of programs started later.
        const int descriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (descriptor == -1) {
            return nullptr;
        }
        // Owned before the watch is added, so the failure return below closes the descriptor.
        auto events = std::make_shared<FolderEvents>(descriptor);
        // IN_ONLYDIR makes this fail for a path that is not a folder.
        if (inotify_add_watch(descriptor, QFile::encodeName(absolutePath).constData(), folderEvents) == -1) {
            return nullptr;
        }
        return events;
    }

    // Takes ownership of the descriptor; copying is disabled because two owners would close it
    // twice.
    explicit FolderEvents(int descriptor) : m_descriptor(descriptor) {}
    ~FolderEvents() { ::close(m_descriptor); }
    FolderEvents(const FolderEvents&) = delete;
    FolderEvents& operator=(const FolderEvents&) = delete;

    int descriptor() const { return m_descriptor; }

    /// Reads the pending events: only their arrival matters.
    void drain() const {
        // Aligned for the event structure. The size limits one read, not the total, as drain()
        // keeps reading.
        alignas(inotify_event) char buffer[4096];
        // Ends at -1 when nothing is pending.
        while (::read(m_descriptor, buffer, sizeof buffer) > 0) {
        }
    }

private:
    int m_descriptor;
};

// Creation goes through a shared_ptr because weak_from_this() yields a usable pointer only for an
// object owned by one.
std::shared_ptr<SecureFileMonitor> SecureFileMonitor::make(
    Path path, std::shared_ptr<CoreFileSystem::SecureFileManager> fileManager) {
    if (!fileManager) {
        fileManager = std::make_shared<CoreFileSystem::SecureFileManager>();
    }
    return std::shared_ptr<SecureFileMonitor>(new SecureFileMonitor(std::move(path), std::move(fileManager)));
}

SecureFileMonitor::SecureFileMonitor(Path path, std::shared_ptr<CoreFileSystem::SecureFileManager> fileManager)
    : m_path(std::move(path)), m_fileManager(std::move(fileManager)),
      m_contentUpdatesDebouncer(Debouncer::make(0.5)) {}

SecureFileMonitor::~SecureFileMonitor() = default;

// Does nothing when already watching or starting, or when the path does not exist.
void SecureFileMonitor::startMonitoring() {
    if (m_source || m_monitoredFolder || m_starting) {
        return;
    }
    if (!CoreFileSystem::SecureFileManager::default_().fileExists(m_path)) {
        return;
    }
    m_latestContent.clear();
    // Covers the time until openFolder() reports back, when neither the folder nor the notifier is
    // set and a second call would otherwise start again.
    m_starting = true;
    const std::weak_ptr<SecureFileMonitor> weak = weak_from_this();
    Platform::Task<void>::on(Platform::MainActor::shared(), [weak] { return takeBaseline(weak); });
    Platform::Task<void>::detached([weak, path = m_path] { return openFolder(weak, path); });
}

// The notifier goes at once, so no further activations arrive; the descriptor is released later on
// the main actor.
void SecureFileMonitor::stopMonitoring() {
    if (!m_source) {
        return;
    }
    m_source.reset();
    // Closing the folder follows on the main actor, as the cancellation of an event source does.
    Platform::Task<void>::on(Platform::MainActor::shared(), [weak = weak_from_this(), path = m_path] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        try {
            // Releases the folder inside a coordinated read, the same way openFolder() opens it.
            path.secureRead(Platform::NSFileCoordinatorReadingOptions::withoutChanges,
                            [&] { self->m_monitoredFolder.reset(); });
        } catch (...) {
            // The scope or coordination could not be had: the descriptor is closed all the same.
        }
        self->m_monitoredFolder.reset();
        self->m_source.reset();
    });
}

Platform::Async<void> SecureFileMonitor::openFolder(std::weak_ptr<SecureFileMonitor> monitor, Path path) {
    std::shared_ptr<FolderEvents> events;
    try {
        path.secureRead(Platform::NSFileCoordinatorReadingOptions::withoutChanges,
                        [&] { events = FolderEvents::open(path.absolutePath()); });
    } catch (...) {
        // A folder that cannot be reached is not watched; there is no one to tell.
    }
    // The members are touched only after this switch; the opening above works on its own copy of
    // the path.
    co_await Platform::MainActor::shared().enter();
    if (const auto self = monitor.lock()) {
        // Cleared even when opening failed, so that a later startMonitoring() can try again.
        self->m_starting = false;
        if (events) {
            self->attach(std::move(events));
        }
    }
}

void SecureFileMonitor::attach(std::shared_ptr<FolderEvents> events) {
    // QSocketNotifier does not own its descriptor, so this member keeps the folder open while the
    // notifier uses it.
    m_monitoredFolder = events;
    m_source = std::make_unique<QSocketNotifier>(events->descriptor(), QSocketNotifier::Read);
    // The notifier is also the context object, so destroying it removes the connection.
    QObject::connect(m_source.get(), &QSocketNotifier::activated, m_source.get(),
                     [weak = weak_from_this(), folder = std::weak_ptr<FolderEvents>(events)] {
                         if (const auto opened = folder.lock()) {
                             // Unread events would leave the descriptor readable and activate the
                             // notifier again and again.
                             opened->drain();
                         }
                         if (const auto self = weak.lock()) {
                             self->handleEvents();
                         }
                     });
}

void SecureFileMonitor::handleEvents() {
    if (!m_source) {
        return;
    }
    // A burst of events, such as many files copied in, leads to fewer listings.
    m_contentUpdatesDebouncer->debounce(std::nullopt, [weak = weak_from_this()]() -> Platform::Async<void> {
        Platform::Task<void>::on(Platform::MainActor::shared(), [weak] { return refreshContent(weak); });
        co_return;
    });
}

// Lists the folder in a detached task. No value means the content is unknown, which differs from
// an empty list, a folder known to have no items.
Platform::Async<Listing> SecureFileMonitor::folderContent(std::weak_ptr<SecureFileMonitor> monitor) {
    Platform::Task<Listing> listing;
    if (const auto self = monitor.lock()) {
        // Copies of the file manager pointer and the path let the listing run without holding the
        // monitor.
        listing = Platform::Task<Listing>::detached([fileManager = self->m_fileManager, path = self->m_path]() -> Listing {
            try {
                return fileManager->contentsOfDirectory(path, std::nullopt, {});
            } catch (...) {
                // Unknown content: the caller keeps what it knew.
                return std::nullopt;
            }
        });
    } else {
        co_return std::nullopt;
    }
    try {
        co_return co_await listing.cancellableValue();
    } catch (...) {
        co_return std::nullopt;
    }
}

// Records the starting content without publishing a state. If the listing fails, the content stays
// as startMonitoring() cleared it.
Platform::Async<void> SecureFileMonitor::takeBaseline(std::weak_ptr<SecureFileMonitor> monitor) {
    const Listing content = co_await folderContent(monitor);
    if (const auto self = monitor.lock(); self && content) {
        self->m_latestContent = *content;
    }
}

Platform::Async<void> SecureFileMonitor::refreshContent(std::weak_ptr<SecureFileMonitor> monitor) {
    const Listing fresh = co_await folderContent(monitor);
    const auto self = monitor.lock();
    // A failed listing keeps the earlier content, so the next successful one still reports the
    // differences.
    if (!self || !fresh) {
        co_return;
    }
    const QSet<Path> now(fresh->cbegin(), fresh->cend());
    const QSet<Path> before(self->m_latestContent.cbegin(), self->m_latestContent.cend());
    // With a and b before, and b and c now, additions are c and deletions are a. A rename
    // therefore shows as one of each.
    Change change{now - before, before - now};
    if (!change.additions.isEmpty() || !change.deletions.isEmpty()) {
        self->m_state.set(State::contentChanged(std::move(change)));
    } else {
        // Something happened but the set of paths is the same, as after an attribute change.
        self->m_state.set(State::contentUpdated());
    }
    self->m_latestContent = *fresh;
}

} // namespace Utilities
