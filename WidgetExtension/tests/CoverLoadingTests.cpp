#include "ViewTestSupport.h"

#include <Lumetta/CoverImage.h>
#include <Lumetta/EntryView.h>

#include <Platform/Concurrency/TestClock.h>
#include <Platform/Concurrency/Testing.h>
#include <Platform/Testing/FIFOOpens.h>
#include <Platform/Testing/ImageFixtures.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <jpeglib.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace Lumetta;
using WidgetShared::ComicWidgetInfo;
using Platform::Widget::WidgetFamily;

namespace {

// An HTTP server on the loopback interface, on a thread of its own (the cover loader blocks
// its caller): it answers one request with `body`, or never answers when `stall` is set and
// holds the connection until the client gives up. The waits bound a failing test only.
class TinyServer {
public:
    explicit TinyServer(QByteArray body, bool stall = false) {
        std::promise<quint16> port;
        auto ready = port.get_future();
        m_thread = std::thread([body = std::move(body), stall, port = std::move(port)]() mutable {
            QTcpServer server;
            server.listen(QHostAddress::LocalHost);
            port.set_value(server.serverPort());
            if (!server.waitForNewConnection(30000)) return;
            std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
            QByteArray request;
            while (!request.contains("\r\n\r\n") && socket->waitForReadyRead(30000)) request += socket->readAll();
            if (stall) {
                socket->waitForDisconnected(30000);
                return;
            }
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: "
                          + QByteArray::number(body.size()) + "\r\n\r\n" + body);
            socket->waitForBytesWritten(30000);
            socket->disconnectFromHost();
            if (socket->state() != QAbstractSocket::UnconnectedState) socket->waitForDisconnected(30000);
        });
        m_port = ready.get();
    }
    ~TinyServer() { m_thread.join(); }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/covers/c.png").arg(m_port)); }

private:
    std::thread m_thread;
    quint16 m_port = 0;
};

QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray filledPNG(int width, int height, QColor color) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return png(image);
}

ComicWidgetInfo comicAt(const QUrl& url) { return {QStringLiteral("i"), {}, url, {}, 0}; }

bool isPlaceholder(const Platform::Image& image) {
    // The placeholder is no red picture, and still scaled for the family.
    return std::abs(image.size().width() * image.size().height() - 3 * 158 * 158) < 2
        && image.image().pixel(image.image().width() / 2, 2) != qRgb(255, 0, 0);
}

TEST(CoverLoading, reads_a_network_cover_and_gives_the_placeholder_when_it_stalls) {
    TinyServer server(filledPNG(30, 45, Qt::red));
    const auto fetched = coverImage(comicAt(server.url()), WidgetFamily::systemSmall);
    EXPECT_EQ(fetched.image().pixel(fetched.image().width() / 2, 2), qRgb(255, 0, 0));

    TinyServer silent({}, true);
    setCoverReadTimeout(200);
    EXPECT_TRUE(isPlaceholder(coverImage(comicAt(silent.url()), WidgetFamily::systemSmall)));
    setCoverReadTimeout(10000);
}

TEST(CoverLoading, bad_or_oversized_bytes_are_the_placeholder_and_large_pictures_decode_small) {
    QTemporaryDir dir;
    struct Case { const char* name; QByteArray bytes; };
    const Case cases[] = {
        {"junk.png", QByteArray("not an image at all")},
        {"empty.png", QByteArray()},
    };
    for (const Case& c : cases) {
        QFile file(dir.filePath(QString::fromLatin1(c.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        EXPECT_TRUE(isPlaceholder(coverImage(comicAt(QUrl::fromLocalFile(file.fileName())), WidgetFamily::systemSmall))) << c.name;
    }
    // A large picture is decoded at three times the family's square; a small one as it is.
    const auto large = decodeCover(filledPNG(2000, 3000, Qt::red), 158, 40'000'000);
    ASSERT_TRUE(large);
    EXPECT_NEAR(large->pixelSize().width(), 223.45, 1);
    EXPECT_NEAR(large->pixelSize().height(), 335.17, 1);
    EXPECT_EQ(decodeCover(filledPNG(100, 100, Qt::red), 400, 40'000'000)->pixelSize(), QSize(100, 100));
    // One pixel more than a decode may allocate: read at half its sides.
    EXPECT_EQ(decodeCover(filledPNG(100, 100, Qt::red), 400, 9'999)->pixelSize(), QSize(50, 50));
}

// A JPEG of one colour, written a row at a time, so that a picture of any size costs the
// test one row of memory (a progressive one holds its coefficients: keep it small).
QByteArray streamedJPEG(int width, int height, QColor color, bool progressive = false) {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(std::size_t(width) * 3);
    for (int x = 0; x < width; ++x) {
        row[3 * x] = uchar(color.red());
        row[3 * x + 1] = uchar(color.green());
        row[3 * x + 2] = uchar(color.blue());
    }
    JSAMPROW rows[] = {row.data()};
    while (info.next_scanline < info.image_height) jpeg_write_scanlines(&info, rows, 1);
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

bool isNear(QRgb pixel, QColor color, int tolerance) {
    return std::abs(qRed(pixel) - color.red()) <= tolerance && std::abs(qGreen(pixel) - color.green()) <= tolerance
        && std::abs(qBlue(pixel) - color.blue()) <= tolerance;
}

// A cover of more pixels than one decode may allocate (40 million) draws, read small as it is
// read; a picture that cannot be read that way, or is too large even at its smallest read,
// is still refused.
TEST(CoverLoading, covers_larger_than_one_decode_may_allocate_are_read_reduced) {
    QTemporaryDir dir;
    const QColor orange(230, 120, 30);
    QImage palette(10000, 5000, QImage::Format_Mono); // 50 million pixels in a few kilobytes
    palette.setColorTable({QColor(Qt::red).rgb(), QColor(Qt::white).rgb()});
    palette.fill(0);
    struct Case { const char* name; QByteArray bytes; QColor color; };
    const Case cases[] = {
        {"jpeg of 10000 x 15000", streamedJPEG(10000, 15000, orange), orange},
        {"palette png of 10000 x 5000", png(palette), Qt::red},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        for (WidgetFamily family : {WidgetFamily::systemSmall, WidgetFamily::systemLarge}) {
            const Platform::Image cover = coverImage(comicAt(QUrl::fromLocalFile(path)), family);
            EXPECT_NEAR(cover.size().width() * cover.size().height(), 3 * coverSide(family) * coverSide(family), 1) << c.name;
            EXPECT_NEAR(cover.size().width() / cover.size().height(), double(QImageReader(path).size().width()) / QImageReader(path).size().height(), 0.01) << c.name;
            const QRgb middle = cover.image().pixel(cover.image().width() / 2, cover.image().height() / 2);
            EXPECT_TRUE(isNear(middle, c.color, 6)) << c.name << " " << QColor(middle).name().toStdString();
        }
    }

    QImage square(300, 300, QImage::Format_RGB32);
    square.fill(orange);
    EXPECT_TRUE(decodeCover(streamedJPEG(2000, 3000, orange), 158, 94'000)) << "an eighth is 93,750 pixels";
    EXPECT_FALSE(decodeCover(streamedJPEG(2000, 3000, orange), 158, 90'000)) << "even an eighth is more";
    const QByteArray webp = Platform::Testing::encodeAs(square, QStringLiteral("webp"));
    if (!webp.isEmpty()) {
        EXPECT_FALSE(decodeCover(webp, 158, 80'000)) << "WebP is read whole";
    }
}

// However small it is read, a JPEG stored in several scans holds all its coefficients (3 bytes
// a pixel at 4:2:0), and a PNG has all its rows inflated and all its pixels expanded (3 bytes
// each, 4 with alpha, however few bits a palette PNG stores): a cover over the cap that would
// cost more bytes than the pixels of a picture at the cap (4 each) is the placeholder, so that
// a small hostile file costs no more than a cover at the cap.
TEST(CoverLoading, covers_over_the_cap_hold_inflate_and_expand_no_more_bytes_than_a_picture_at_the_cap) {
    const QColor orange(230, 120, 30);
    QImage rgb(400, 300, QImage::Format_RGB32);
    rgb.fill(orange);
    auto palette = [](int width, int height) {
        QImage image(width, height, QImage::Format_Mono);
        image.setColorTable({QColor(Qt::red).rgb(), QColor(Qt::white).rgb()});
        image.fill(0);
        return png(image);
    };
    constexpr qint64 cap = 30'000; // 120,000 bytes of pixels; the covers have 120,000 pixels
    const int qtLimit = QImageReader::allocationLimit();
    struct Case { const char* name; QByteArray bytes; std::optional<QColor> color; QSize size; };
    const Case cases[] = {
        {"progressive jpeg, 360,000 bytes of coefficients", streamedJPEG(400, 300, orange, true), std::nullopt, {}},
        {"jpeg in one scan, read a few rows at a time", streamedJPEG(400, 300, orange), orange, {64, 48}},
        {"rgb png, 360,300 bytes of rows", png(rgb), std::nullopt, {}},
        {"palette png, 15,300 bytes of rows expanding to 360,000", palette(400, 300), std::nullopt, {}},
        {"palette png, 4,940 bytes of rows expanding to 114,000", palette(200, 190), QColor(Qt::red), {57, 55}},
    };
    for (const Case& c : cases) {
        const std::optional<Platform::Image> cover = decodeCover(c.bytes, 32, cap);
        EXPECT_EQ(cover.has_value(), c.color.has_value()) << c.name;
        if (!cover || !c.color) continue;
        EXPECT_EQ(cover->pixelSize(), c.size) << c.name;
        const QRgb middle = cover->image().pixel(c.size.width() / 2, c.size.height() / 2);
        EXPECT_TRUE(isNear(middle, *c.color, 6)) << c.name << " " << QColor(middle).name().toStdString();
    }
    // The bound is the read's own: what Qt's reader may allocate in the rest of the process is
    // left as it was.
    EXPECT_EQ(QImageReader::allocationLimit(), qtLimit);
}

// Each scan of a JPEG passes over the whole picture however small it is read, and a scan of a
// few dozen bytes can be written thousands of times: a cover of more scans than any encoder
// writes is the placeholder, whether libjpeg reads it at a reduced scale (under the cap) or
// Qt's reader does as it reads it (over the cap), while libjpeg's progressive script draws.
TEST(CoverLoading, jpeg_covers_of_more_scans_than_any_encoder_writes_are_the_placeholder) {
    const QColor orange(230, 120, 30);
    const QByteArray progressive = streamedJPEG(400, 300, orange, true); // 10 scans
    struct Case { std::string name; QByteArray bytes; bool drawn; };
    std::vector<Case> cases = {
        {"10 scans", progressive, true},
        {"24 scans", Platform::Testing::withLastScanRepeated(progressive, 14), true},
        {"25 scans", Platform::Testing::withLastScanRepeated(progressive, 15), false},
        {"3,000 scans", Platform::Testing::withLastScanRepeated(progressive, 2990), false},
    };
    // libjpeg steps over stray and fill bytes to the next marker: the scans behind them count.
    const QByteArray manyScans = Platform::Testing::withLastScanRepeated(progressive, 2990);
    for (const auto& [way, hidden] : Platform::Testing::withBytesBetweenMarkers(manyScans)) {
        cases.push_back({"3,000 scans behind " + way.toStdString(), hidden, false});
    }
    for (const auto& [way, hidden] : Platform::Testing::withBytesBetweenMarkers(progressive)) {
        cases.push_back({"10 scans behind " + way.toStdString(), hidden, true});
    }
    // 120,000 pixels, 360,000 bytes of coefficients: over the smaller cap, within its bytes.
    for (const qint64 cap : {1'000'000, 100'000}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name + ", cap " + std::to_string(cap));
            const std::optional<Platform::Image> cover = decodeCover(c.bytes, 32, cap);
            ASSERT_EQ(cover.has_value(), c.drawn);
            if (!cover) continue;
            EXPECT_EQ(cover->pixelSize(), QSize(64, 48));
            const QRgb middle = cover->image().pixel(32, 24);
            EXPECT_TRUE(isNear(middle, orange, 6)) << QColor(middle).name().toStdString();
        }
    }
}

// Covers saved as PNG of any colour type (palette pictures among them, as many editors save
// flat-colour and line-art covers) are drawn with their colours at every family's size.
TEST(CoverLoading, png_covers_of_every_colour_type_keep_their_colours_in_every_family) {
    QTemporaryDir dir;
    const WidgetFamily families[] = {WidgetFamily::systemSmall, WidgetFamily::systemMedium, WidgetFamily::systemLarge,
                                     WidgetFamily::systemExtraLarge, WidgetFamily::accessoryCircular};
    int n = 0;
    for (const auto& fixture : Platform::Testing::pngOfEveryColourType(QSize(1500, 2250))) {
        QFile file(dir.filePath(QStringLiteral("cover%1.png").arg(n++)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(fixture.bytes);
        file.close();
        for (WidgetFamily family : families) {
            SCOPED_TRACE(fixture.name.toStdString() + " " + std::to_string(coverSide(family)));
            const Platform::Image cover = coverImage(comicAt(QUrl::fromLocalFile(file.fileName())), family);
            EXPECT_NEAR(cover.size().width() * cover.size().height(), 3 * coverSide(family) * coverSide(family), 1);
            // The cover is drawn opaque, over black where the picture is translucent.
            EXPECT_EQ(Platform::Testing::quadrantMismatch(cover.image(), fixture.quadrants, 3, Qt::black).toStdString(), "");
        }
    }
}

// A decoder that holds the decode of one cover's bytes until the test lets it go, then
// decodes them for real (the picture of a decode given up is dropped); other bytes decode at
// once. It counts the held decodes begun.
class HeldDecode {
public:
    explicit HeldDecode(QByteArray held) { m_state->held = std::move(held); }
    CoverDecoder decoder() const {
        return [state = m_state](const QByteArray& bytes, double side, qint64 maxPixels) {
            if (bytes == state->held) {
                std::unique_lock lock(state->mutex);
                ++state->entered;
                state->released.wait(lock, [&state] { return state->open; });
            }
            return decodeCover(bytes, side, maxPixels);
        };
    }
    int entered() const {
        std::lock_guard lock(m_state->mutex);
        return m_state->entered;
    }
    void release() const {
        std::lock_guard lock(m_state->mutex);
        m_state->open = true;
        m_state->released.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable released;
        QByteArray held;
        int entered = 0;
        bool open = false;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// The text laid out in a subtree.
QString laidOutText(const Platform::Views::LayoutNode& node) {
    QString text;
    for (const auto& line : node.lines) text += line.text + QLatin1Char(' ');
    for (const auto& child : node.children) text += laidOutText(child);
    return text;
}

// Red PNG bytes that no earlier call gave: bytes whose decode passed the bound are the
// placeholder for the rest of the process, so a test held once cannot hold them again.
QByteArray freshRedPNG() {
    static std::atomic<int> made{0};
    return filledPNG(37 + made++, 53, Qt::red);
}

QString writtenCover(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
    return file.fileName();
}

// A decode is waited for no longer than its bound, on the runtime's clock: past it the cover
// is the placeholder, and the same bytes are not decoded again; the decode given up ends on
// its own, and a cover that decodes in time leaves no bound behind.
TEST(CoverLoading, a_cover_whose_decode_passes_its_bound_is_the_placeholder_and_is_not_decoded_again) {
    Platform::Testing::TestClock clock;
    QTemporaryDir dir;
    const QByteArray slow = freshRedPNG();
    const QString slowPath = writtenCover(dir, QStringLiteral("slow.png"), slow);
    const QString quickPath = writtenCover(dir, QStringLiteral("quick.png"), filledPNG(41, 59, Qt::green));
    ASSERT_FALSE(slowPath.isEmpty() || quickPath.isEmpty());
    const HeldDecode held(slow);
    setCoverDecoder(held.decoder());
    const auto restore = qScopeGuard([] { setCoverDecoder({}); });

    auto first = std::async(std::launch::async, [&] { return coverImage(comicAt(QUrl::fromLocalFile(slowPath)), WidgetFamily::systemSmall); });
    std::future<Platform::Image> again;
    const auto letGo = qScopeGuard([&] { held.release(); }); // a failing test ends all the same
    ASSERT_TRUE(Platform::Testing::eventually([&] { return held.entered() == 1 && clock.pendingTimers() == 1; }))
        << "held decodes " << held.entered() << ", timers " << clock.pendingTimers();
    clock.advance(coverDecodeBound - std::chrono::milliseconds(1));
    EXPECT_EQ(clock.pendingTimers(), 1u) << "the bound passed early";
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(isPlaceholder(first.get()));
    EXPECT_EQ(runningCoverDecodes(), 1) << "the decode given up runs on";

    again = std::async(std::launch::async, [&] { return coverImage(comicAt(QUrl::fromLocalFile(slowPath)), WidgetFamily::systemLarge); });
    const bool atOnce = Platform::Testing::eventually([&] { return again.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    if (!atOnce) clock.advance(coverDecodeBound);
    EXPECT_TRUE(atOnce) << "the same bytes waited for again";
    const Platform::Image second = again.get();
    EXPECT_EQ(held.entered(), 1) << "the same bytes decoded again";
    EXPECT_NEAR(second.size().width() * second.size().height(), 3 * coverSide(WidgetFamily::systemLarge) * coverSide(WidgetFamily::systemLarge), 1);
    EXPECT_NE(second.image().pixel(second.image().width() / 2, 2), qRgb(255, 0, 0));

    held.release();
    ASSERT_TRUE(Platform::Testing::eventually([] { return runningCoverDecodes() == 0; }));
    const Platform::Image quick = coverImage(comicAt(QUrl::fromLocalFile(quickPath)), WidgetFamily::systemSmall);
    EXPECT_EQ(quick.image().pixel(quick.image().width() / 2, 2), qRgb(0, 255, 0));
    EXPECT_TRUE(Platform::Testing::eventually([&] { return clock.pendingTimers() == 0; })) << "a bound left running";
}

// The widget waits for a cover no longer than the bound, then draws the rest: the medium
// widget with a held cover is drawn as it is with that cover missing, and the held bytes are
// decoded once, however many times the views ask for the cover.
TEST(CoverLoading, a_widget_whose_cover_passes_its_bound_draws_the_rest) {
    using namespace LumettaTesting;
    Platform::Testing::TestClock clock;
    QTemporaryDir dir;
    const QByteArray slow = freshRedPNG();
    const QString slowPath = writtenCover(dir, QStringLiteral("held.png"), slow);
    ASSERT_FALSE(slowPath.isEmpty());
    const HeldDecode held(slow);
    setCoverDecoder(held.decoder());
    const auto restore = qScopeGuard([] { setCoverDecoder({}); });

    const auto widget = [](const QUrl& cover) {
        ComicWidgetInfo first = tallComic(QStringLiteral("a"));
        first.cover = cover;
        const auto configuration = ReadingNowEntry::Configuration::multiple({first, tallComic(QStringLiteral("b"))});
        return ReadingNowWidgetEntryView{configuration, WidgetStyle::comicBook, true, true, true, WidgetBackground::blurredCover}.body();
    };
    const QSizeF size = Platform::Widget::familySize(WidgetFamily::systemMedium);
    const QImage missing = render(widget(QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.png")))), size, WidgetFamily::systemMedium);

    // The views are drawn here, on the main thread, as the host draws them; another thread
    // moves the clock past each bound as it is set, once the held decode is waited for (the
    // other cover is a shipped one, which sets no bound).
    std::atomic<bool> drawn{false};
    std::thread clockMover([&] {
        while (Platform::Testing::eventually([&] { return drawn || (held.entered() > 0 && clock.pendingTimers() > 0); }) &&
               !drawn) {
            clock.advance(coverDecodeBound);
        }
        // Without a bound the held decode is let go after a while: the test fails, not hangs.
        if (!drawn) held.release();
    });
    const QImage withHeld = render(widget(QUrl::fromLocalFile(slowPath)), size, WidgetFamily::systemMedium);
    drawn = true;
    clockMover.join();
    held.release();
    EXPECT_EQ(held.entered(), 1);
    EXPECT_TRUE(withHeld == missing) << "the widget with the held cover differs from the one whose cover is missing";
    const QString text = laidOutText(layOut(widget(QUrl::fromLocalFile(slowPath)), WidgetFamily::systemMedium).root);
    EXPECT_TRUE(text.contains(QStringLiteral("Title a")) && text.contains(QStringLiteral("Title b"))) << text.toStdString();
    ASSERT_TRUE(Platform::Testing::eventually([] { return runningCoverDecodes() == 0; }));
}

} // namespace

// A cover checked as a regular file and opened by its name afterwards would wait for a writer
// when the name has meanwhile become a FIFO, and hold the widget for ever. Here the cover is a
// link that another thread turns between a picture and a FIFO as fast as it can while the
// widget reads it again and again: the FIFO is never opened (the counter lets a reader that
// opens it go on, so that the test fails rather than hangs), and once the turning stops on
// the picture, the picture is read.
TEST(CoverLoading, a_cover_swapped_for_a_fifo_is_never_opened_as_one) {
    QTemporaryDir dir;
    const QString picture = writtenCover(dir, QStringLiteral("picture.png"), filledPNG(30, 45, Qt::red));
    ASSERT_FALSE(picture.isEmpty());
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("fifo")));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    const QByteArray cover = QFile::encodeName(dir.filePath(QStringLiteral("cover.png")));
    const QByteArray next = QFile::encodeName(dir.filePath(QStringLiteral("next")));
    const QByteArray pictureName = QFile::encodeName(picture);
    ASSERT_EQ(::symlink(pictureName.constData(), cover.constData()), 0);

    Platform::Testing::FIFOOpens opens(QFile::decodeName(fifo));
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        for (bool toFIFO = true; !stop; toFIFO = !toFIFO) {
            ::unlink(next.constData());
            if (::symlink(toFIFO ? fifo.constData() : pictureName.constData(), next.constData()) == 0) {
                ::rename(next.constData(), cover.constData());
            }
        }
        ::unlink(next.constData());
        ::symlink(pictureName.constData(), next.constData());
        ::rename(next.constData(), cover.constData());
    });
    const QUrl url = QUrl::fromLocalFile(QFile::decodeName(cover));
    for (int read = 0; read < 300; ++read) {
        (void)coverImage(comicAt(url), WidgetFamily::systemSmall);
    }
    stop = true;
    swapper.join();
    EXPECT_EQ(opens.stop(), 0) << "the FIFO was opened";
    const Platform::Image last = coverImage(comicAt(url), WidgetFamily::systemSmall);
    EXPECT_EQ(last.image().pixel(last.image().width() / 2, 2), qRgb(255, 0, 0));
}
