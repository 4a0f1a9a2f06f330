#include <KaviroUI/PublisherAvatarView.h>

#include <Platform/Views/ImageRenderer.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <map>
#include <memory>

namespace KaviroUI {
namespace {

// Turns the event loop, waiting for events, until `done` holds; a watchdog ends a wait that
// would otherwise never end (the test then fails, it does not measure anything).
template <class Predicate>
bool turnUntil(Predicate done)
{
    bool gaveUp = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] { gaveUp = true; });
    watchdog.start(30000);
    while (!done() && !gaveUp)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

TEST(ImageLoads, endWithTheViewThatStartedThem)
{
    // A server that takes the requests and never answers them.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    std::map<QTcpSocket*, QByteArray> received;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            received[socket];
            QObject::connect(socket, &QTcpSocket::readyRead, [&received, socket] { received[socket] += socket->readAll(); });
        }
    });
    // The connections that carry a request: a connection the client opened ahead and never
    // used is no download.
    const auto requests = [&] {
        std::vector<QTcpSocket*> sockets;
        for (const auto& [socket, bytes] : received)
            if (bytes.startsWith("GET "))
                sockets.push_back(socket);
        return sockets;
    };
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/publisher.png").arg(server.serverPort()));

    auto renderer = std::make_unique<Platform::Views::ImageRenderer>(PublisherAvatarView::url(url, 20));
    renderer->render({100, 100});
    EXPECT_TRUE(renderer->state().hasPendingLoads());
    ASSERT_TRUE(turnUntil([&] { return !requests().empty(); })) << "the download started";

    renderer.reset(); // the view goes: its downloads are cancelled, not left running
    EXPECT_TRUE(turnUntil([&] {
        const std::vector<QTcpSocket*> sockets = requests();
        return std::all_of(sockets.begin(), sockets.end(),
                           [](QTcpSocket* socket) { return socket->state() == QAbstractSocket::UnconnectedState; });
    })) << "the connections of the requests were closed";
}

} // namespace
} // namespace KaviroUI
