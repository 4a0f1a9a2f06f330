/*
 * Draws small views into bitmaps and checks single pixels, then does the same for pictures that
 * load asynchronously, and finally tests the image loader's limits on files and over HTTP. Points
 * are chosen well inside or outside an edge, and tolerances are used where blurring, blending or
 * JPEG coding make exact values unreliable. The network tests use a local server inside the test
 * process, so they need no outside connection.
 */
#include <Platform/Views/AsyncImage.h>
#include <Platform/Views/ImageRenderer.h>
#include <Platform/Testing/ImageFixtures.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QBuffer>
#include <QTcpServer>
#include <QTcpSocket>

#include <Platform/Concurrency/BlockingWait.h>

using namespace Platform::Views;

namespace {

// Converts to one fixed format with an alpha channel, so the pixel checks below do not depend on
// the format the renderer works in.
QImage render(const View& view, QSizeF size, double scale = 1.0, EnvironmentValues env = {}) {
    ImageRenderer renderer(view);
    renderer.setScale(scale);
    renderer.setEnvironment(std::move(env));
    return renderer.render(size).convertToFormat(QImage::Format_ARGB32);
}

int alphaAt(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)); }

TEST(Render, rounded_clipping_cuts_the_corners_at_the_pixel_scale) {
    const View view = Color(Qt::red).clipShape(Shape::roundedRectangle(20, RoundedCornerStyle::continuous));
    const QImage image = render(view, {60, 40}, 2.0);
    // 60 by 40 points at scale 2 make 120 by 80 pixels. The coordinates below are pixels, so the
    // radius of 20 points covers 40 of them.
    ASSERT_EQ(image.size(), QSize(120, 80));
    EXPECT_EQ(alphaAt(image, 1, 1), 0);           // corner cut away
    EXPECT_EQ(alphaAt(image, 118, 78), 0);
    EXPECT_EQ(image.pixel(60, 40), qRgb(255, 0, 0)); // centre kept
    EXPECT_EQ(image.pixel(60, 1), qRgb(255, 0, 0));  // straight edge kept
    // Saves the picture for viewing only when the variable names a folder; the checks do not
    // depend on it.
    if (const QByteArray folder = qgetenv("KAVIRO_TEST_PNG_DIR"); !folder.isEmpty()) {
        image.save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("views-rounded.png")));
    }
}

TEST(Render, redacted_text_is_drawn_as_faint_bars_and_unredacted_content_stays) {
    const View text = Text(QStringLiteral("Hello")).font(Font::system(20, Font::Weight::black));
    const QImage plain = render(text.frame(100, 40), {100, 40});
    // The text fills rows 0 to 39 and the blue box rows 40 to 59, so the two can be examined
    // separately.
    const QImage redacted = render(VStack({.spacing = 0}, {text.frame(100, 40), Color(Qt::blue).frame(100, 20).unredacted()}).redacted(unsigned(RedactionReason::placeholder)).frame(100, 60), {100, 60});
    // Counts nearly opaque pixels of the plain text, to show that the faint result below comes
    // from redaction and not from text that is faint or missing anyway.
    int plainOpaque = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) plainOpaque += alphaAt(plain, x, y) > 200;
    int redactedMaxAlpha = 0;
    // Stops at row 40, because the opaque blue below would raise the maximum to 255.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < redacted.width(); ++x) redactedMaxAlpha = std::max(redactedMaxAlpha, alphaAt(redacted, x, y));
    EXPECT_GT(plainOpaque, 20);                  // glyphs are drawn in full
    EXPECT_GT(redactedMaxAlpha, 20);             // a bar is drawn …
    EXPECT_LT(redactedMaxAlpha, 80);             // … at the faint placeholder opacity
    EXPECT_EQ(redacted.pixel(50, 50), qRgb(0, 0, 255)); // the unredacted part draws normally
}

TEST(Render, blur_softens_an_edge_and_opacity_fades_the_group) {
    const View square = Color(Qt::white).frame(40, 40);
    const QImage sharp = render(ZStack({Color(Qt::black), square}), {80, 80});
    // The square covers pixels 20 to 59, so x 18 lies just outside its left edge and x 21 just
    // inside. The centre is 20 pixels from each edge, more than three times the radius of 6, so
    // the blur does not reach it visibly.
    const QImage soft = render(ZStack({Color(Qt::black), square.blur(6)}), {80, 80});
    EXPECT_EQ(qRed(sharp.pixel(21, 40)), 255);
    EXPECT_EQ(qRed(sharp.pixel(18, 40)), 0);
    EXPECT_GT(qRed(soft.pixel(18, 40)), 10);     // light spills over the edge
    EXPECT_LT(qRed(soft.pixel(21, 40)), 250);    // and the inside darkens near it
    EXPECT_EQ(qRed(soft.pixel(40, 40)), 255);    // the middle stays white
    if (const QByteArray folder = qgetenv("KAVIRO_TEST_PNG_DIR"); !folder.isEmpty()) {
        soft.save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("views-blur.png")));
    }
    // Content that runs past the surface blurs into its edges instead of fading there.
    const QImage filled = render(Color(Qt::white).frame(120, 120).blur(6), {80, 80});
    // The content runs 20 pixels past each side, more than three radii, so even the corner pixel
    // is surrounded by white as far as the blur reaches. Cutting the content at the surface before
    // blurring would make it partly transparent.
    EXPECT_GT(qAlpha(filled.pixel(0, 0)), 250);
    // Also when a layer of its own (a clip) inside the blur holds that content: every edge alike.
    const QImage clipped = render(Color(Qt::white).frame(120, 120).clipped().blur(6), {80, 80});
    // All four corners are tested, since a layer cut too small or shifted could spoil just one
    // side.
    for (const QPoint corner : {QPoint(0, 0), QPoint(79, 0), QPoint(0, 79), QPoint(79, 79)}) {
        EXPECT_GT(qAlpha(clipped.pixel(corner)), 250) << corner.x() << "," << corner.y();
    }

    // Group opacity: overlapping children do not show through each other.
    const QImage faded = render(ZStack({Color(Qt::red), Color(Qt::blue).frame(10, 10)}).opacity(0.5), {20, 20});
    EXPECT_NEAR(alphaAt(faded, 10, 10), 128, 2);
    EXPECT_EQ(qRed(faded.pixel(10, 10)), 0);
}

TEST(Render, a_wide_blur_keeps_the_gaussian_profile_of_its_radius) {
    // A white half over black blurred by 20: the edge follows the normal distribution's
    // cumulative curve in units of the radius, however the blur is computed.
    const View halves = HStack({.spacing = 0}, {Color(Qt::black).frame(100, 40), Color(Qt::white).frame(100, 40)});
    const QImage image = render(halves.blur(20, true), {200, 40});
    struct Case { int x; int expected; };
    // The edge lies at x 100 and the radius acts as the standard deviation. One radius inside, at
    // 120, the curve is at 0.841, and 0.841 * 255 is about 214; two radii inside, at 140, 0.977
    // gives 249. The values at 80 and 60 are their complements, 40 and 6. The tolerance of 12
    // leaves room for approximations of the curve.
    const Case cases[] = {{100, 128}, {120, 214}, {80, 40}, {140, 249}, {60, 6}};
    for (const Case& c : cases) EXPECT_NEAR(qRed(image.pixel(c.x, 20)), c.expected, 12) << c.x;
}

TEST(Render, destination_out_erases_inside_its_compositing_group_only) {
    // The gradient's colour does not matter here, only its alpha, which removes more of the red
    // towards the bottom. The group confines this to the red layer; without it the white
    // underneath would be erased as well.
    const View erased = ZStack({Color(Qt::red), LinearGradient({Qt::transparent, Qt::black}, UnitPoint::top(), UnitPoint::bottom())
                                                    .blendMode(BlendMode::destinationOut)})
                            .compositingGroup();
    // Green measures the erasure: red has none of it and white has 255, so the channel rises as
    // the red disappears.
    const QImage image = render(ZStack({Color(Qt::white), erased}), {20, 100});
    EXPECT_LT(qGreen(image.pixel(10, 0)), 10);   // top: the red stays
    EXPECT_GT(qGreen(image.pixel(10, 99)), 245); // bottom: erased to the white below the group
    EXPECT_GT(qGreen(image.pixel(10, 50)), 100);          // half way: half erased
    EXPECT_LT(qGreen(image.pixel(10, 50)), 160);
}

TEST(Render, shadows_fall_by_their_offset_and_materials_are_translucent) {
    // The square covers 20 to 39 in both directions, and its shadow, moved down by 10, covers 30
    // to 49 before blurring. Row 48 is therefore in the shadow, while row 12 is 18 pixels above
    // it, beyond the reach of a radius of 4.
    const View square = Color(Qt::white).frame(20, 20).shadow(QColor(0, 0, 0, 200), 4, 0, 10);
    const QImage image = render(ZStack({Color(Qt::white), square}), {60, 60});
    EXPECT_LT(qRed(image.pixel(30, 48)), 235); // below the square: the shadow
    EXPECT_EQ(qRed(image.pixel(30, 12)), 255);  // above it: nothing
    // The shadow also passes behind the square's lower half, and pure white here shows that the
    // square is drawn over it.
    EXPECT_EQ(image.pixel(30, 30), qRgb(255, 255, 255));

    // Drawn on an empty surface, the material's own alpha can be read directly from the pixel.
    const QImage material = render(MaterialView(Material::ultraThin), {4, 4});
    EXPECT_GT(qAlpha(material.pixel(2, 2)), 40);
    EXPECT_LT(qAlpha(material.pixel(2, 2)), 200);
    EXPECT_LT(qAlpha(render(MaterialView(Material::ultraThin), {4, 4}).pixel(2, 2)),
              qAlpha(render(MaterialView(Material::thick), {4, 4}).pixel(2, 2)));
}

TEST(Render, container_background_fills_the_whole_surface_behind_the_content) {
    const View view = Color(Qt::red).frame(10, 10).containerBackground(Color(Qt::black));
    const QImage image = render(view, {40, 40});
    // The red box covers only 15 to 24, so this pixel would be transparent if the background took
    // the content's size.
    EXPECT_EQ(image.pixel(1, 1), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(20, 20), qRgb(255, 0, 0));
}

TEST(Render, a_surface_that_cannot_be_a_bitmap_renders_nothing) {
    ImageRenderer renderer(Color(Qt::red));
    // An infinite side has no pixel count, and 100,000 by 100,000 would be ten billion pixels.
    // Both give a null image, and the same renderer still draws a normal size afterwards.
    EXPECT_TRUE(renderer.render({infinity, 10}).isNull());
    EXPECT_TRUE(renderer.render({100000, 100000}).isNull());
    EXPECT_FALSE(renderer.render({10, 10}).isNull());
}

TEST(Render, vibrant_mode_draws_lightness_only) {
    EnvironmentValues env;
    env.widgetRenderingMode = WidgetRenderingMode::vibrant;
    const QImage image = render(Color(Qt::red), {4, 4}, 1.0, env);
    // Red has very unequal channels, so equal ones in the result show that the hue was dropped.
    const QRgb p = image.pixel(2, 2);
    EXPECT_EQ(qRed(p), qGreen(p));
    EXPECT_EQ(qGreen(p), qBlue(p));
}

TEST(AsyncImageView, shows_loading_then_the_loaded_file_or_the_failure) {
    QTemporaryDir dir;
    QImage green(8, 8, QImage::Format_ARGB32);
    green.fill(Qt::green);
    const QString good = dir.filePath(QStringLiteral("cover.png"));
    ASSERT_TRUE(green.save(good));
    QFile junk(dir.filePath(QStringLiteral("junk.png")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The name says PNG but the content is no image, so the failure has to come from decoding, not
    // from a missing file.
    junk.write("not an image");
    junk.close();

    // Gives each phase its own look: gray while loading, red after a failure and the picture
    // itself on success. One pixel then tells which phase was drawn.
    auto viewFor = [](const QString& path) {
        return AsyncImage(QUrl::fromLocalFile(path), [](const AsyncImagePhase& phase) {
            switch (phase.kind) {
            case AsyncImagePhase::Kind::success: return Image(phase.image).resizable();
            case AsyncImagePhase::Kind::failure: return Color(Qt::red);
            case AsyncImagePhase::Kind::empty: break;
            }
            return Color(Qt::gray);
        });
    };
    ImageRenderer loading(viewFor(good));
    // render() draws the state as it is, so the first picture is the loading one. renderLoaded()
    // on the same renderer gives the finished picture.
    EXPECT_EQ(loading.render({10, 10}).pixel(5, 5), QColor(Qt::gray).rgb());
    EXPECT_EQ(loading.renderLoaded({10, 10}).pixel(5, 5), QColor(Qt::green).rgb());

    ImageRenderer failing(viewFor(junk.fileName()));
    EXPECT_EQ(failing.renderLoaded({10, 10}).pixel(5, 5), QColor(Qt::red).rgb());
}

TEST(ImageLoaderLimits, refuse_files_beyond_their_bytes_and_read_larger_pictures_reduced) {
    QTemporaryDir dir;
    QImage picture(50, 50, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // Returns the file's exact size along with its path, so the limits below can be set to just
    // enough or one byte too few.
    auto saved = [&](const char* format) {
        const QString path = dir.filePath(QStringLiteral("p.") + QString::fromLatin1(format));
        EXPECT_TRUE(picture.save(path, format));
        return std::make_pair(path, QFileInfo(path).size());
    };
    const auto [png, pngBytes] = saved("png");
    const auto [jpeg, jpegBytes] = saved("jpg");
    const auto [bmp, bmpBytes] = saved("bmp");
    // libjpeg's progressive script (10 scans), and its last scan written 15 more times.
    QByteArray progressiveBytes;
    QBuffer progressiveBuffer(&progressiveBytes);
    progressiveBuffer.open(QIODevice::WriteOnly);
    QImageWriter progressiveWriter(&progressiveBuffer, "jpeg");
    progressiveWriter.setProgressiveScanWrite(true);
    ASSERT_TRUE(progressiveWriter.write(picture));
    auto written = [&](const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return std::make_pair(path, qint64(bytes.size()));
    };
    const auto [progressive, progressiveSize] = written("progressive.jpg", progressiveBytes);
    // The 10 scans of the file plus 15 copies of the last make 25.
    const auto [scans25, scans25Size] = written("scans25.jpg", Platform::Testing::withLastScanRepeated(progressiveBytes, 15));
    // libjpeg steps over a stray byte after the start of image to the scans behind it.
    const auto [strayScans25, strayScans25Size] =
        written("stray-scans25.jpg",
                Platform::Testing::withBytesBetweenMarkers(Platform::Testing::withLastScanRepeated(progressiveBytes, 15))
                    .constFirst()
                    .bytes);

    // More pixels than one decode may allocate: a PNG or JPEG is read at its sides halved as
    // often as it takes (and keeps its size in points), other formats are refused, and so is
    // a picture too large even at the smallest reduced read or whose read would cost more.
    // A JPEG of more scans than any encoder writes is refused, each scan costing a pass over
    // the whole picture.
    struct Case { const char* name; QString path; ImageLoader::Limits limits; std::optional<ImageLoadError::Case> error; QSize pixels; };
    // The first two limits are bytes and pixels. The picture has 50 * 50 = 2500 pixels, so 2500
    // admits it whole and 2499 forces one halving to 25 by 25. At an eighth, even 6 by 6 pixels
    // would be 36, over the limit of 35, so that JPEG is refused. The PNG's rows take one filter
    // byte and 50 * 3 colour bytes, so 50 rows make 7,550 bytes, against 100 * 4 = 400 for the
    // pixels allowed.
    const Case cases[] = {
        {"within", png, {pngBytes, 2500, 1}, std::nullopt, {50, 50}},
        {"too_many_bytes", png, {pngBytes - 1, 2500, 1}, ImageLoadError::Case::tooLarge, {}},
        {"png_over_the_pixels", png, {pngBytes, 2499, 1}, std::nullopt, {25, 25}},
        // Its rows inflate to 7,550 bytes, more than the 400 of the pixels at the limit.
        {"png_inflating_more_than_the_pixels_at_the_limit", png, {pngBytes, 100, 1}, ImageLoadError::Case::tooLarge, {}},
        {"jpeg_over_the_pixels", jpeg, {jpegBytes, 2499, 1}, std::nullopt, {25, 25}},
        {"jpeg_over_the_pixels_at_an_eighth", jpeg, {jpegBytes, 35, 1}, ImageLoadError::Case::tooLarge, {}},
        {"bmp_over_the_pixels", bmp, {bmpBytes, 2499, 1}, ImageLoadError::Case::tooLarge, {}},
        {"progressive_jpeg", progressive, {progressiveSize, 2500, 1}, std::nullopt, {50, 50}},
        {"jpeg_of_25_scans", scans25, {scans25Size, 2500, 1}, ImageLoadError::Case::tooLarge, {}},
        {"jpeg_of_25_scans_over_the_pixels", scans25, {scans25Size, 2499, 1}, ImageLoadError::Case::tooLarge, {}},
        {"jpeg_of_25_scans_behind_a_stray_byte", strayScans25, {strayScans25Size, 2500, 1}, ImageLoadError::Case::tooLarge, {}},
        {"jpeg_of_25_scans_behind_a_stray_byte_over_the_pixels", strayScans25, {strayScans25Size, 2499, 1},
         ImageLoadError::Case::tooLarge, {}},
    };
    for (const Case& c : cases) {
        ImageLoader loader(c.limits);
        try {
            const auto image = loader.loadFile(c.path);
            // Reached only when loading succeeded, so it reports a case that should have been
            // refused.
            EXPECT_FALSE(c.error) << c.name;
            EXPECT_EQ(image.pixelSize(), c.pixels) << c.name;
            // The size in points stays 50 by 50 even for the reduced reads, so layouts do not
            // change when a picture is read smaller.
            EXPECT_EQ(image.size(), QSizeF(50, 50)) << c.name;
            // Samples the centre and allows a small deviation, because JPEG does not keep colours
            // exactly.
            EXPECT_GE(QColor(image.image().pixel(image.pixelSize().width() / 2, image.pixelSize().height() / 2)).blue(), 250) << c.name;
        } catch (const ImageLoadError& error) {
            // An unexpected refusal stops the test here, before the empty optional is read. Other
            // exception types are not caught and fail the test as well.
            ASSERT_TRUE(c.error) << c.name;
            EXPECT_EQ(error.errorCase(), *c.error) << c.name;
        }
    }
    EXPECT_THROW(ImageLoader(ImageLoader::Limits{}).loadFile(dir.filePath(QStringLiteral("none.png"))), ImageLoadError);
}

} // namespace

namespace {

// A one-shot HTTP server on the loopback interface that answers every request with `body`.
class TinyServer {
public:
    // The server works through Qt signals, so it answers only while this thread's event loop runs;
    // a test that waits for a download has to let it run.
    explicit TinyServer(QByteArray body) : m_body(std::move(body)) {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                if (!socket->readAll().contains("\r\n\r\n")) return;
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: "
                              + QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
                // Closes after the written bytes have been sent, so the response is not cut short.
                socket->disconnectFromHost();
            });
            // The socket deletes itself once the connection ends, and takes the readyRead handler
            // with it.
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        });
        // No port is given, so the system picks a free one and url() reads it back. Tests running
        // side by side do not collide.
        m_server.listen(QHostAddress::LocalHost);
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/cover.png").arg(m_server.serverPort())); }

private:
    QTcpServer m_server;
    QByteArray m_body;
};

// Encodes in memory; the byte count is then known exactly and can serve as the loader's limit.
QByteArray pngBytes(int side) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(ImageLoaderNetwork, downloads_within_the_limits_and_refuses_beyond_them) {
    const QByteArray bytes = pngBytes(20);
    TinyServer server(bytes);
    // Both limits are met exactly, with the file's own byte count and 20 * 20 = 400 pixels, which
    // shows that the limits themselves are still allowed.
    ImageLoader loader(ImageLoader::Limits{bytes.size(), 400, 2});
    const Platform::Image image = Platform::blockingWait(loader.load(server.url()));
    EXPECT_EQ(image.pixelSize(), QSize(20, 20));

    // One byte less than the file has is enough for a refusal.
    ImageLoader strict(ImageLoader::Limits{bytes.size() - 1, 400, 2});
    EXPECT_THROW(Platform::blockingWait(strict.load(server.url())), ImageLoadError);
    // A picture of more pixels than allowed is read reduced.
    ImageLoader fewPixels(ImageLoader::Limits{bytes.size(), 399, 2});
    // 400 pixels exceed 399, so the picture is read with its sides halved, at 10 by 10.
    EXPECT_EQ(Platform::blockingWait(fewPixels.load(server.url())).pixelSize(), QSize(10, 10));
    // A URL with the ftp scheme ends in the loader's own error type, as the other refusals do.
    EXPECT_THROW(Platform::blockingWait(loader.load(QUrl(QStringLiteral("ftp://example.org/c.png")))), ImageLoadError);
}

} // namespace
