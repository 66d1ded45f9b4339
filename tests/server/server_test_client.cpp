/*
 * Sends requests to a server under test and blocks until the answer or a timeout, so that tests
 * read as straight sequences. HTTP calls go through a network access manager with a local event
 * loop; exchange() instead writes raw bytes to a socket and parses the answer with
 * takeResponses(). The WebSocket client appends incoming frames to one list, which request()
 * searches by reply id and takeEvent() by type. Waiting runs the event loop, so frames keep
 * arriving meanwhile.
 */
#include "server_test_client.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUuid>

namespace veltro::server::testing {

namespace {
void readJson(HttpResult& result) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(result.body, &error);
    if (error.error == QJsonParseError::NoError) {
        // A parsed document has an object or an array at its top, so whatever is not an object
        // here is an array.
        result.json = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
    } else if (result.body == "null") {
        result.json = QJsonValue::Null;
    }
}
}  // namespace

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Splits at the first "?", since setPath() would escape it into the path: "/users/search?q=ali"
// gives the path /api/v1/users/search and the query q=ali. Tolerant mode keeps an escape such as
// %2F as written.
QUrl HttpClient::api(const QString& path) const {
    QUrl url = origin_;
    const qsizetype q = path.indexOf(u'?');
    url.setPath(QStringLiteral("/api/v1") + (q < 0 ? path : path.left(q)), QUrl::TolerantMode);
    if (q >= 0) url.setQuery(path.mid(q + 1));
    return url;
}

// Resolves against the origin without the /api/v1 prefix; a full URL replaces the origin.
QUrl HttpClient::absolute(const QString& path) const {
    return origin_.resolved(QUrl(path));
}

// An empty object is still sent as "{}", while a null or plain value sends no body and no content
// type.
HttpResult HttpClient::call(const QByteArray& method, const QString& path, const QJsonValue& body,
                            const QString& token) {
    QByteArray bytes;
    if (body.isObject()) bytes = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    if (body.isArray()) bytes = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    return callRaw(method, api(path), bytes, bytes.isEmpty() ? QByteArray() : "application/json",
                   token);
}

HttpResult HttpClient::callRaw(const QByteArray& method, const QUrl& url, const QByteArray& body,
                               const QByteArray& contentType, const QString& token) {
    QNetworkRequest request(url);
    if (!contentType.isEmpty()) request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    if (!token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
    QNetworkReply* reply = nam_.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The loop is the timer's context, so a timer still pending when the reply comes first dies
    // with the loop.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    HttpResult result;
    if (!reply->isFinished()) {
        reply->abort();
    }
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    result.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    // Lower-cased names let callers look up a header whatever case the server used.
    for (const auto& [name, value] : reply->rawHeaderPairs())
        result.headers.insert(name.toLower(), value);
    readJson(result);
    reply->deleteLater();
    return result;
}

QList<HttpResult> takeResponses(QByteArray& buffer) {
    QList<HttpResult> out;
    while (true) {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return out;
        // Splitting at "\n" leaves a "\r" at the line ends, which trimmed() takes off the header
        // values. The status is the second word of the first line: "HTTP/1.1 200 OK" gives 200.
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        HttpResult result;
        result.status = lines[0].split(' ').value(1).toInt();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            result.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                  lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype length = result.headers.value("content-length").toLongLong();
        // An incomplete body leaves the buffer untouched for a later call with more bytes. The 4
        // is the blank line's length: a head ending at 80 with a length of 20 needs 104 bytes.
        // Without a Content-Length the body counts as empty.
        if (buffer.size() < end + 4 + length) return out;
        result.body = buffer.mid(end + 4, length);
        result.contentType = result.headers.value("content-type");
        readJson(result);
        buffer.remove(0, end + 4 + length);
        out << result;
    }
}

HttpResult HttpClient::exchange(const QByteArray& bytes, const QHostAddress& from) {
    QTcpSocket socket;
    // Binding before connecting sets the address the server sees as the client's.
    socket.bind(from);
    socket.connectToHost(QHostAddress::LocalHost, quint16(origin_.port()));
    if (!socket.waitForConnected(5000)) return {};
    socket.write(bytes);
    QByteArray buffer;
    QList<HttpResult> responses;
    const bool ended = QTest::qWaitFor(
        [&] {
            buffer += socket.readAll();
            responses = takeResponses(buffer);
            // A connection closed without a response also ends the wait; the result then has
            // status 0.
            return !responses.isEmpty() || socket.state() != QAbstractSocket::ConnectedState;
        },
        5000);
    return ended ? responses.value(0) : HttpResult{};
}

WsClient::WsClient(QUrl origin) {
    url_ = origin;
    url_.setScheme(QStringLiteral("ws"));
    url_.setPath(QStringLiteral("/api/v1/ws"));
}

WsClient::~WsClient() {
    if (socket_) {
        // The handlers capture this object, so they are cut off before abort() can signal the
        // disconnection.
        socket_->disconnect();
        socket_->abort();
    }
}

bool WsClient::open() {
    socket_ = std::make_unique<QWebSocket>();
    QObject::connect(socket_.get(), &QWebSocket::textMessageReceived, [this](const QString& text) {
        frames << QJsonDocument::fromJson(text.toUtf8()).object();
    });
    QObject::connect(socket_.get(), &QWebSocket::disconnected, [this] { closed_ = true; });
    socket_->open(url_);
    // Stops early when the socket closes instead of connecting, and reports that as a failure.
    return QTest::qWaitFor(
               [this] { return socket_->state() == QAbstractSocket::ConnectedState || closed_; },
               5000) &&
           !closed_;
}

bool WsClient::isOpen() const {
    return socket_ && socket_->state() == QAbstractSocket::ConnectedState;
}

void WsClient::sendText(const QString& text) {
    socket_->sendTextMessage(text);
}

void WsClient::sendFrame(const QJsonObject& frame) {
    socket_->sendTextMessage(
        QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
}

QJsonObject WsClient::authenticate(const QString& token) {
    return request(QStringLiteral("auth"), QJsonObject{{"token", token}, {"platform", "windows"}});
}

QJsonObject WsClient::request(const QString& type, const QJsonObject& payload, int timeoutMs) {
    const QString id = newId();
    sendFrame(QJsonObject{{"type", type}, {"id", id}, {"payload", payload}});
    QJsonObject found;
    const bool replied = QTest::qWaitFor(
        [&] {
            // Events that arrive before the reply stay in the list for takeEvent().
            for (const QJsonObject& frame : frames) {
                if (frame.value("replyTo").toString() == id) {
                    found = frame;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return replied ? found : QJsonObject();
}

QJsonObject WsClient::takeEvent(const QString& type, int timeoutMs) {
    QJsonObject found;
    const bool arrived = QTest::qWaitFor(
        [&] {
            for (int i = 0; i < frames.size(); ++i) {
                // Taken events are remembered by their index in the list, so frames must only be
                // appended: removing one would shift the others.
                if (taken_.contains(i) || frames[i].contains("replyTo")) continue;
                if (frames[i].value("type").toString() == type) {
                    taken_ << i;
                    found = frames[i];
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return arrived ? found : QJsonObject();
}

bool WsClient::noEvent(const QString& type, int ms) {
    // An unclaimed event of this type that came earlier counts too, and finding one takes it.
    return takeEvent(type, ms).isEmpty();
}

bool WsClient::waitClosed(int timeoutMs) {
    return QTest::qWaitFor([this] { return closed_; }, timeoutMs);
}

}  // namespace veltro::server::testing
