/*
 * Remembers the loading phase of asynchronous images by view identity, so a view can be built at
 * once and built again when its picture arrives. Asking for an unknown identity or a changed URL
 * starts a task and returns the empty phase; the task later writes its result into the entry and
 * calls the change callback.
 */
#include <Platform/Views/ViewStateStore.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>

#include <QLoggingCategory>

namespace Platform::Views {

namespace {
Q_LOGGING_CATEGORY(lcViews, "Views.AsyncImage")
}

// The store owns this state, and tasks hold it weakly, so a running load does not keep it alive.
// The loader is only referenced and must outlive the loads.
struct ViewStateStore::Shared {
    explicit Shared(ImageLoader& loader) : loader(loader) {}
    struct Entry {
        QUrl url;
        AsyncImagePhase phase;
        std::optional<Platform::Task<void>> task;
        bool done = false;
    };
    ImageLoader& loader;
    std::map<QString, Entry> entries;
    std::function<void()> onChange;
    bool alive = true;
};

ViewStateStore::ViewStateStore(ImageLoader& loader) : m_shared(std::make_shared<Shared>(loader)) {}

ViewStateStore::~ViewStateStore() {
    m_shared->alive = false;
    for (auto& [identity, entry] : m_shared->entries) {
        if (entry.task && !entry.done) entry.task->cancel();
    }
}

void ViewStateStore::setOnChange(std::function<void()> onChange) { m_shared->onChange = std::move(onChange); }

AsyncImagePhase ViewStateStore::phase(const QString& identity, const QUrl& url, double scale) {
    auto found = m_shared->entries.find(identity);
    // A finished failure is answered from here too, so it is not tried again while the URL stays
    // the same.
    if (found != m_shared->entries.end() && found->second.url == url) {
        return found->second.phase;
    }
    if (found != m_shared->entries.end() && found->second.task && !found->second.done) {
        found->second.task->cancel();
    }
    Shared::Entry& entry = m_shared->entries[identity];
    entry = Shared::Entry{url, {}, std::nullopt, false};
    std::weak_ptr<Shared> weak = m_shared;
    entry.task = Platform::Task<void>::on(Platform::MainActor::shared(), [weak, identity, url, scale]() -> Platform::Async<void> {
        AsyncImagePhase phase;
        ImageLoader* loader = nullptr;
        if (auto shared = weak.lock()) loader = &shared->loader;
        if (!loader) co_return;
        try {
            Platform::Image image = co_await loader->load(url, scale);
            phase = {AsyncImagePhase::Kind::success, std::move(image), {}};
        } catch (const Platform::CancellationError&) {
            co_return;
        } catch (const std::exception& error) {
            qCDebug(lcViews, "Image %s not loaded: %s", qUtf8Printable(url.toString()), error.what());
            phase = {AsyncImagePhase::Kind::failure, {}, QString::fromUtf8(error.what())};
        }
        // The entries are touched only after the main actor is entered, wherever the load resumed.
        co_await Platform::MainActor::shared().enter();
        auto shared = weak.lock();
        if (!shared || !shared->alive) co_return;
        auto it = shared->entries.find(identity);
        // The identity may have been given another URL during the load; a late result must not
        // replace the newer picture's phase.
        if (it == shared->entries.end() || it->second.url != url) co_return;
        it->second.phase = std::move(phase);
        it->second.done = true;
        if (shared->onChange) shared->onChange();
    });
    return {};
}

bool ViewStateStore::hasPendingLoads() const {
    for (const auto& [identity, entry] : m_shared->entries) {
        if (entry.task && !entry.done) return true;
    }
    return false;
}

void ViewStateStore::waitForLoads() {
    // The list is taken before waiting, so loads started meanwhile, for instance from onChange,
    // are not waited for.
    std::vector<Platform::Task<void>> tasks;
    for (const auto& [identity, entry] : m_shared->entries) {
        if (entry.task && !entry.done) tasks.push_back(*entry.task);
    }
    for (const auto& task : tasks) {
        // Caught inside the loop so that one failing task does not end the wait for the others.
        try {
            Platform::blockingWait(task);
        } catch (const std::exception&) {
            // A failed load has already become the failure phase.
        }
    }
}

} // namespace Platform::Views
