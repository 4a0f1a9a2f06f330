#pragma once

#include <Platform/Views/AsyncImage.h>
#include <Platform/Views/ImageLoader.h>

#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>

namespace Platform::Views {

/// The state that views keep between layout passes, by their place in the tree: what the
/// asynchronous images have loaded. A host (the hosting widget, `ImageRenderer`) owns one;
/// it starts a load the first time a layout meets an asynchronous image at a place, and
/// calls `onChange` when a load ends so that the host draws again. Main thread only.
class ViewStateStore {
public:
    explicit ViewStateStore(ImageLoader& loader = ImageLoader::shared());
    ~ViewStateStore();
    ViewStateStore(const ViewStateStore&) = delete;
    ViewStateStore& operator=(const ViewStateStore&) = delete;

    /// Called on the main thread after a load has ended.
    void setOnChange(std::function<void()> onChange);

    /// The phase of the image at `identity`; the first request (or one with another URL)
    /// starts its load and answers `empty`.
    AsyncImagePhase phase(const QString& identity, const QUrl& url, double scale);

    /// True while a load started by this store is running.
    bool hasPendingLoads() const;
    /// Turns the event loop until every load in flight has ended (synchronous code only: a
    /// host's main, a test body).
    void waitForLoads();

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

} // namespace Platform::Views
