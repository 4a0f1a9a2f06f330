#include <KaviroUI/PublisherAvatarView.h>

#include <Platform/Views/ImageRenderer.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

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
    std::vector<QTcpSocket*> sockets;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection())
            sockets.push_back(socket);
    });
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/publisher.png").arg(server.serverPort()));

    auto renderer = std::make_unique<Platform::Views::ImageRenderer>(PublisherAvatarView::url(url, 20));
    renderer->render({100, 100});
    EXPECT_TRUE(renderer->state().hasPendingLoads());
    ASSERT_TRUE(turnUntil([&] { return !sockets.empty(); })) << "the download started";

    renderer.reset(); // the view goes: its downloads are cancelled, not left running
    EXPECT_TRUE(turnUntil([&] {
        return std::all_of(sockets.begin(), sockets.end(),
                           [](QTcpSocket* socket) { return socket->state() == QAbstractSocket::UnconnectedState; });
    })) << "the connections were closed";
}

} // namespace
} // namespace KaviroUI
