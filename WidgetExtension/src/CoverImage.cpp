/*
 * Turns a comic's cover address into a picture sized for a widget family, and works out text
 * colours and percentages. A bundled picture is preferred; otherwise the bytes are read from a
 * file or over http(s) under a size limit and decoded within a time bound. Each failure leads on
 * to the placeholder and at last to a plain grey square, so callers get a picture in every case.
 * Reading and decoding block the calling thread, while the network read and normally the decode
 * run on threads of their own.
 */
#include <Lumetta/CoverImage.h>

#include "CoverDecodeBound.h"
#include "Strings.h"

#include <Platform/Error.h>
#include <Platform/Files/FileData.h>
#include <Platform/ImageSource.h>
#include <Platform/Views/ImageLoader.h>

#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

#include <cmath>

namespace Lumetta {

using Platform::Widget::WidgetFamily;

double coverSide(WidgetFamily family) {
    switch (family) {
    case WidgetFamily::systemSmall: return 158;
    case WidgetFamily::systemMedium: return 250;
    case WidgetFamily::systemLarge: return 400;
    case WidgetFamily::systemExtraLarge: return 500;
    case WidgetFamily::accessoryCircular:
    case WidgetFamily::accessoryRectangular:
    case WidgetFamily::accessoryInline: return 32;
    }
    // Reached only by a value outside the listed families.
    return 250;
}

// Scales to an area, not into a box: the result covers three times the target's area and keeps its
// proportions. A 200 by 300 picture with a target of 158 by 158 gets the factor 1.117 and becomes
// about 223 by 335 points. Smaller pictures are enlarged.
Platform::Image scaledToTargetSize(const Platform::Image& image, QSizeF target) {
    const QSizeF size = image.size();
    const double area = size.width() * size.height();
    // The negated comparison also catches NaN. Such pictures are returned as they are, since the
    // division below needs a positive, finite area.
    if (image.isNull() || !(area > 0) || !std::isfinite(area)) return image;
    const double factor = std::sqrt(target.width() * target.height() * 3 / area);
    const QSizeF points(size.width() * factor, size.height() * factor);
    const double scale = image.scale();
    // Rounding up with a minimum of 1 keeps a very narrow picture from ending up with no pixels.
    QImage pixels(QSize(std::max(1, static_cast<int>(std::ceil(points.width() * scale))),
                        std::max(1, static_cast<int>(std::ceil(points.height() * scale)))),
                  QImage::Format_RGB32);
    // The format has no alpha, so translucent parts of the picture are blended onto this black.
    pixels.fill(Qt::black);
    QPainter painter(&pixels);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(pixels.size())), image.image());
    // Painting must end before the image it draws on is moved away.
    painter.end();
    return Platform::Image(std::move(pixels), points);
}

namespace {

// In milliseconds. It is atomic so that it can be set while another thread starts a read.
std::atomic<int> coverReadTimeout{10000};

// The bytes of a local cover file, no more than `maxBytes` (a larger file is not read). The
// file is opened once, as a regular file or not at all, and never waited on: a cover swapped
// for a FIFO or naming a file that blocks its reader shows the placeholder.
std::optional<QByteArray> readLocal(const QString& path, qint64 maxBytes) {
    try {
        return Platform::readRegularFile(path, maxBytes);
    } catch (const Platform::Error&) {
        return std::nullopt;
    }
}

// The body of an http(s) cover, within the byte limit and the timeout. The read runs on a
// thread of its own, so the caller only waits and runs none of its own events meanwhile.
std::optional<QByteArray> readRemote(const QUrl& url, qint64 maxBytes) {
    std::optional<QByteArray> body;
    const int timeout = coverReadTimeout.load();
    std::unique_ptr<QThread> worker(QThread::create([&body, url, maxBytes, timeout] {
        // The manager is created inside the thread so that it and its reply belong there and are
        // served by the loop below.
        QNetworkAccessManager manager;
        QNetworkRequest request(url);
        // Redirects are followed, but not from https down to http.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        std::unique_ptr<QNetworkReply> reply(manager.get(request));
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        // The deadline covers the whole transfer, not just idle time. Aborting makes the reply
        // finish with an error, which ends the loop and leaves the body empty.
        QObject::connect(&deadline, &QTimer::timeout, reply.get(), &QNetworkReply::abort);
        QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(), [r = reply.get(), maxBytes](qint64 received, qint64 total) {
            // An announced total over the limit stops the transfer early. When the length is
            // unknown the total is -1, and the count of received bytes catches the excess.
            if (received > maxBytes || total > maxBytes) r->abort();
        });
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        deadline.start(timeout);
        // A reply that has already finished would send no further signal to end the loop.
        if (!reply->isFinished()) loop.exec();
        if (reply->error() != QNetworkReply::NoError) return;
        // Reading one byte past the limit tells a body of exactly maxBytes, which is kept, from a
        // longer one.
        QByteArray bytes = reply->read(maxBytes + 1);
        if (bytes.size() <= maxBytes) body = std::move(bytes);
    }));
    worker->start();
    // The thread writes to the local body through a reference, so the function must not return
    // before it ends.
    worker->wait();
    return body;
}

} // namespace

// Decodes towards the area scaledToTargetSize aims for, but never enlarges. For a side of 158, a
// 2000 by 3000 picture gets the factor 0.112 and a wanted size of 224 by 336. The size is taken
// from the source before any pixels are decoded, so the limit can be applied first.
std::optional<Platform::Image> decodeCover(const QByteArray& bytes, double side, qint64 maxPixels) {
    const std::unique_ptr<Platform::ImageSource> source = Platform::ImageSource::create(bytes);
    if (!source) return std::nullopt;
    const QSize announced = source->size();
    if (!announced.isValid() || announced.isEmpty()) return std::nullopt;
    // One factor is widened before multiplying, as the product of two ints could overflow.
    const qint64 pixels = qint64(announced.width()) * announced.height();
    const double factor = std::sqrt(3 * side * side / double(pixels));
    const QSize wanted(std::max(1, int(std::ceil(announced.width() * std::min(1.0, factor)))),
                       std::max(1, int(std::ceil(announced.height() * std::min(1.0, factor)))));
    QImage image;
    if (pixels > maxPixels) {
        // More than one decode may allocate: a JPEG or PNG is read reduced as it is read,
        // any other picture is refused.
        std::optional<QImage> reduced = Platform::Views::ImageLoader::readReduced(bytes, wanted, maxPixels);
        if (!reduced) return std::nullopt;
        image = std::move(*reduced);
        // If even the wanted size is over the limit, the picture stays as it was read, because
        // scaling it to that size would allocate too much.
        if (qint64(wanted.width()) * wanted.height() > maxPixels) return Platform::Image(std::move(image));
    } else if (!(factor < 1)) {
        std::optional<Platform::ImageFrame> whole = source->frame(0);
        if (!whole || whole->image.isNull()) return std::nullopt;
        return Platform::Image(std::move(whole->image));
    } else {
        // The system's one reduced-size read, then the last step to the size asked for.
        std::optional<Platform::ImageFrame> reduced = source->reducedFrame(wanted);
        if (!reduced || reduced->image.isNull()) return std::nullopt;
        image = std::move(reduced->image);
    }
    // A reduced read may miss the wanted size. Ignoring the aspect ratio is harmless here, as the
    // wanted size already has it apart from rounding.
    if (image.size() != wanted) {
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32)
                    .scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return Platform::Image(std::move(image));
}

void setCoverReadTimeout(int milliseconds) { coverReadTimeout.store(std::max(1, milliseconds)); }

// May wait for the read timeout and then for the decode bound, so it must not be called from one
// of the runtime's pool threads, whose timer ends that second wait.
Platform::Image coverImage(const WidgetShared::ComicWidgetInfo& comic, WidgetFamily family) {
    const double side = coverSide(family);
    // Only the file name is looked up, so a bundled picture of that name wins over the address and
    // nothing is read.
    std::optional<Platform::Image> picture = bundleImage(QFileInfo(comic.cover.path()).fileName());
    if (!picture) {
        const auto& limits = Platform::Views::ImageLoader::shared().limits();
        const QString scheme = comic.cover.scheme().toLower();
        std::optional<QByteArray> bytes;
        if (comic.cover.isLocalFile()) {
            bytes = readLocal(comic.cover.toLocalFile(), limits.maxBytes);
        } else if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
            bytes = readRemote(comic.cover, limits.maxBytes);
        }
        // An unreadable, oversized or broken cover shows the placeholder, and so does one
        // that takes too long to decode.
        if (bytes) picture = decodeCoverWithinBound(*bytes, side, limits.maxPixels);
    }
    if (!picture) picture = bundleImage(QStringLiteral("cover_placeholder"));
    // The placeholder may be missing or empty too. The square made here is already side by side in
    // size and skips the scaling.
    if (!picture || picture->isNull() || !(picture->size().width() > 0) || !(picture->size().height() > 0)) {
        QImage blank(QSize(static_cast<int>(side), static_cast<int>(side)), QImage::Format_RGB32);
        blank.fill(Qt::darkGray);
        return Platform::Image(std::move(blank));
    }
    return scaledToTargetSize(*picture, QSizeF(side, side));
}

std::optional<QColor> averageColor(const Platform::Image& image) {
    if (image.isNull() || image.image().width() == 0 || image.image().height() == 0) return std::nullopt;
    // This format fixes the byte order as red, green, blue, alpha, which the offsets below rely
    // on.
    const QImage pixels = image.image().convertToFormat(QImage::Format_RGBA8888);
    double r = 0, g = 0, b = 0, a = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        const uchar* line = pixels.constScanLine(y);
        for (int x = 0; x < pixels.width(); ++x) {
            r += line[4 * x];
            g += line[4 * x + 1];
            b += line[4 * x + 2];
            a += line[4 * x + 3];
        }
    }
    const double n = static_cast<double>(pixels.width()) * pixels.height();
    // Each pixel weighs the same, whatever its alpha. Half black and half white gives 127.5 per
    // channel, rounded to 128.
    return QColor(qRound(r / n), qRound(g / n), qRound(b / n), qRound(a / n));
}

// Channels are made linear before weighting. The weights add up to 1, so the result runs from 0
// for black to 1 for white.
double relativeLuminance(const QColor& color) {
    auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

Platform::Views::ShapeStyle contrastingTextColor(const Platform::Image& image) {
    const auto average = averageColor(image);
    if (!average) return Platform::Views::ShapeStyle::primary();
    // The threshold is on linear light, so it lies above middle grey: grey 187 still gets white
    // text and 188 gets black.
    return Platform::Views::ShapeStyle::color(relativeLuminance(*average) > 0.5 ? QColor(Qt::black) : QColor(Qt::white));
}

std::optional<qint64> progressPercent(double progress) {
    const double percent = std::round(progress * 100);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (!std::isfinite(percent) || percent >= 9223372036854775808.0 || percent < -9223372036854775808.0) {
        return std::nullopt;
    }
    return static_cast<qint64>(percent);
}

} // namespace Lumetta
