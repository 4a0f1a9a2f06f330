#include <Fundrel/HTTPRequest.h>
#include <Fundrel/HTTPStatusCode.h>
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
using Case = HTTPStatusCode::Case;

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

TEST(HTTPStatusCode, ReadsCodesOfTheList)
{
    EXPECT_EQ(HTTPStatusCode::fromRawValue(308), HTTPStatusCode(Case::permenantRedirect));
    for (int code : {103, 509, 0, 419, 600, -1})
        EXPECT_EQ(HTTPStatusCode::fromRawValue(code), std::nullopt) << code;
    int cases = 0;
    for (int code = 0; code < 1000; ++code) {
        if (const auto status = HTTPStatusCode::fromRawValue(code)) {
            EXPECT_EQ(status->rawValue(), code);
            ++cases;
        }
    }
    EXPECT_EQ(cases, 66);
}

TEST(HTTPStatusCode, ClassifiesByHundreds)
{
    EXPECT_EQ(HTTPStatusCode(Case::IMUsed).responseType(), HTTPStatusCode::ResponseType::success);
    EXPECT_EQ(HTTPStatusCode(Case::clientClosedRequest).responseType(), HTTPStatusCode::ResponseType::clientError);
    EXPECT_EQ(HTTPStatusCode(Case::networkAuthenticationRequired).responseType(),
              HTTPStatusCode::ResponseType::serverError);
    EXPECT_EQ(HTTPStatusCode(Case::continue_).responseType(), HTTPStatusCode::ResponseType::informational);
    EXPECT_FALSE(HTTPStatusCode(Case::permenantRedirect).isAnError());
    EXPECT_TRUE(HTTPStatusCode(Case::badRequest).isAnError());
    EXPECT_FALSE(HTTPStatusCode(Case::internalServerError).isClientError());
    EXPECT_TRUE(HTTPStatusCode(Case::internalServerError).isServerError());
    const Platform::NSError error = HTTPStatusCode(Case::notFound).toNSError();
    EXPECT_EQ(error.domain(), QStringLiteral("Fundrel.HTTPStatusCode"));
    EXPECT_EQ(error.code(), 404);
}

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
    EXPECT_EQ(completion.response.status(), HTTPStatusCode(Case::notFound));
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
