#pragma once

#include <Platform/Concurrency/Async.h>
#include <Platform/Error.h>
#include <Platform/Image.h>

#include <QImage>
#include <QUrl>

#include <optional>

namespace Platform::Views {

/// Why an image could not be loaded.
class ImageLoadError final : public Platform::Error {
public:
    enum class Case { unsupportedURL, unreadable, tooLarge, notAnImage };
    ImageLoadError(Case c, QString detail) : m_case(c), m_detail(std::move(detail)) {}
    Case errorCase() const { return m_case; }
    QString detail() const { return m_detail; }
    QString typeName() const override { return QStringLiteral("ImageLoadError"); }
    QString moduleName() const override { return QStringLiteral("Views"); }
    qint64 errorCode() const override { return static_cast<qint64>(m_case); }
    QVariantMap errorUserInfo() const override;

private:
    Case m_case;
    QString m_detail;
};

/// The one loader of pictures named by URL (file or http/https): it bounds what it accepts,
/// in bytes before reading and in pixels before decoding, and how many loads run at once.
/// Outside input is never trusted: a file larger than `maxBytes` is not read, and no decode
/// allocates more than `maxPixels`: a picture whose header announces more is read at a
/// reduced size where its format allows that as it reads (`readReduced`), else refused.
class ImageLoader {
public:
    struct Limits {
        qint64 maxBytes = 32 * 1024 * 1024;
        qint64 maxPixels = 40'000'000;
        int maxConcurrentLoads = 4;
    };

    /// The process's loader.
    static ImageLoader& shared();
    explicit ImageLoader(Limits limits) : m_limits(limits) {}

    const Limits& limits() const { return m_limits; }

    /// Loads the picture at `url` (file URLs on the pool, network URLs through Qt's network
    /// access on the main thread); at most `maxConcurrentLoads` at once, the rest wait in
    /// order. Throws `ImageLoadError`, or `CancellationError` when the task is cancelled.
    Platform::Async<Platform::Image> load(QUrl url, double scale = 1.0);

    /// Decodes bytes within the limits; throws `ImageLoadError`. Any thread. A picture read
    /// reduced keeps its size in points, with fewer pixels.
    Platform::Image decode(const QByteArray& bytes, double scale = 1.0) const;
    /// Reads a JPEG or PNG picture at its sides halved as often as it takes to fit within
    /// `maxPixels` pixels, and more while it still covers `fittingSize` fitted within it (when
    /// that is not empty): libjpeg decodes a JPEG at 1/2, 1/4 or 1/8 as it reads it, and a
    /// non-interlaced PNG is averaged in blocks of rows, up to 1/64, as its rows arrive, so
    /// the read allocates no more than the reduced picture (and one row of the whole). The
    /// picture as shown (its orientation applied), or nothing: another format, an interlaced
    /// PNG (read whole), a picture too large even at the smallest divisor, one whose read
    /// would hold, inflate or expand more bytes than `maxPixels` pixels of 4 bytes take
    /// (`Platform::reducedReadCost`: a progressive JPEG's coefficients, a PNG's rows and its
    /// pixels at 8 bits a sample), a JPEG of more scans than any decoder reads, or bytes that
    /// do not decode. Any thread.
    static std::optional<QImage> readReduced(const QByteArray& bytes, QSize fittingSize, qint64 maxPixels);
    /// Reads and decodes a local file (a file URL or a path) within the limits, on this
    /// thread; only a regular file is read, opened once and never waited on (a FIFO or a
    /// device is `unreadable`). Throws `ImageLoadError`.
    Platform::Image loadFile(const QString& path, double scale = 1.0) const;

private:
    Limits m_limits;
    struct Gate;
    std::shared_ptr<Gate> gate();
    std::shared_ptr<Gate> m_gate;
};

} // namespace Platform::Views
