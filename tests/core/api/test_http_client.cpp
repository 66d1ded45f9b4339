/*
 * Runs HttpClient against a scripted local server, looking at both ends: the bytes the server
 * received and the value or HttpError the caller gets. Each test sets a respond function where the
 * default reply is not enough, builds a client from settingsFor, and awaits a request. failureOf
 * turns a thrown HttpError into a value so that its kind and response can be compared. In a few
 * places mapError is applied as well, to tie a failure to the code that the rest of the program
 * sees.
 */
#include "await_task.h"
#include "core/api/api_client.h"
#include "core/api/http_client.h"
#include "raw_http_server.h"

#include <QJsonObject>
#include <QTest>

#include <exception>
#include <optional>

using namespace veltro;
using veltro::test::awaitTask;
using veltro::test::RawHttpServer;
using veltro::test::RawResponse;

class TestHttpClient : public QObject {
    Q_OBJECT

    static HttpSettings settingsFor(const RawHttpServer& server) {
        // Two seconds is ample for a local server and keeps a broken test from hanging; a test
        // about time-outs lowers the limit itself.
        return {QUrl(server.origin() + QStringLiteral("/api/v1")), std::chrono::milliseconds(2000),
                std::chrono::milliseconds(2000)};
    }

    // The error the request failed with; none when it succeeded.
    static std::optional<HttpError> failureOf(QCoro::Task<QJsonValue> request) {
        // Catches HttpError alone, so an exception of another type still fails the test instead of
        // passing for an expected failure.
        try {
            awaitTask(std::move(request));
            return std::nullopt;
        } catch (const HttpError& error) {
            return error;
        }
    }
    static QString mappedCode(const HttpError& error) {
        return ApiClient::mapError(std::make_exception_ptr(error)).code();
    }

private slots:
    void pathsAndQueriesArePercentEncoded() {
        RawHttpServer server;
        HttpClient client(settingsFor(server));
        // The caller encodes path segments and the client encodes the query. The "/" inside "a/b
        // c" is sent as %2F, and the "&" inside the value as %26, so neither is taken for a
        // separator; the parameters keep the order given.
        awaitTask(client.get(QStringLiteral("/chats/") +
                                 ApiClient::pathSegment(QStringLiteral("a/b c")) +
                                 QStringLiteral("/messages"),
                             {{QStringLiteral("q"), QStringLiteral("x&y=z ü")},
                              {QStringLiteral("limit"), QStringLiteral("50")}}));
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(server.requests[0].target,
                 QByteArray("/api/v1/chats/a%2Fb%20c/messages?q=x%26y%3Dz%20%C3%BC&limit=50"));
    }

    void bodiesKeepTheirKeyOrder() {
        RawHttpServer server;
        HttpClient client(settingsFor(server));
        // ordered_json writes keys in the order they were added, while plain nlohmann::json would
        // sort them.
        awaitTask(client.post(QStringLiteral("/auth/login"),
                              nlohmann::ordered_json{{"login", "ann"}, {"password", "секрет"}}));
        QCOMPARE(server.requests[0].method, QByteArray("POST"));
        QCOMPARE(server.requests[0].body, QByteArray(R"({"login":"ann","password":"секрет"})"));
        QCOMPARE(server.requests[0].header("Content-Type"), QByteArray("application/json"));
    }

    // The content type decides how a body is read: JSON is parsed, with or without a charset
    // parameter and also when it is a bare string, and text/plain becomes a string. An empty 204
    // gives the same null as a JSON null, so callers need not tell them apart.
    void responseBodies_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QJsonValue>("expected");
        QTest::newRow("object") << 200 << QByteArray("application/json") << QByteArray(R"({"a":1})")
                                << QJsonValue(QJsonObject{{"a", 1}});
        QTest::newRow("scalar") << 200 << QByteArray("application/json; charset=utf-8")
                                << QByteArray(R"("text")") << QJsonValue(QStringLiteral("text"));
        QTest::newRow("json null") << 201 << QByteArray("application/json") << QByteArray("null")
                                   << QJsonValue(QJsonValue::Null);
        QTest::newRow("empty") << 204 << QByteArray() << QByteArray()
                               << QJsonValue(QJsonValue::Null);
        QTest::newRow("plain text") << 200 << QByteArray("text/plain") << QByteArray("hello")
                                    << QJsonValue(QStringLiteral("hello"));
    }
    void responseBodies() {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QJsonValue, expected);
        RawHttpServer server;
        // Captures the row's values by reference, which works because the request is awaited
        // before they go out of scope.
        server.respond = [&](const test::RawRequest&) {
            RawResponse response;
            response.status = status;
            response.contentType = contentType;
            response.body = body;
            return response;
        };
        HttpClient client(settingsFor(server));
        QCOMPARE(awaitTask(client.get(QStringLiteral("/x"))), expected);
    }

    // Contrasts a refusal by the server with a reply that cannot be read. The 404 keeps its
    // response, which mapError needs to find the code; the malformed body gives kind unknown and
    // no response.
    void failures() {
        RawHttpServer server;
        server.respond = [](const test::RawRequest& request) {
            RawResponse response;
            if (request.target.endsWith("/broken")) {
                response.body = "{not json";
            } else {
                response.status = 404;
                response.body = R"({"error":{"code":"chat_not_found","message":"no"}})";
            }
            return response;
        };
        HttpClient client(settingsFor(server));
        {
            const std::optional<HttpError> error =
                failureOf(client.get(QStringLiteral("/missing")));
            QVERIFY(error);
            QCOMPARE(error->kind(), HttpError::Kind::badResponse);
            QVERIFY(error->response());
            QCOMPARE(error->response()->status, 404);
            QCOMPARE(mappedCode(*error), QStringLiteral("chat_not_found"));
        }
        {
            const std::optional<HttpError> error = failureOf(client.get(QStringLiteral("/broken")));
            QVERIFY(error);
            QCOMPARE(error->kind(), HttpError::Kind::unknown);
            QVERIFY(!error->response());
        }
    }

    // Whether the server says the length or pours bytes without one, the reply is cut off at
    // the limit instead of being held whole.
    void aResponseOverTheLimitFails_data() {
        QTest::addColumn<bool>("withLength");
        QTest::newRow("with its length") << true;
        QTest::newRow("poured without a length") << false;
    }
    // With a length, the body is 4096 characters plus two quotes, 4098 bytes against a limit of
    // 1024, and the client can tell from the header. Without one it has to count what arrives and
    // stop long before the 64 MiB are through.
    void aResponseOverTheLimitFails() {
        QFETCH(bool, withLength);
        RawHttpServer server;
        server.respond = [withLength](const test::RawRequest&) {
            RawResponse response;
            if (withLength) {
                response.body = "\"" + QByteArray(4096, 'x') + "\"";
            } else {
                response.streamBody = [](QTcpSocket* socket) {
                    veltro::test::pourZeros(socket, 64 * 1024 * 1024);
                };
            }
            return response;
        };
        HttpSettings settings = settingsFor(server);
        // Has to be set before the client is built from these settings.
        settings.maxResponseBytes = 1024;
        HttpClient client(settings);
        {
            const std::optional<HttpError> error = failureOf(client.get(QStringLiteral("/big")));
            QVERIFY(error);
            QCOMPARE(error->kind(), HttpError::Kind::unknown);
            // No partial response is handed out, so a caller cannot mistake a cut-off body for a
            // whole one.
            QVERIFY(!error->response());
            QVERIFY2(QByteArray(error->what()).contains("larger than 1024 bytes"), error->what());
        }
    }

    void receiveTimeoutIsANetworkError() {
        RawHttpServer server;
        server.respond = [](const test::RawRequest&) {
            RawResponse response;
            // The server takes the request but does not answer, so the connection succeeds and the
            // receive limit is what ends the wait.
            response.never = true;
            return response;
        };
        HttpSettings settings = settingsFor(server);
        // Cut from 2000 ms to 100 ms so that the test waits only briefly.
        settings.receiveTimeout = std::chrono::milliseconds(100);
        HttpClient client(settings);
        {
            const std::optional<HttpError> error = failureOf(client.get(QStringLiteral("/slow")));
            QVERIFY(error);
            QCOMPARE(error->kind(), HttpError::Kind::receiveTimeout);
            QCOMPARE(mappedCode(*error), QStringLiteral("network"));
        }
    }

    void refusedConnectionIsANetworkError() {
        quint16 closedPort = 0;
        {
            // Takes a port the system has just handed out and gives it back at the end of the
            // block, so that nothing should be listening there when the client connects.
            RawHttpServer probe;
            closedPort = probe.port();
        }
        HttpClient client({QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(closedPort))});
        {
            const std::optional<HttpError> error = failureOf(client.get(QStringLiteral("/x")));
            QVERIFY(error);
            QCOMPARE(error->kind(), HttpError::Kind::connectionError);
            QCOMPARE(mappedCode(*error), QStringLiteral("network"));
        }
    }

    // The bearer token must never follow a redirect to another server.
    void redirectsStayOnTheOrigin() {
        RawHttpServer other;
        RawHttpServer server;
        server.respond = [&](const test::RawRequest& request) {
            RawResponse response;
            response.status = 302;
            response.contentType.clear();
            // "/away" is sent to the other server, and anything else to "/landing" on this one.
            // The landing page itself answers 200, which ends the chain; without that branch it
            // would redirect to itself.
            const QByteArray target = request.target.endsWith("/away")
                                          ? other.origin().toLatin1() + "/steal"
                                          : server.origin().toLatin1() + "/api/v1/landing";
            if (request.target.endsWith("/landing")) {
                response.status = 200;
                response.contentType = "application/json";
                response.body = R"({"landed":true})";
            } else {
                response.headers.push_back({"Location", target});
            }
            return response;
        };
        HttpClient client(settingsFor(server));
        HttpRequest away;
        away.method = "GET";
        away.path = QStringLiteral("/away");
        // The header is set by hand so that there is a token that could leak if the redirect were
        // followed.
        away.setHeader("Authorization", "Bearer secret");
        // A redirect to another origin is an error for the caller. The port is part of the origin,
        // so a second server on the same host counts as another one.
        QVERIFY_THROWS_EXCEPTION(HttpError, awaitTask(client.send(away)));
        // Not even a request without the header may arrive, hence the count of zero.
        QCOMPARE(other.requests.size(), 0);

        // Within the origin the redirect is followed unseen: the caller asked for "/same" and gets
        // the body of "/landing".
        const QJsonValue landed = awaitTask(client.get(QStringLiteral("/same")));
        QCOMPARE(landed.toObject().value(QLatin1String("landed")).toBool(), true);
    }
};

QTEST_GUILESS_MAIN(TestHttpClient)
#include "test_http_client.moc"
