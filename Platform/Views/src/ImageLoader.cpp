#include <Platform/Views/ImageLoader.h>

#include <Platform/Concurrency/Cancellation.h>
#include <Platform/Concurrency/Continuation.h>
#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/ThreadPool.h>
#include <Platform/Files/FileData.h>
#include <Platform/Files/FileErrors.h>
#include <Platform/ImageSource.h>
#include <Platform/SelfContainedSVG.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <deque>
#include <limits>
#include <mutex>

namespace Platform::Views {

QVariantMap ImageLoadError::errorUserInfo() const {
    return {{QStringLiteral("NSLocalizedDescription"), m_detail}};
}

// At most `limit` loads at once; the others wait in arrival order.
struct ImageLoader::Gate {
    explicit Gate(int limit) : limit(std::max(1, limit)) {}
    std::mutex mutex;
    int limit;
    int running = 0;
    std::deque<Platform::CheckedContinuation<void>> waiting;

    Platform::Async<void> acquire() {
        // Named first: g++ 12 mishandles a capturing lambda made inside a co_await expression.
        auto body = [this](Platform::CheckedContinuation<void> c) {
            std::unique_lock lock(mutex);
            if (running < limit) {
                ++running;
                lock.unlock();
                c.resume();
            } else {
                waiting.push_back(std::move(c));
            }
        };
        co_await Platform::withCheckedContinuation<void>("ImageLoader.acquire", body);
    }
    void release() {
        std::unique_lock lock(mutex);
        if (waiting.empty()) {
            --running;
            return;
        }
        auto next = std::move(waiting.front());
        waiting.pop_front();
        lock.unlock();
        next.resume(); // the slot passes to the next waiter
    }
};

ImageLoader& ImageLoader::shared() {
    static ImageLoader loader(Limits{});
    return loader;
}

std::shared_ptr<ImageLoader::Gate> ImageLoader::gate() {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    if (!m_gate) m_gate = std::make_shared<Gate>(m_limits.maxConcurrentLoads);
    return m_gate;
}

Platform::Image ImageLoader::decode(const QByteArray& bytes, double scale) const {
    if (bytes.size() > m_limits.maxBytes) {
        throw ImageLoadError(ImageLoadError::Case::tooLarge, QStringLiteral("%1 bytes is more than allowed").arg(bytes.size()));
    }
    // Qt's reader would read every scan, each over the whole picture.
    if (!Platform::hasDecodableScanCount(bytes)) {
        throw ImageLoadError(ImageLoadError::Case::tooLarge, QStringLiteral("a JPEG of more scans than allowed"));
    }
    // Qt's SVG reader opens every file a document names: SVG is read made self-contained,
    // and nothing else is read as SVG.
    QByteArray readable = bytes;
    QByteArray format;
    if (Platform::isSVGData(bytes)) {
        std::optional<QByteArray> svg = Platform::selfContainedSVG(bytes);
        if (!svg) {
            throw ImageLoadError(ImageLoadError::Case::notAnImage, QStringLiteral("an SVG document that cannot be read"));
        }
        readable = std::move(*svg);
        format = "svg";
    }
    QBuffer buffer;
    buffer.setData(readable);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(format.isEmpty());
    if (format.isEmpty() && Platform::isSVGFormat(reader.format())) {
        throw ImageLoadError(ImageLoadError::Case::notAnImage, QStringLiteral("an SVG document that cannot be read"));
    }
    reader.setAutoTransform(true);
    QSize announced = reader.size();
    if (announced.isValid() && static_cast<qint64>(announced.width()) * announced.height() > m_limits.maxPixels) {
        std::optional<QImage> reduced = readReduced(bytes, QSize(), m_limits.maxPixels);
        if (!reduced) {
            throw ImageLoadError(ImageLoadError::Case::tooLarge,
                                 QStringLiteral("%1 x %2 pixels is more than allowed").arg(announced.width()).arg(announced.height()));
        }
        if (reader.transformation() & QImageIOHandler::TransformationRotate90) announced.transpose();
        return Platform::Image(std::move(*reduced), QSizeF(announced) / scale);
    }
    QImage image = reader.read();
    if (image.isNull()) {
        throw ImageLoadError(ImageLoadError::Case::notAnImage, reader.errorString());
    }
    if (static_cast<qint64>(image.width()) * image.height() > m_limits.maxPixels) {
        throw ImageLoadError(ImageLoadError::Case::tooLarge, QStringLiteral("image too large"));
    }
    return Platform::Image(std::move(image), scale);
}

std::optional<QImage> ImageLoader::readReduced(const QByteArray& bytes, QSize fittingSize, qint64 maxPixels) {
    const bool png = bytes.startsWith("\x89PNG\r\n\x1a\n");
    const bool jpeg = Platform::isJpegData(bytes);
    // The interlace method is the last byte of a PNG's header chunk, which comes first.
    constexpr int pngInterlaceByte = 28;
    if (!(jpeg || (png && bytes.size() > pngInterlaceByte && bytes.at(pngInterlaceByte) == 0)) || maxPixels <= 0 ||
        !Platform::hasDecodableScanCount(bytes)) {
        return std::nullopt;
    }
    // However small it is read, a JPEG stored in several scans holds all its coefficients and
    // a PNG has all its rows inflated and all its pixels expanded: none of it may cost more
    // bytes than the pixels of a picture at the limit, so that a small hostile file costs no
    // more than such a picture.
    const std::optional<Platform::ReducedReadCost> cost = Platform::reducedReadCost(bytes);
    const qint64 budget = maxPixels > std::numeric_limits<qint64>::max() / 4 ? std::numeric_limits<qint64>::max() : maxPixels * 4;
    if (!cost || cost->heldBytes > budget || cost->inflatedBytes > budget || cost->expandedBytes > budget) {
        return std::nullopt;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, png ? "png" : "jpeg");
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty()) {
        return std::nullopt;
    }
    const QSize shown = reader.transformation() & QImageIOHandler::TransformationRotate90 ? stored.transposed() : stored;
    const int maximumDivisor = png ? 64 : 8;
    auto reducedBy = [&](int divisor) { return QSize(stored.width() / divisor, stored.height() / divisor); };
    auto fits = [&](int divisor) {
        const QSize size = reducedBy(divisor);
        return !size.isEmpty() && qint64(size.width()) * size.height() <= maxPixels;
    };
    int divisor = 1;
    while (divisor < maximumDivisor && !fits(divisor)) divisor *= 2;
    if (!fits(divisor)) {
        return std::nullopt;
    }
    divisor = std::max(divisor, Platform::reductionDivisor(shown, fittingSize, maximumDivisor));
    const QSize size = reducedBy(divisor);
    QImage image;
    if (png) {
        // Our PNG reader averages the rows as they arrive; Qt's would decode the whole first.
        const std::unique_ptr<Platform::ImageSource> source = Platform::ImageSource::create(bytes);
        std::optional<Platform::ImageFrame> frame = source ? source->reducedFrame(size) : std::nullopt;
        if (frame) image = std::move(frame->image);
    } else {
        // Qt's reader hands the size to libjpeg, which decodes the blocks at that scale. (Its
        // allocation limit is the process's, not this reader's: left as it is.)
        reader.setScaledSize(size);
        image = reader.read();
    }
    if (image.isNull() || qint64(image.width()) * image.height() > maxPixels) {
        return std::nullopt;
    }
    return image;
}

Platform::Image ImageLoader::loadFile(const QString& pathOrURL, double scale) const {
    const QUrl url(pathOrURL);
    const QString path = url.isLocalFile() ? url.toLocalFile() : pathOrURL;
    // Opened once, as a regular file or not at all, and never waited on; no more than the
    // limit is read even if the file grew since it was measured.
    QByteArray bytes;
    try {
        bytes = Platform::readRegularFile(path, m_limits.maxBytes);
    } catch (const Platform::NSErrorException& error) {
        const bool tooLarge = error.error().domain() == Platform::NSCocoaErrorDomain &&
                              error.error().code() == Platform::NSFileReadTooLargeError;
        throw ImageLoadError(tooLarge ? ImageLoadError::Case::tooLarge : ImageLoadError::Case::unreadable,
                             error.error().localizedDescription());
    }
    return decode(bytes, scale);
}

namespace {

Platform::Async<QByteArray> download(QUrl url, qint64 maxBytes) {
    co_await Platform::MainActor::shared().enter();
    static QNetworkAccessManager* manager = new QNetworkAccessManager(); // lives with the process
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QPointer<QNetworkReply> reply = manager->get(request);
    auto body = [reply, maxBytes](Platform::CheckedThrowingContinuation<QByteArray> c) {
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, maxBytes](qint64 received, qint64) {
            if (received > maxBytes) reply->abort();
        });
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, c, maxBytes] {
            reply->deleteLater();
            if (reply->error() != QNetworkReply::NoError) {
                c.resumeThrowing(ImageLoadError(ImageLoadError::Case::unreadable, reply->errorString()));
                return;
            }
            QByteArray data = reply->read(maxBytes + 1);
            if (data.size() > maxBytes) {
                c.resumeThrowing(ImageLoadError(ImageLoadError::Case::tooLarge, QStringLiteral("download too large")));
                return;
            }
            c.resume(std::move(data));
        });
    };
    auto abort = [reply] {
        QMetaObject::invokeMethod(qApp, [reply] { if (reply) reply->abort(); });
    };
    co_return co_await Platform::withTaskCancellationHandler(
        [](auto body) -> Platform::Async<QByteArray> {
            co_return co_await Platform::withCheckedThrowingContinuation<QByteArray>("ImageLoader.download", body);
        }(body),
        abort);
}

} // namespace

Platform::Async<Platform::Image> ImageLoader::load(QUrl url, double scale) {
    auto loadGate = gate();
    co_await loadGate->acquire();
    struct Release {
        std::shared_ptr<Gate> gate;
        ~Release() { gate->release(); }
    } release{loadGate};
    Platform::checkCancellation();
    const QString scheme = url.scheme().toLower();
    if (url.isLocalFile()) {
        co_await Platform::ThreadPool::shared().enter();
        co_return loadFile(url.toLocalFile(), scale);
    }
    if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) {
        throw ImageLoadError(ImageLoadError::Case::unsupportedURL, url.toString());
    }
    const QByteArray bytes = co_await download(url, m_limits.maxBytes);
    co_await Platform::ThreadPool::shared().enter();
    co_return decode(bytes, scale);
}

} // namespace Platform::Views
