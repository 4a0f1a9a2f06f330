#include <Platform/ThumbnailHost.h>

#include <Platform/Concurrency/TaskTracker.h>
#include <Platform/GraphicsContext.h>

#include <QEventLoop>
#include <QMetaObject>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace Platform {

namespace {

NSError hostError(ThumbnailHost::HostError error, const QString& description) {
    return NSError(QStringLiteral("ThumbnailHost"), static_cast<qint64>(error),
                   {{NSLocalizedDescriptionKey, description}});
}

// What the completion handler delivers, shared between the provider's thread and the host.
struct Completion {
    std::mutex mutex;
    bool done = false;
    std::shared_ptr<QLThumbnailReply> reply;
    std::optional<NSError> error;
};

} // namespace

ThumbnailHost::Outcome ThumbnailHost::run(const QLFileThumbnailRequest& request, double pixelScale) {
    const double scale = (std::isfinite(pixelScale) && pixelScale > 0) ? pixelScale : 1.0;
    // As the platform's service does, the request tells the provider the pixel scale the
    // reply is drawn at.
    QLFileThumbnailRequest asked = request;
    asked.scale = scale;
    auto completion = std::make_shared<Completion>();
    QEventLoop loop;
    QPointer<QEventLoop> loopPointer(&loop);

    auto completionHandler = [completion, loopPointer](std::shared_ptr<QLThumbnailReply> reply,
                                                       std::optional<NSError> error) {
        {
            std::lock_guard lock(completion->mutex);
            if (completion->done) {
                return; // a second call is the provider's fault; the first answer stands
            }
            completion->done = true;
            completion->reply = std::move(reply);
            completion->error = std::move(error);
        }
        if (loopPointer) {
            QMetaObject::invokeMethod(loopPointer, "quit", Qt::QueuedConnection);
        }
    };
    // Every task the provider starts for the request is followed to its end: the completion
    // comes from inside that work, whose locals (and the documents and results they hold) go
    // after it, on the pool. A host that returned at once could end the process under them.
    Platform::TaskTracker work;
    {
        const auto tracking = work.track();
        m_provider.provideThumbnailForFileRequest(asked, completionHandler);
    }

    for (;;) {
        {
            std::lock_guard lock(completion->mutex);
            if (completion->done) {
                break;
            }
        }
        loop.exec();
    }
    // The rest of the work passes through the main actor too, which the wait keeps running.
    work.wait();

    std::lock_guard lock(completion->mutex);
    if (completion->error) {
        return *completion->error;
    }
    if (!completion->reply) {
        return hostError(HostError::noReply, QStringLiteral("The provider gave no thumbnail."));
    }

    const QSizeF size = completion->reply->contextSize();
    // Whole pixels, to the nearest: the drawing is stretched by under half a pixel to fill
    // them, so that no edge column or row is left half drawn (177.16 wide gave a last column
    // almost transparent).
    const double width = std::max(1.0, std::round(size.width() * scale));
    const double height = std::max(1.0, std::round(size.height() * scale));
    if (!std::isfinite(width) || !std::isfinite(height) || !(size.width() > 0) || !(size.height() > 0)) {
        return hostError(HostError::emptyContext,
                         QStringLiteral("The thumbnail has no area (%1 × %2).")
                             .arg(size.width())
                             .arg(size.height()));
    }
    if (width * height > double(maximumContextPixels)) {
        return hostError(HostError::contextTooLarge,
                         QStringLiteral("The thumbnail is too large (%1 × %2 pixels).")
                             .arg(width)
                             .arg(height));
    }

    QImage image(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    bool drew = false;
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.scale(width / size.width(), height / size.height());
        ScopedCurrentContext current(painter);
        drew = completion->reply->draw();
    }
    if (!drew) {
        return hostError(HostError::drawingFailed, QStringLiteral("The thumbnail could not be drawn."));
    }
    return image;
}

} // namespace Platform
