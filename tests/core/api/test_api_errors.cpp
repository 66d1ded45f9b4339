/*
 * Checks how failures of the HTTP layer become the one error type that callers see, ApiException.
 * Helper functions build the exceptions and tasks a real request would produce, so no server is
 * needed; the tables then feed them to mapError directly, or through apiCall together with a
 * reader. The remaining tests cover the texts made from an ApiException and two static helpers of
 * ApiClient, which read a token's expiry and encode a path segment.
 */
#include "await_task.h"
#include "core/api/api_call.h"
#include "core/api/api_client.h"
#include "core/api/api_exception.h"

#include <QJsonDocument>
#include <QTest>

using namespace veltro;

namespace {

// HttpError has to name the request it belongs to; the mapping results expected here do not depend
// on which one it is.
HttpRequest someRequest() {
    HttpRequest request;
    request.method = "GET";
    request.path = QStringLiteral("/users/me");
    return request;
}

// Builds the error for a reply with a failure status. The body is held both raw and parsed: an
// object or array becomes JSON, and anything else stays as text. "<html>bad gateway</html>" does
// not parse, so it ends up as a JSON string.
std::exception_ptr responseError(int status, const QByteArray& body) {
    HttpResponse response;
    response.status = status;
    response.raw = body;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    response.body = document.isObject()  ? QJsonValue(document.object())
                    : document.isArray() ? QJsonValue(document.array())
                                         : QJsonValue(QString::fromUtf8(body));
    return std::make_exception_ptr(
        HttpError(HttpError::Kind::badResponse, someRequest(), response, {}));
}

// A failure without any reply: the response is nullopt, so there is no status for the mapping to
// pass on.
std::exception_ptr transportError(HttpError::Kind kind) {
    return std::make_exception_ptr(HttpError(kind, someRequest(), std::nullopt, {}));
}

// Takes the reply by value, so the coroutine frame holds its own copy and the caller's object may
// go away first.
QCoro::Task<QJsonValue> answering(QJsonValue reply) {
    co_return reply;
}

// The co_return is not reached, but it makes this function a coroutine. Without it the exception
// would leave the call itself; with it the exception is stored in the task and comes out when
// apiCall awaits it, as with a real request.
QCoro::Task<QJsonValue> failingWith(std::exception_ptr error) {
    std::rethrow_exception(error);
    co_return QJsonValue();
}

// Reads {"n": <number>}; anything else is rejected the way a reader rejects a reply.
int readNumber(const QJsonValue& reply) {
    // A refusal the reader raises itself is already an ApiException, whereas the check below
    // throws a foreign type. The two let the tests see that the first passes through and the
    // second is mapped.
    if (reply.toObject().value(QLatin1String("refuse")).toBool()) {
        throw ApiException(QStringLiteral("upload_target"), QStringLiteral("refused"));
    }
    // A missing key gives an undefined value, which is not a double either, so {} is rejected just
    // like {"n":"seven"}.
    const QJsonValue n = reply.toObject().value(QLatin1String("n"));
    if (!n.isDouble()) throw std::runtime_error("reply: \"n\" is not a number");
    return n.toInt();
}

// Joins a payload to a fixed first and last part with dots, as in a JWT. The payload uses the URL
// alphabet without padding, so a reader has to cope with lengths that are not a multiple of four.
QByteArray token(const QByteArray& payload) {
    return "eyJhbGciOiJIUzI1NiJ9." +
           payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals) +
           ".c2ln";
}

}  // namespace

// Lets the data tables below hold these types in a column and fetch them again with QFETCH.
Q_DECLARE_METATYPE(std::exception_ptr)
Q_DECLARE_METATYPE(std::optional<int>)

class TestApiErrors : public QObject {
    Q_OBJECT
private slots:
    void mapError_data() {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("envelope")
            << responseError(401, R"({"error":{"code":"invalid_credentials","message":"wrong"}})")
            << "invalid_credentials"
            << "wrong";
        // A valid envelope that lacks a message gives an empty one; the "HTTP 409" form is kept
        // for replies that are not envelopes.
        QTest::newRow("envelope without message")
            << responseError(409, R"({"error":{"code":"username_taken"}})") << "username_taken"
            << "";
        // Code and message fall back separately: the null code becomes "unknown" while the message
        // "m" survives.
        QTest::newRow("envelope with null code")
            << responseError(400, R"({"error":{"code":null,"message":"m"}})") << "unknown"
            << "m";
        // Numbers are accepted and turned into text, so 42 becomes "42" and 7 becomes "7".
        QTest::newRow("numeric code in text form")
            << responseError(400, R"({"error":{"code":42,"message":7}})") << "42"
            << "7";
        // Without an envelope the status is all there is to report, so it goes into the message.
        // The next row shows the same for JSON whose "error" is a string.
        QTest::newRow("not an envelope")
            << responseError(502, "<html>bad gateway</html>") << "unknown"
            << "HTTP 502";
        QTest::newRow("error is not an object")
            << responseError(500, R"({"error":"boom"})") << "unknown"
            << "HTTP 500";
        // Both time-outs and a failed connection share the code "network", which gets its own text
        // for the user in humanMessage().
        QTest::newRow("receive time-out")
            << transportError(HttpError::Kind::receiveTimeout) << "network"
            << "network error";
        QTest::newRow("connect time-out")
            << transportError(HttpError::Kind::connectTimeout) << "network"
            << "network error";
        QTest::newRow("connection error")
            << transportError(HttpError::Kind::connectionError) << "network"
            << "network error";
        // Neither a cancelled request nor a bad certificate is reported as a lost connection; both
        // end as "unknown".
        QTest::newRow("cancelled") << transportError(HttpError::Kind::cancelled) << "unknown"
                                   << "unknown error";
        QTest::newRow("bad certificate")
            << transportError(HttpError::Kind::badCertificate) << "unknown"
            << "unknown error";
        QTest::newRow("api exception unchanged")
            << std::make_exception_ptr(ApiException(QStringLiteral("c"), QStringLiteral("m")))
            << "c"
            << "m";
        QTest::newRow("any other error")
            << std::make_exception_ptr(std::runtime_error("type error")) << "unknown"
            << "unknown error";
    }
    void mapError() {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, code);
        QFETCH(QString, message);
        const ApiException mapped = ApiClient::mapError(error);
        QCOMPARE(mapped.code(), code);
        QCOMPARE(mapped.message(), message);
    }

    // A feature API hands its request and its reader to apiCall; whatever fails on the way
    // reaches the caller as the ApiException of mapError.
    void apiCallMapsFailuresOfTheRequestAndOfTheReader_data() {
        // A null exception_ptr in the first column means that the request succeeds and the reader
        // is what fails. The status is expected only where a reply was refused: 409 and 502 are
        // kept, while a time-out or a reader's error has none.
        QTest::addColumn<std::exception_ptr>("requestError");  // none: the reply below comes
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("code");
        QTest::addColumn<std::optional<int>>("status");
        QTest::newRow("refused with an envelope")
            << responseError(409, R"({"error":{"code":"username_taken","message":"taken"}})")
            << QByteArray() << "username_taken" << std::optional<int>(409);
        QTest::newRow("refused without an envelope")
            << responseError(502, "<html>bad gateway</html>") << QByteArray() << "unknown"
            << std::optional<int>(502);
        QTest::newRow("timed out") << transportError(HttpError::Kind::receiveTimeout)
                                   << QByteArray() << "network" << std::optional<int>();
        QTest::newRow("reply the reader rejects")
            << std::exception_ptr() << QByteArray(R"({"n":"seven"})") << "unknown"
            << std::optional<int>();
        QTest::newRow("reader's own refusal passes unchanged")
            << std::exception_ptr() << QByteArray(R"({"refuse":true})") << "upload_target"
            << std::optional<int>();
    }
    void apiCallMapsFailuresOfTheRequestAndOfTheReader() {
        QFETCH(std::exception_ptr, requestError);
        QFETCH(QByteArray, reply);
        QFETCH(QString, code);
        QFETCH(std::optional<int>, status);
        // A lambda and not a single task, because a task can be moved and awaited only once and
        // the test needs a second one further down.
        auto request = [&] {
            return requestError ? failingWith(requestError)
                                : answering(QJsonDocument::fromJson(reply).object());
        };
        // Only ApiException is caught. If apiCall let a runtime_error or HttpError through, it
        // would escape the handler and fail the test.
        try {
            test::awaitTask(apiCall(request(), readNumber));
            QFAIL("the call succeeded");
        } catch (const ApiException& error) {
            QCOMPARE(error.code(), code);
            QCOMPARE(error.status(), status);
        }
        if (!requestError) return;  // a call whose reply is not read never reads it
        try {
            // The form of apiCall without a reader must map a failed request in the same way.
            test::awaitTask(apiCall(request()));
            QFAIL("the call succeeded");
        } catch (const ApiException& error) {
            QCOMPARE(error.code(), code);
        }
    }

    // With a reader the result is what the reader returned, here the number 7; without one the
    // call just has to finish without throwing.
    void apiCallHandsBackWhatTheReaderRead() {
        const QJsonObject reply{{QStringLiteral("n"), 7}};
        QCOMPARE(test::awaitTask(apiCall(answering(reply), readNumber)), 7);
        test::awaitTask(apiCall(answering(reply)));
    }

    // With neither an envelope nor a status the fallback message still has its usual form, with
    // "null" in place of the number.
    void fromResponseWithoutStatus() {
        QCOMPARE(ApiException::fromResponse(QJsonValue(), std::nullopt).message(),
                 QStringLiteral("HTTP null"));
    }

    // Codes known to the client have fixed Russian texts. Any other code, such as chat_not_found,
    // falls back to the message sent by the server.
    void humanMessage_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("invalid_code") << "invalid_code"
                                      << "Неверный код подтверждения";
        QTest::newRow("code_expired") << "code_expired"
                                      << "Срок действия кода истёк, запросите новый";
        QTest::newRow("username_taken") << "username_taken"
                                        << "Это имя пользователя уже занято";
        QTest::newRow("invalid_credentials") << "invalid_credentials"
                                             << "Неверный логин или пароль";
        QTest::newRow("rate_limited") << "rate_limited"
                                      << "Слишком много попыток, попробуйте позже";
        QTest::newRow("network") << "network"
                                 << "Нет связи с сервером. Проверьте подключение";
        QTest::newRow("unknown") << "unknown"
                                 << "Что-то пошло не так. Попробуйте ещё раз";
        QTest::newRow("other code: the message") << "chat_not_found"
                                                 << "server says so";
    }
    void humanMessage() {
        QFETCH(QString, code);
        QFETCH(QString, text);
        // Each row gets the same server message, so the rows with a known code also prove that the
        // message is ignored there.
        QCOMPARE(ApiException(code, QStringLiteral("server says so")).humanMessage(), text);
    }

    void textForm() {
        const ApiException error(QStringLiteral("rate_limited"), QStringLiteral("slow down"));
        QCOMPARE(error.toString(), QStringLiteral("ApiException(rate_limited): slow down"));
        // what() returns bytes, so the text is compared after decoding it as UTF-8.
        QCOMPARE(QString::fromUtf8(error.what()), error.toString());
    }

    void jwtExp_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<qint64>("expected");  // -1: unknown
        QTest::newRow("whole seconds")
            << QString::fromLatin1(token(R"({"sub":"u","exp":1800000000})")) << qint64(1800000000);
        // 1800000000.9 is cut to 1800000000, not rounded up, so a token is not taken to live
        // longer than it does.
        QTest::newRow("fraction dropped")
            << QString::fromLatin1(token(R"({"exp":1800000000.9})")) << qint64(1800000000);
        // This payload has 26 bytes, which makes 35 base64 characters; a decoder that insists on
        // padding would want a 36th.
        QTest::newRow("payload needing padding")
            << QString::fromLatin1(token(R"({"exp":1800000001,"a":"b"})")) << qint64(1800000001);
        QTest::newRow("no exp") << QString::fromLatin1(token(R"({"sub":"u"})")) << qint64(-1);
        QTest::newRow("exp as text")
            << QString::fromLatin1(token(R"({"exp":"1800000000"})")) << qint64(-1);
        // 1e300 does not fit in 64 bits, and converting such a double to an integer is undefined
        // in C++, so the range has to be checked first.
        QTest::newRow("exp out of range")
            << QString::fromLatin1(token(R"({"exp":1e300})")) << qint64(-1);
        QTest::newRow("payload not an object") << QString::fromLatin1(token("[1]")) << qint64(-1);
        // A token needs exactly three parts; two or four are refused even before the content
        // matters.
        QTest::newRow("two parts") << QStringLiteral("abc.def") << qint64(-1);
        QTest::newRow("four parts") << QStringLiteral("a.b.c.d") << qint64(-1);
        QTest::newRow("not base64") << QStringLiteral("a.*!*.c") << qint64(-1);
        QTest::newRow("empty") << QString() << qint64(-1);
    }
    void jwtExp() {
        QFETCH(QString, token);
        QFETCH(qint64, expected);
        const auto exp = ApiClient::jwtExp(token);
        if (expected < 0) {
            QVERIFY(!exp);
        } else {
            QVERIFY(exp);
            QCOMPARE(exp->toSecsSinceEpoch(), expected);
        }
    }

    // An encoded value has to remain one path segment, so "/" turns into %2F and "../x" cannot
    // climb a level. Letters outside ASCII are encoded by their UTF-8 bytes, "ч" as %D1%87, while
    // "-", "_", "~" and "." stay as they are.
    void pathSegmentEncodesEverythingButUnreserved() {
        QCOMPARE(ApiClient::pathSegment(QStringLiteral("a/b c?d#e%f")),
                 QStringLiteral("a%2Fb%20c%3Fd%23e%25f"));
        QCOMPARE(ApiClient::pathSegment(QStringLiteral("../x")), QStringLiteral("..%2Fx"));
        QCOMPARE(ApiClient::pathSegment(QStringLiteral("чат-1_~.")),
                 QStringLiteral("%D1%87%D0%B0%D1%82-1_~."));
    }
};

QTEST_GUILESS_MAIN(TestApiErrors)
#include "test_api_errors.moc"
