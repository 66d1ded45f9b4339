// The HTTP front over raw loopback connections: size limits enforced before a body is read,
// strict request heads, and several requests on one connection.
#include "server_test_client.h"
#include "stand_in_server.h"

#include <QTcpSocket>
#include <QtTest>

using namespace veltro::server;
using namespace veltro::server::testing;

namespace {
// The two limits differ so that a refusal shows which one a path is held to: a login body of 1025
// bytes is over the first but would fit the second.
constexpr qint64 kBodyLimit = 1024;
constexpr qint64 kUploadLimit = 4096;

// Each entry in headers must bring its own line end, because the last "\r\n" added here is the
// blank line that closes the head. Without headers the result is the request line, Host and that
// blank line.
QByteArray head(const QByteArray& requestLine, const QByteArray& headers = {}) {
    return requestLine + "\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
}
}  // namespace

class TestServerHttp : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<StandInServer> server;
    std::unique_ptr<HttpClient> http;

private slots:
    // Qt Test calls this before each test function and each data row, so no connection or server
    // state passes from one row to the next.
    void init() {
        ServerOptions options;
        options.maxRequestBodyBytes = kBodyLimit;
        options.maxUploadBytes = kUploadLimit;
        server = std::make_unique<StandInServer>();
        QVERIFY(server->start(options));
        http = std::make_unique<HttpClient>(server->origin());
    }
    // The client goes first, because it was built on the origin of the server that is destroyed
    // after it.
    void cleanup() {
        http.reset();
        server.reset();
    }

    // Only the head is sent: the answer comes without the server waiting for the body.
    void requestsAreRefusedUnread_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::newRow("API body over the limit")
            << head("POST /api/v1/auth/login HTTP/1.1",
                    "Content-Length: " + QByteArray::number(kBodyLimit + 1) + "\r\n")
            << 413 << "payload_too_large";
        QTest::newRow("half a gigabyte, unauthenticated")
            << head("POST /api/v1/auth/register HTTP/1.1", "Content-Length: 536870912\r\n") << 413
            << "payload_too_large";
        // The URL carries no signature, so a 413 here also shows that the announced size is judged
        // before the signature.
        QTest::newRow("upload over its limit")
            << head("PUT /media-files/x/main?op=put HTTP/1.1",
                    "Content-Length: " + QByteArray::number(kUploadLimit + 1) + "\r\n")
            << 413 << "payload_too_large";
        // A chunked body has no length in the head to compare with a limit, so it is refused with
        // 411 instead of being counted as it arrives.
        QTest::newRow("body of unannounced size")
            << head("POST /api/v1/auth/login HTTP/1.1", "Transfer-Encoding: chunked\r\n") << 411
            << "length_required";
        QTest::newRow("head over its limit")
            << head("GET /api/v1/users/me HTTP/1.1", "X-Filler: " + QByteArray(70000, 'a') + "\r\n")
            << 431 << "headers_too_large";
        // The value starts with digits on purpose: a parser that stops at the first letter would
        // take it for 12.
        QTest::newRow("Content-Length not a number")
            << head("POST /api/v1/auth/login HTTP/1.1", "Content-Length: 12abc\r\n") << 400
            << "bad_request";
        // The two values disagree on where the body ends, so neither may be picked.
        QTest::newRow("two different Content-Lengths")
            << head("POST /api/v1/auth/login HTTP/1.1",
                    "Content-Length: 2\r\nContent-Length: 3\r\n")
            << 400 << "bad_request";
        QTest::newRow("malformed request line")
            << head("GET /api/v1/users/me") << 400 << "bad_request";
        QTest::newRow("upgrade elsewhere than the WebSocket path")
            << head("GET /api/v1/chats HTTP/1.1", "Upgrade: websocket\r\nConnection: Upgrade\r\n")
            << 404 << "not_found";
    }
    void requestsAreRefusedUnread() {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        QFETCH(QString, code);
        const HttpResult r = http->exchange(request);
        QCOMPARE(r.status, status);
        QCOMPARE(r.errorCode(), code);
        // The announced body stays unread, so later bytes on this connection could not be told
        // from a new request; hence the close.
        QCOMPARE(r.headers.value("connection"), QByteArray("close"));
    }

    void bodiesUpToTheLimitAreRead() {
        // 32 characters of JSON, 984 spaces and the closing brace make 1017 bytes, just under the
        // limit of 1024. JSON allows spaces before the brace, so the content is unchanged.
        const QByteArray padding(kBodyLimit - 40, ' ');
        const QByteArray body = R"({"login":"nobody","password":"x")" + padding + "}";
        QVERIFY(body.size() <= kBodyLimit);
        const HttpResult r =
            http->exchange(head("POST /api/v1/auth/login HTTP/1.1",
                                "Content-Type: application/json\r\nContent-Length: " +
                                    QByteArray::number(body.size()) + "\r\n") +
                           body);
        // Only a body that was read and parsed can lead to this code; a request refused by its
        // head gets another one.
        QCOMPARE(r.status, 401);
        QCOMPARE(r.errorCode(), QStringLiteral("invalid_credentials"));
    }

    // Requests sent back to back on one connection, the second split across writes, are each
    // answered in order.
    void requestsShareOneConnection() {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server->port());
        QVERIFY(socket.waitForConnected(5000));
        const QByteArray body = R"({"login":"nobody","password":"x"})";
        const QByteArray login =
            head("POST /api/v1/auth/login HTTP/1.1",
                 "Content-Length: " + QByteArray::number(body.size()) + "\r\n") +
            body;
        QByteArray buffer;
        QList<HttpResult> responses;
        // The count is a total over the whole test, not per call, because responses and buffer
        // live outside the lambda. The buffer also holds a partly received response until the next
        // poll.
        auto receive = [&](int count) {
            return QTest::qWaitFor(
                [&] {
                    buffer += socket.readAll();
                    responses += takeResponses(buffer);
                    return responses.size() >= count;
                },
                5000);
        };
        // These 30 bytes end inside the request line, after "HTTP/1", so the server has to keep
        // the fragment until the rest comes.
        socket.write(head("GET /api/v1/users/me HTTP/1.1") + login.left(30));
        QVERIFY(receive(1));  // the second request's head is still incomplete
        // The third request follows the login body in the same write; only the Content-Length of
        // 33 tells where one ends and the other begins.
        socket.write(login.mid(30) + head("GET /downloads/version.json HTTP/1.1"));
        QVERIFY(receive(3));
        // The three expected answers differ from each other, so a swapped order would show.
        QCOMPARE(responses[0].status, 401);
        QCOMPARE(responses[0].errorCode(), QStringLiteral("unauthorized"));
        QCOMPARE(responses[1].errorCode(), QStringLiteral("invalid_credentials"));
        QCOMPARE(responses[2].status, 200);
        QVERIFY(responses[2].object().contains("windows"));
    }
};

// A main without a GUI application is enough for network tests. The .moc include below is needed
// because a Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestServerHttp)
#include "test_server_http.moc"
