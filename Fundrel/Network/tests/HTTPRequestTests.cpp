#include <Fundrel/HTTPRequest.h>
#include <Fundrel/URLRequest.h>

#include <Platform/Concurrency/BlockingWait.h>

#include <QFile>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace Fundrel;

namespace {

// An HTTP server on 127.0.0.1 that answers every request with one canned response and
// keeps the last request it read.
class LoopbackServer {
public:
    explicit LoopbackServer(QByteArray response) : m_response(std::move(response))
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                m_request += socket->readAll();
                if (!m_request.contains("\r\n\r\n"))
                    return;
                socket->write(m_response);
                socket->disconnectFromHost();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        });
        m_server.listen(QHostAddress::LocalHost);
    }

    QUrl url(const QString& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    const QByteArray& request() const { return m_request; }
    quint16 port() const { return m_server.serverPort(); }
    void close() { m_server.close(); }

private:
    QTcpServer m_server;
    QByteArray m_response;
    QByteArray m_request;
};

DataTaskCompletion get(QNetworkAccessManager& session, const QUrl& url)
{
    URLRequest request;
    request.url = url;
    return Platform::blockingWait(makeHTTPURLRequest(session, request));
}

} // namespace

TEST(BasicAuthentication, BuildsTheHeader)
{
    EXPECT_EQ(basicAuthHeader(QStringLiteral("Aladdin"), QStringLiteral("open sesame")),
              (std::pair{QStringLiteral("Authorization"), QStringLiteral("Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==")}));
    EXPECT_EQ(basicAuthHeader(QStringLiteral("user"), QString())->second, QStringLiteral("Basic dXNlcjo="));
    EXPECT_EQ(basicAuthHeader(QString(QChar(0xD800)), QString()), std::nullopt);
}

TEST(BasicAuthentication, ReadsTheHeaderBack)
{
    const auto read = [](const QString& name, const QString& value) {
        URLRequest request;
        request.allHTTPHeaderFields.insert(name, value);
        return userNamePasswordFromBasicAuthHeader(request);
    };
    using Pair = std::optional<std::pair<QString, QString>>;
    EXPECT_EQ(read("Authorization", "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ=="), (Pair{{"Aladdin", "open sesame"}}));
    EXPECT_EQ(read("Authorization", "  QWxhZGRpbjpvcGVuIHNlc2FtZQ==  "), (Pair{{"Aladdin", "open sesame"}}));
    EXPECT_EQ(read("Authorization", "Basic dXNlcjo="), (Pair{{"user", ""}}));
    EXPECT_EQ(read("authorization", "Basic dXNlcjo="), std::nullopt);
    EXPECT_EQ(read("Authorization", "Basic not*base64"), std::nullopt);
    EXPECT_EQ(read("Authorization", "Basic dXNlcg=="), std::nullopt);         // "user": no colon
    EXPECT_EQ(read("Authorization", "Basic YTpiOmM="), std::nullopt);         // "a:b:c"
    EXPECT_EQ(read("Authorization", "Basic //79"), std::nullopt);             // not UTF-8
    EXPECT_EQ(userNamePasswordFromBasicAuthHeader(URLRequest{}), std::nullopt);
}

TEST(HTTPRequest, ReturnsTheResponseWhateverItsStatus)
{
    LoopbackServer server("HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\nX-Test: yes\r\nConnection: close\r\n\r\ngone");
    QNetworkAccessManager session;
    URLRequest request;
    request.url = server.url("/page");
    request.httpMethod = "POST";
    request.httpBody = "body";
    request.allHTTPHeaderFields.insert(QStringLiteral("Content-Type"), QStringLiteral("text/plain"));
    const auto [field, value] = *basicAuthHeader(QStringLiteral("a"), QStringLiteral("b"));
    request.allHTTPHeaderFields.insert(field, value);
    bool delegateCalled = false;
    const DataTaskCompletion completion = Platform::blockingWait(
        makeHTTPURLRequest(session, request, [&](QNetworkReply&) { delegateCalled = true; }));
    EXPECT_TRUE(delegateCalled);
    EXPECT_EQ(completion.response.statusCode, 404);
    EXPECT_EQ(completion.response.status(), HTTPStatusCode(HTTPStatusCode::Case::notFound));
    EXPECT_EQ(completion.data, QByteArray("gone"));
    EXPECT_TRUE(completion.response.headerFields.contains(std::pair{QByteArray("X-Test"), QByteArray("yes")}));
    EXPECT_TRUE(server.request().startsWith("POST /page HTTP/1.1"));
    EXPECT_TRUE(server.request().contains("Authorization: Basic YTpi"));
}

TEST(HTTPRequest, ThrowsTheLoaderError)
{
    quint16 port = 0;
    {
        LoopbackServer closed("");
        port = closed.port();
    }
    QNetworkAccessManager session;
    try {
        get(session, QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)));
        FAIL() << "a closed port answered";
    } catch (const Platform::NSErrorException& error) {
        EXPECT_EQ(error.error().domain(), Platform::NSURLErrorDomain);
        EXPECT_EQ(error.error().code(), -1004);
    }
}

TEST(HTTPRequest, RefusesResponsesThatAreNotHTTP)
{
    QTemporaryDir folder;
    QFile file(folder.filePath("page.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("text");
    file.close();
    QNetworkAccessManager session;
    try {
        get(session, QUrl::fromLocalFile(file.fileName()));
        FAIL() << "a file answered as HTTP";
    } catch (const HTTPRequestError& error) {
        EXPECT_EQ(error.value(), HTTPRequestError::Case::unexpectedResponse);
        ASSERT_TRUE(error.response());
        EXPECT_EQ(error.response()->url, QUrl::fromLocalFile(file.fileName()));
    }
    try {
        get(session, QUrl::fromLocalFile(folder.filePath("missing.txt")));
        FAIL() << "a missing file answered";
    } catch (const Platform::NSErrorException& error) {
        EXPECT_EQ(error.error().code(), -1100);
    }
}
