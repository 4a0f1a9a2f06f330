#pragma once

#include <Platform/Image.h>
#include <Platform/Views/View.h>

#include <QString>
#include <QUrl>

#include <functional>

namespace Platform::Views {

/// Where an asynchronous image stands: still loading (`empty`), loaded, or failed.
struct AsyncImagePhase {
    enum class Kind { empty, success, failure };
    Kind kind = Kind::empty;
    Platform::Image image;      // success
    QString error;              // failure: one line for logs

    static AsyncImagePhase loading() { return {}; }
};

using AsyncImageContent = std::function<View(const AsyncImagePhase&)>;

/// A view that loads `url` through the shared `ImageLoader` when it is first laid out inside
/// a host that keeps view state (the hosting widget, `ImageRenderer`), and shows
/// `content(phase)`: loading, success or failure. `scale` is the pixels per point of the
/// loaded image. Phase changes are not animated.
View AsyncImage(QUrl url, AsyncImageContent content, double scale = 1.0);

} // namespace Platform::Views
