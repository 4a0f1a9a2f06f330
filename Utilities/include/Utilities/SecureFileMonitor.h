#pragma once

#include <FileSystem/Path.h>
#include <FileSystem/SecureFileManager.h>

#include <Platform/Concurrency/Async.h>
#include <Platform/Concurrency/Published.h>

#include <QList>
#include <QSet>

#include <memory>
#include <optional>

class QSocketNotifier;

namespace Utilities {

class Debouncer;

/// Watches one folder and publishes which items appeared and disappeared since the last look.
///
/// The kernel's file-system events for the folder (inotify) are let settle for half a
/// second, then the folder is listed again and compared with the previous listing. A
/// listing that fails is no listing: the previous one is kept and nothing is published,
/// rather than every item being reported as deleted.
///
/// Main thread only: make it, start and stop it, and read `state` there; `statePublisher()`
/// calls its subscribers on the main thread. Every handler and task holds the monitor
/// weakly; destroying it stops watching and closes the folder.
class SecureFileMonitor : public std::enable_shared_from_this<SecureFileMonitor> {
public:
    struct Change {
        QSet<CoreFileSystem::Path> additions;
        QSet<CoreFileSystem::Path> deletions;
        bool operator==(const Change&) const = default;
    };

    class State {
    public:
        enum class Kind { contentChanged, idle, contentUpdated };

        static State contentChanged(Change change) { return State(Kind::contentChanged, std::move(change)); }
        static State idle() { return State(Kind::idle, std::nullopt); }
        static State contentUpdated() { return State(Kind::contentUpdated, std::nullopt); }

        Kind kind() const { return m_kind; }
        /// The change of `contentChanged`.
        const std::optional<Change>& change() const { return m_change; }
        bool operator==(const State&) const = default;

    private:
        State(Kind kind, std::optional<Change> change) : m_kind(kind), m_change(std::move(change)) {}
        Kind m_kind;
        std::optional<Change> m_change;
    };

    /// A monitor of the folder, not yet watching, listing it with a file manager of its own
    /// (or the given one). Never fails.
    static std::shared_ptr<SecureFileMonitor> make(
        CoreFileSystem::Path path, std::shared_ptr<CoreFileSystem::SecureFileManager> fileManager = nullptr);
    ~SecureFileMonitor();
    SecureFileMonitor(const SecureFileMonitor&) = delete;
    SecureFileMonitor& operator=(const SecureFileMonitor&) = delete;

    const CoreFileSystem::Path& path() const { return m_path; }
    /// `idle` until the first refresh; then `contentUpdated` or `contentChanged`.
    State state() const { return m_state.value(); }
    /// The state's publisher: every assignment reaches the subscribers, even of an equal value.
    Platform::Published<State>& statePublisher() { return m_state; }

    /// Starts watching: a baseline listing is taken, then the folder is opened for events off
    /// the main thread. Does nothing when watching is on or starting, or when the folder does
    /// not exist; a folder that cannot be opened is silently not watched.
    void startMonitoring();
    /// Stops handling events at once; the folder is closed shortly after on the main thread.
    /// A refresh already scheduled still runs once.
    void stopMonitoring();

    /// Whether the folder is open for events (watching is on).
    bool isMonitoring() const { return m_source != nullptr; }

private:
    class FolderEvents;

    SecureFileMonitor(CoreFileSystem::Path path, std::shared_ptr<CoreFileSystem::SecureFileManager> fileManager);

    /// The folder's items, or nothing when it cannot be listed.
    static Platform::Async<std::optional<QList<CoreFileSystem::Path>>> folderContent(
        std::weak_ptr<SecureFileMonitor> monitor);
    static Platform::Async<void> takeBaseline(std::weak_ptr<SecureFileMonitor> monitor);
    static Platform::Async<void> refreshContent(std::weak_ptr<SecureFileMonitor> monitor);
    static Platform::Async<void> openFolder(std::weak_ptr<SecureFileMonitor> monitor, CoreFileSystem::Path path);
    void attach(std::shared_ptr<FolderEvents> events);
    void handleEvents();

    CoreFileSystem::Path m_path;
    std::shared_ptr<CoreFileSystem::SecureFileManager> m_fileManager;
    std::shared_ptr<FolderEvents> m_monitoredFolder;
    std::unique_ptr<QSocketNotifier> m_source;
    bool m_starting = false;
    std::shared_ptr<Debouncer> m_contentUpdatesDebouncer;
    Platform::Published<State> m_state{State::idle()};
    QList<CoreFileSystem::Path> m_latestContent;
};

} // namespace Utilities
