/*
 * Turns each administration action into one HTTP request and its reply into a record, a list, a
 * count or nothing. A method builds the path, query and JSON body, send() packs them into a
 * request, and the resulting task goes to exactJsonCall with a reader or to replyIgnoredCall,
 * which map failures. No method here is a coroutine: each only returns a task, so locals must be
 * copied or moved into the request before it returns.
 */
#include "features/admin/admin_api.h"

#include "features/admin/data/admin_json.h"
#include "features/admin/data/exact_json_call.h"

namespace veltro {

namespace {
using Body = nlohmann::ordered_json;

// Sent as the limit, with offset 0, by both searches and the reports, so entries past the
// hundredth are not asked for.
const QString kPage = QStringLiteral("100");

// searchQuery("ann") gives q=ann, limit=100, offset=0; an empty text leaves q out and keeps the
// other two.
HttpQuery searchQuery(const QString& query) {
    HttpQuery parameters;
    if (!query.isEmpty()) parameters.append({QStringLiteral("q"), query});
    parameters.append({QStringLiteral("limit"), kPage});
    parameters.append({QStringLiteral("offset"), QStringLiteral("0")});
    return parameters;
}

// An empty body arrives here as null and is refused as well. The returned reference is the
// argument itself, so it is valid only as long as the reply.
const Json& requireObject(const Json& reply) {
    if (!reply.is_object()) throw JsonReadError("reply is not a JSON object");
    return reply;
}

template <class Record>
Record readObject(const Json& reply) {
    return Record::fromJson(requireObject(reply));
}

// Null, which also stands for an empty body, means no reports. One element of the wrong type
// throws and discards the reports read before it.
QList<AdminReport> readReports(const Json& reply) {
    if (reply.is_null()) return {};
    if (!reply.is_array()) throw JsonReadError("reports: reply is not a JSON array");
    QList<AdminReport> reports;
    for (const Json& element : reply) {
        if (!element.is_object()) throw JsonReadError("reports: element is not a JSON object");
        reports.append(AdminReport::fromJson(element));
    }
    return reports;
}

// {"delivered": 42} gives 42 and {} gives 0, while 42.0 throws because integer() refuses
// floating-point numbers.
qint64 readDelivered(const Json& reply) {
    if (reply.is_null()) return 0;
    return admin_json::integer(requireObject(reply), "delivered");
}

QString segment(const QString& id) {
    return ApiClient::pathSegment(id);
}
}  // namespace

// The client must not be null, since send() dereferences it.
AdminApi::AdminApi(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

QCoro::Task<HttpResponse> AdminApi::send(QByteArray method, QString path, HttpQuery query,
                                         std::optional<QByteArray> body) {
    HttpRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    request.query = std::move(query);
    // Without a body this stays nullopt, which is distinct from an empty body.
    request.body = std::move(body);
    return m_client->http().send(std::move(request));
}

QCoro::Task<void> AdminApi::post(QString path) {
    return replyIgnoredCall(send("POST", std::move(path)));
}

QCoro::Task<AdminStats> AdminApi::stats() {
    return exactJsonCall(send("GET", QStringLiteral("/admin/stats")), readObject<AdminStats>);
}

QCoro::Task<AdminUserList> AdminApi::users(QString query) {
    return exactJsonCall(send("GET", QStringLiteral("/admin/users"), searchQuery(query)),
                         readObject<AdminUserList>);
}

QCoro::Task<AdminChatList> AdminApi::chats(QString query) {
    return exactJsonCall(send("GET", QStringLiteral("/admin/chats"), searchQuery(query)),
                         readObject<AdminChatList>);
}

QCoro::Task<AdminChat> AdminApi::chatDetail(QString chatId) {
    return exactJsonCall(send("GET", QStringLiteral("/admin/chats/") + segment(chatId)),
                         readObject<AdminChat>);
}

QCoro::Task<void> AdminApi::deleteChat(QString chatId) {
    return replyIgnoredCall(send("DELETE", QStringLiteral("/admin/chats/") + segment(chatId)));
}

QCoro::Task<QList<AdminReport>> AdminApi::reports() {
    const HttpQuery query{{QStringLiteral("status"), QStringLiteral("open")},
                          {QStringLiteral("limit"), kPage},
                          {QStringLiteral("offset"), QStringLiteral("0")}};
    return exactJsonCall(send("GET", QStringLiteral("/admin/reports"), query), readReports);
}

// For report "r1" and action "dismiss" this posts {"action":"dismiss"} to
// /admin/reports/r1/resolve.
QCoro::Task<void> AdminApi::resolveReport(QString reportId, QString action) {
    const Body body{{"action", action.toStdString()}};
    const QString path =
        QStringLiteral("/admin/reports/") + segment(reportId) + QStringLiteral("/resolve");
    return replyIgnoredCall(send("POST", path, {}, JsonBody(body).bytes()));
}

QCoro::Task<void> AdminApi::deleteUser(QString userId) {
    return replyIgnoredCall(send("DELETE", QStringLiteral("/admin/users/") + segment(userId)));
}

// One path serves both directions, told apart by {"value":true} or {"value":false}; ban and unban
// use two paths and no body.
QCoro::Task<void> AdminApi::setAdmin(QString userId, bool value) {
    const Body body{{"value", value}};
    const QString path =
        QStringLiteral("/admin/users/") + segment(userId) + QStringLiteral("/admin");
    return replyIgnoredCall(send("POST", path, {}, JsonBody(body).bytes()));
}

QCoro::Task<void> AdminApi::ban(QString userId) {
    return post(QStringLiteral("/admin/users/") + segment(userId) + QStringLiteral("/ban"));
}

QCoro::Task<void> AdminApi::unban(QString userId) {
    return post(QStringLiteral("/admin/users/") + segment(userId) + QStringLiteral("/unban"));
}

QCoro::Task<qint64> AdminApi::broadcast(QString text) {
    const Body body{{"text", text.toStdString()}};
    return exactJsonCall(
        send("POST", QStringLiteral("/admin/broadcast"), {}, JsonBody(body).bytes()),
        readDelivered);
}

}  // namespace veltro
