/*
 * Speaks HTTP/1.0 and 1.1 on one socket, as a state machine driven by readyRead. A request passes
 * from Head, where its lines are gathered and checked, to Body, where the announced number of
 * bytes is read, and then to the respond handler; a connection that stays open returns to Head for
 * the next one. A refusal leads to Closing, where input is dropped. A WebSocket request leaves
 * this class: the socket is handed over with its handshake still unread.
 */
#include "http/http_connection.h"

#include "http/router.h"

#include <QHash>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace veltro::server {

namespace {
constexpr int kRefusedLingerMs = 1000;

// Codes outside the table get a general phrase: 204 gives "OK" and 418 gives "Error".
QByteArray reasonPhrase(int status) {
    static const QHash<int, QByteArray> phrases{
        {200, "OK"},
        {206, "Partial Content"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {409, "Conflict"},
        {411, "Length Required"},
        {413, "Payload Too Large"},
        {416, "Range Not Satisfiable"},
        {429, "Too Many Requests"},
        {431, "Request Header Fields Too Large"},
        {500, "Internal Server Error"},
        {503, "Service Unavailable"},
    };
    return phrases.value(status, status < 400 ? "OK" : "Error");
}

// Accepts both line ends: "a\r\n" and "a\n" become "a".
QByteArray withoutLineEnd(QByteArray line) {
    if (line.endsWith('\n')) line.chop(1);
    if (line.endsWith('\r')) line.chop(1);
    return line;
}

// At most 18 digits, so the value fits a qint64 and the later conversion cannot overflow. Signs,
// spaces and empty text are turned down.
bool isDecimal(const QByteArray& text) {
    if (text.isEmpty() || text.size() > 18) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}
}  // namespace

// The connection is a child of its socket, so deleting the socket after a disconnect deletes both.
HttpConnection::HttpConnection(QTcpSocket* socket, const HttpHandlers& handlers)
    : QObject(socket), socket_(socket), handlers_(handlers) {
    connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, [socket] { socket->deleteLater(); });
    request_.peer = socket->peerAddress();
}

void HttpConnection::onReadyRead() {
    // Loops because one signal may bring several requests, or a head together with its body. It
    // returns whenever more input is needed.
    while (true) {
        if (state_ == State::Closing) {
            socket_->skip(socket_->bytesAvailable());
            return;
        }
        if (state_ == State::Head) {
            // Read inside a transaction, so that an upgrade can give the handshake back unread.
            if (!socket_->isTransactionStarted()) socket_->startTransaction();
            if (!readHead()) return;
            startRequest();
            // After a refusal or an upgrade there is no body to read, and an upgraded socket
            // already belongs to someone else.
            if (state_ != State::Body) return;
        }
        // Never reads past the announced size, since the bytes after it belong to the next
        // request. With no body this reads nothing and the request finishes at once.
        const QByteArray chunk = socket_->read(std::min(bodyRemaining_, socket_->bytesAvailable()));
        request_.body += chunk;
        bodyRemaining_ -= chunk.size();
        if (bodyRemaining_ > 0) return;
        finishRequest();
    }
}

// Returns true once the empty line after the headers is read. False means that more input is
// needed or that the head was refused; lines read so far are kept for the next call.
bool HttpConnection::readHead() {
    while (socket_->canReadLine()) {
        // No more than what is left of the head's budget: a longer line arrives cut.
        const QByteArray line = socket_->readLine(kMaxHeadBytes - headBytes_ + 1);
        headBytes_ += line.size();
        if (!line.endsWith('\n') || headBytes_ >= kMaxHeadBytes) break;
        const QByteArray text = withoutLineEnd(line);
        if (requestLine_.isEmpty()) {
            requestLine_ = text;  // empty lines before a request are tolerated
        } else if (text.isEmpty()) {
            return true;
        } else {
            headerLines_ << text;
        }
    }
    // Unfinished lines count too, so a line that never ends is stopped. With a limit of 100, 60
    // bytes read and 39 waiting may go on, while 40 waiting are refused.
    if (headBytes_ + socket_->bytesAvailable() >= kMaxHeadBytes) {
        refuse(431, QStringLiteral("headers_too_large"), QStringLiteral("request head too large"));
    }
    return false;
}

void HttpConnection::startRequest() {
    const QList<QByteArray> parts = requestLine_.split(' ');
    const QByteArray version = parts.value(2);
    const QUrl target = QUrl::fromEncoded(parts.value(1));
    // Exactly three parts are needed: a doubled space, as in "GET  /a HTTP/1.1", gives four and is
    // refused. The size is tested first because parts[0] and parts[1] rely on it.
    if (parts.size() != 3 || parts[0].isEmpty() || !parts[1].startsWith('/') || !target.isValid() ||
        (version != "HTTP/1.1" && version != "HTTP/1.0")) {
        return refuse(400, QStringLiteral("bad_request"), QStringLiteral("malformed request line"));
    }
    request_.method = QString::fromLatin1(parts[0]);
    request_.segments = decodedSegments(target.path(QUrl::FullyEncoded).toLatin1());
    request_.path = u'/' + request_.segments.join(u'/');
    request_.query = QUrlQuery(target);
    for (const QByteArray& line : headerLines_) {
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = line.left(colon).toLower();
        // Blanks in a name are refused, which also turns down header lines continued with a
        // leading space.
        if (colon <= 0 || name.contains(' ') || name.contains('\t')) {
            return refuse(400, QStringLiteral("bad_request"), QStringLiteral("malformed header"));
        }
        const QByteArray value = line.mid(colon + 1).trimmed();
        // The length decides where the next request begins, so two different values cannot be
        // accepted. Repeating the same value is fine.
        if (name == "content-length" && request_.headers.contains(name) &&
            request_.headers.value(name) != value) {
            return refuse(400, QStringLiteral("bad_request"),
                          QStringLiteral("conflicting Content-Length"));
        }
        const QByteArray earlier = request_.headers.value(name);
        // Other repeated headers are joined in order: "a" and then "b" become "a, b".
        request_.headers.insert(
            name, earlier.isEmpty() || name == "content-length" ? value : earlier + ", " + value);
    }
    const QByteArray connection = request_.header("connection").toLower();
    // HTTP/1.1 stays open unless told to close; HTTP/1.0 closes unless asked to keep alive.
    closeAfterResponse_ = connection.contains("close") ||
                          (version == "HTTP/1.0" && !connection.contains("keep-alive"));

    if (request_.header("upgrade").compare("websocket", Qt::CaseInsensitive) == 0) {
        // Puts the whole head back into the socket, so that the upgrade handler can read the
        // handshake from its start.
        socket_->rollbackTransaction();
        if (!handlers_.acceptsUpgrade(request_))
            return refuse(404, QStringLiteral("not_found"), QStringLiteral("no WebSocket here"));
        state_ = State::Upgraded;
        // Cuts both connections made in the constructor, including the one that deletes the socket
        // on disconnect. From here on the upgrade handler has to see to the socket's lifetime.
        socket_->disconnect(this);
        deleteLater();
        handlers_.upgrade(socket_);
        return;
    }
    socket_->commitTransaction();

    // Only bodies whose size is announced: the limit is checked before a byte of them is read.
    if (request_.headers.contains("transfer-encoding")) {
        return refuse(411, QStringLiteral("length_required"),
                      QStringLiteral("send the body with a Content-Length"));
    }
    const QByteArray length = request_.header("content-length");
    if (!length.isEmpty() && !isDecimal(length)) {
        return refuse(400, QStringLiteral("bad_request"), QStringLiteral("bad Content-Length"));
    }
    // A missing header converts to 0, meaning no body.
    bodyRemaining_ = length.toLongLong();
    if (bodyRemaining_ > handlers_.bodyLimit(request_)) {
        return refuse(
            413, QStringLiteral("payload_too_large"),
            QStringLiteral("the body is larger than %1 bytes").arg(handlers_.bodyLimit(request_)));
    }
    // The go-ahead is sent only after the size has passed the limit, so a client that waits for it
    // does not send a body that would be refused.
    if (bodyRemaining_ > 0 &&
        request_.header("expect").compare("100-continue", Qt::CaseInsensitive) == 0) {
        socket_->write("HTTP/1.1 100 Continue\r\n\r\n");
    }
    state_ = State::Body;
}

void HttpConnection::finishRequest() {
    // The answer is written before the next head is read, so answers keep the order of the
    // requests.
    write(handlers_.respond(request_), closeAfterResponse_);
    if (closeAfterResponse_) {
        state_ = State::Closing;
        socket_->disconnectFromHost();
        return;
    }
    // The peer is set only in the constructor, so it must survive the reset of the request.
    const QHostAddress peer = request_.peer;
    request_ = HttpRequest{};
    request_.peer = peer;
    requestLine_.clear();
    headerLines_.clear();
    headBytes_ = 0;
    state_ = State::Head;
}

void HttpConnection::refuse(int status, const QString& code, const QString& message) {
    // An open transaction would keep the skipped bytes buffered for a rollback, so it is ended
    // first.
    if (socket_->isTransactionStarted()) socket_->commitTransaction();
    state_ = State::Closing;
    write(HttpResponse::error(status, code, message), true);
    socket_->skip(socket_->bytesAvailable());
    // Reading on (and dropping) for a moment lets the client read the answer: closing with its
    // input unread would reset the connection and could destroy the answer on the way.
    QTimer::singleShot(kRefusedLingerMs, socket_,
                       [socket = socket_] { socket->disconnectFromHost(); });
}

// Content-Length is taken from the body's actual size, which is how a client on an open connection
// finds the end of the answer.
void HttpConnection::write(const HttpResponse& response, bool close) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                      reasonPhrase(response.status) + "\r\nContent-Type: " + response.contentType +
                      "\r\nContent-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
    if (close) head += "Connection: close\r\n";
    socket_->write(head + "\r\n");
    socket_->write(response.body);
}

}  // namespace veltro::server
