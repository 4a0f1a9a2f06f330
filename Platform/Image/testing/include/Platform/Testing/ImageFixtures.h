#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

namespace Platform::Testing {

/// Encoders that make image fixtures in tests. Each returns the encoded bytes, or empty
/// bytes when the encoder is missing from this system's build of the library (tests skip
/// then, naming the encoder).

/// A pattern with a horizontal gradient and a solid corner, easy to tell apart after a
/// lossy round trip; opaque unless `alpha`.
QImage testPattern(QSize size, QColor corner = Qt::red, bool alpha = false);

/// Through Qt's image writers: "png", "jpeg", "bmp", "tiff", "webp", …
QByteArray encodeWithQt(const QImage& image, const char* format);
/// Through libwebp; lossless keeps the pixels.
QByteArray encodeWebP(const QImage& image, bool lossless = false);
/// An animated WebP through libwebp's animation encoder; `delaysMs` per frame.
QByteArray encodeAnimatedWebP(const QList<QImage>& frames, const QList<int>& delaysMs);
/// Through libavif (libaom).
QByteArray encodeAVIF(const QImage& image);
/// Through libheif (x265).
QByteArray encodeHEIC(const QImage& image);
/// Through libjxl.
QByteArray encodeJXL(const QImage& image);
/// An animated GIF through ImageMagick's `convert`; `delaysCs` in hundredths of a second.
QByteArray encodeAnimatedGIF(const QList<QImage>& frames, const QList<int>& delaysCs);
/// An animated GIF written byte by byte, quick at any frame count (`convert` takes about a
/// second a frame on a busy machine): a first frame filling `canvas` with `first`, then
/// `frameCount - 1` frames of the one pixel at the top left, `second` and `first` in turn,
/// each drawn over the frame before (decoded, every frame is a full canvas); `delayCs` each.
QByteArray animatedGIFOfOnePixelChanges(QSize canvas, int frameCount, QColor first, QColor second, int delayCs);

/// The image encoded in the named format: Qt's writers for "png", "jpeg", "bmp", "tiff",
/// "pbm", "pgm" and "ppm"; "webp" and "webp lossless" (libwebp), "avif", "heic", "jxl", and
/// "gif" (a GIF of one frame). Empty bytes for an unknown name or a missing encoder.
QByteArray encodeAs(const QImage& image, const QString& format);

/// A PNG whose header claims the given size (valid signature and IHDR with its CRC) and
/// whose image data are a few bytes: the shape of a decompression bomb.
QByteArray pngClaimingSize(quint32 width, quint32 height);

/// A grey PNG of one shade (8 bits a pixel), `side` pixels square, written a row at a time:
/// a few hundred kilobytes for 12000² pixels, which Qt's reader decodes to 144 MB. Marked
/// `interlaced` (its rows are then not valid), it is one that a reader takes whole.
QByteArray flatGreyPNG(int side, int grey, bool interlaced = false);

/// An SVG document `size` units large, red all over, with the markup `inner` drawn over the
/// red; `before` stands between the XML declaration and the root (a document type, an
/// instruction).
QByteArray redSVG(QSize size, const QByteArray& inner = {}, const QByteArray& before = {});

/// An SVG `<image>` over `area` naming `href` in `attribute`.
QByteArray svgImage(const QByteArray& href, QRect area, const QByteArray& attribute = "xlink:href");

/// `picture` in a base64 `data:` URI of the media type `type` ("image/png").
QByteArray dataURI(const QByteArray& picture, const QByteArray& type);

/// A progressive JPEG through Qt's writer, of libjpeg's script: 10 scans for colour.
QByteArray progressiveJPEG(const QImage& image);

/// The JPEG with its last scan written `times` more times before its end: a progressive one
/// of libjpeg's script (10 scans for colour, 6 for grey) then holds that many more scans, each
/// of which a decoder reads over the whole picture. Empty for data without a scan.
QByteArray withLastScanRepeated(const QByteArray& jpeg, int times);

/// The JPEG with bytes that libjpeg (and Qt's reader over it) steps over between markers, each
/// way named: a stray byte right after the start of image, fill bytes (0xFF) before every
/// scan, a stray byte before the first scan. Each still decodes to the same picture.
struct NamedJpeg {
    QString name;
    QByteArray bytes;
};
QList<NamedJpeg> withBytesBetweenMarkers(const QByteArray& jpeg);

/// A PNG of one colour type and bit depth, written byte by byte (no encoder chooses the
/// layout), with `quadrants` its four flat quarters as shown: top left, top right, bottom
/// left, bottom right (alpha below 255 only where the colour type has alpha).
struct PngColourTypeFixture {
    QString name;
    QByteArray bytes;
    QList<QColor> quadrants;
};

/// One fixture of `size` pixels for every PNG colour type: palette of 1, 2, 4 and 8 bits,
/// grey of 2 and 8 bits, grey with alpha, RGB, RGBA, and RGB and RGBA of 16 bits.
QList<PngColourTypeFixture> pngOfEveryColourType(QSize size);

/// Empty when `shown`, a picture of the four quarters at any size, shows each quarter's colour
/// (within `tolerance` per channel) at nine points inside it away from its edges; otherwise
/// what differs where. With an opaque `under` the quarters are compared as drawn over it.
QString quadrantMismatch(const QImage& shown, const QList<QColor>& quadrants, int tolerance,
                         QColor under = Qt::transparent);

} // namespace Platform::Testing
