#include <Lumetta/CoverImage.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

using namespace Lumetta;
using WidgetShared::ComicWidgetInfo;
using Platform::Widget::WidgetFamily;

namespace {

// An HTTP server on the loopback interface that answers every request with `body`, or
// never answers when `stall` is set.
class TinyServer {
public:
    explicit TinyServer(QByteArray body, bool stall = false) : m_body(std::move(body)) {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this, stall] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            if (stall) return;
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                if (!socket->readAll().contains("\r\n\r\n")) return;
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: "
                              + QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
                socket->disconnectFromHost();
            });
        });
        m_server.listen(QHostAddress::LocalHost);
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/covers/c.png").arg(m_server.serverPort())); }

private:
    QTcpServer m_server;
    QByteArray m_body;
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
    QImage huge(10000, 5000, QImage::Format_Mono); // 50 million pixels in a few kilobytes
    huge.fill(0);
    const Case cases[] = {
        {"junk.png", QByteArray("not an image at all")},
        {"empty.png", QByteArray()},
        {"huge.png", png(huge)},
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
    EXPECT_FALSE(decodeCover(filledPNG(100, 100, Qt::red), 400, 9'999));
}

} // namespace
