/*
 * Turns calls on chats, messages, users, channels and polls into HTTP requests and their JSON
 * replies into typed records. A public method builds a path plus a query or a JSON body, gives
 * them to the client's http() object and hands the result to apiCall, together with a reader
 * function when a value is expected back. The readers throw JsonReadError when the reply as a
 * whole has the wrong shape. Lists of chats and messages drop single bad records, while the other
 * lists fail as a whole on the first one.
 */
#include "features/chats/data/chats_api.h"

#include "core/api/api_call.h"
#include "core/logging/log_categories.h"

#include <nlohmann/json.hpp>

namespace veltro {

namespace {
using Body = nlohmann::ordered_json;

// QString holds UTF-16 and nlohmann::json expects its strings in UTF-8, so text passes through
// here before it enters a body.
std::string utf8(const QString& text) {
    return text.toStdString();
}

// Ends without a slash, so suffixes begin with one. A second id in the path needs its own
// pathSegment call, as in removeMember.
QString chatPath(const QString& chatId) {
    return QStringLiteral("/chats/") + ApiClient::pathSegment(chatId);
}

// The reply as an object; no body or any other shape is a malformed reply.
Json replyObject(const QJsonValue& reply) {
    Json json = fromQJson(reply);
    if (!json.is_object()) throw JsonReadError("reply is not a JSON object");
    return json;
}

// The reply as an array; no body counts as an empty one.
Json replyArray(const QJsonValue& reply) {
    Json json = fromQJson(reply);
    if (json.is_null()) return Json::array();
    if (!json.is_array()) throw JsonReadError("reply is not a JSON array");
    return json;
}

// All or nothing: a bad element, or an exception out of `read`, abandons the records read so far.
template <typename Record, typename Read>
QList<Record> readEach(const Json& array, Read read) {
    QList<Record> records;
    records.reserve(static_cast<qsizetype>(array.size()));
    for (const Json& element : array) {
        if (!element.is_object()) throw JsonReadError("list element is not a JSON object");
        records.append(read(element));
    }
    return records;
}

// For the chat list and message pages: an element that cannot be read is skipped, so one bad
// record costs only itself.
template <typename Record, typename Read>
QList<Record> readEachReadable(const Json& array, Read read, const char* what) {
    QList<Record> records;
    records.reserve(static_cast<qsizetype>(array.size()));
    for (const Json& element : array) {
        try {
            // Thrown inside the try so that a non-object takes the same way out as a record that
            // `read` rejects: logged, then skipped.
            if (!element.is_object()) throw JsonReadError("not a JSON object");
            records.append(read(element));
        } catch (const std::exception& error) {
            qCDebug(lcChatsApi).noquote()
                << QStringLiteral("%1 skipped: ").arg(QLatin1String(what)) +
                       QString::fromUtf8(error.what());
        }
    }
    return records;
}

// Because bad messages are skipped, the list can be shorter than the page the server sent. A
// length below the limit therefore does not prove that the last page was reached.
QList<Message> readMessages(const QJsonValue& reply) {
    return readEachReadable<Message>(replyArray(reply), &Message::fromServer, "message");
}

QList<Chat> readChats(const QJsonValue& reply) {
    return readEachReadable<Chat>(replyArray(reply), &Chat::fromServer, "chat");
}

Chat readChat(const QJsonValue& reply) {
    return Chat::fromServer(replyObject(reply));
}

User readUser(const QJsonValue& reply) {
    return User::fromJson(replyObject(reply));
}

QList<ChannelSearchItem> readChannelSearch(const QJsonValue& reply) {
    return readEach<ChannelSearchItem>(replyArray(reply), &ChannelSearchItem::fromJson);
}

// Readers per message number; keys that are not decimal numbers and values that are not
// numbers are left out. No body counts as no counts.
QMap<qint64, qint64> readReadCounts(const QJsonValue& reply) {
    Json object = fromQJson(reply);
    if (object.is_null()) object = Json::object();
    if (!object.is_object()) throw JsonReadError("read counts: reply is not a JSON object");
    QMap<qint64, qint64> counts;
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool isDecimal = false;
        // toLongLong also clears the flag when the number does not fit in 64 bits. Of {"12": 3,
        // "abc": 1, "13": "4"} only the entry for 12 gets past the check below.
        const qint64 seq = QString::fromStdString(it.key()).toLongLong(&isDecimal, 10);
        if (!isDecimal || !it.value().is_number()) continue;
        const std::optional<qint64> readers = json_read::lenientNumber(object, it.key());
        // Keys that differ as text can give the same number, such as "7" and "07"; the one visited
        // later replaces the earlier.
        if (readers) counts.insert(seq, *readers);
    }
    return counts;
}

// The user search answers with a list, or with an object holding it under "users".
QList<User> readUserSearch(const QJsonValue& reply) {
    const Json json = fromQJson(reply);
    // Stays empty when there is no body or the object has no "users", so both count as nothing
    // found and not as an error.
    Json users = Json::array();
    if (json.is_array()) {
        users = json;
    } else if (json.is_object()) {
        if (const Json* found = json_read::find(json, "users")) {
            if (!found->is_array()) throw JsonReadError("\"users\" is not a list");
            users = *found;
        }
    } else if (!json.is_null()) {
        throw JsonReadError("user search: reply is neither a list nor an object");
    }
    return readEach<User>(users, &User::fromJson);
}

// Shared by the message pages and the message search, which differ only in path and query.
QCoro::Task<QList<Message>> getMessages(ApiClient& client, QString path, HttpQuery query) {
    return apiCall(client.http().get(std::move(path), std::move(query)), readMessages);
}

// Query values are text. QString::number ignores the locale, so 1500 becomes "1500" with no group
// separator.
QString decimal(qint64 value) {
    return QString::number(value);
}

// Creating any kind of chat answers with the chat.
QCoro::Task<Chat> postChat(ApiClient& client, QString path, std::optional<JsonBody> body) {
    return apiCall(client.http().post(std::move(path), std::move(body)), readChat);
}

}  // namespace

// The client must not be null: the methods dereference it without a check. It is shared, so it
// lives at least as long as this object.
ChatsApi::ChatsApi(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

// A chat missing from the result may only have been unreadable, so its absence alone does not show
// that it was deleted.
QCoro::Task<QList<Chat>> ChatsApi::getChats() {
    return apiCall(m_client->http().get(QStringLiteral("/chats")), readChats);
}

QCoro::Task<Chat> ChatsApi::createDialog(QString userId) {
    // ordered_json writes keys in the order given here, so "type" comes first.
    const Body body{{"type", "dialog"}, {"userId", utf8(userId)}};
    return postChat(*m_client, QStringLiteral("/chats"), body);
}

QCoro::Task<Chat> ChatsApi::createGroup(QList<QString> memberIds, QString title) {
    // Made an array explicitly because a default Body is null: without members the request must
    // carry [] and not null.
    Body members = Body::array();
    for (const QString& id : memberIds) members.push_back(utf8(id));
    const Body body{{"type", "group"}, {"title", utf8(title)}, {"memberIds", members}};
    return postChat(*m_client, QStringLiteral("/chats"), body);
}

QCoro::Task<Chat> ChatsApi::createChannel(QString title, std::optional<QString> username) {
    Body body{{"type", "channel"}, {"title", utf8(title)}};
    if (username && !username->isEmpty()) body["username"] = utf8(*username);
    return postChat(*m_client, QStringLiteral("/chats"), body);
}

QCoro::Task<Chat> ChatsApi::createSavedMessages() {
    return postChat(*m_client, QStringLiteral("/chats/saved"), std::nullopt);
}

QCoro::Task<QList<Message>> ChatsApi::messagesAfter(QString chatId, qint64 afterSeq) {
    HttpQuery query{{QStringLiteral("after_seq"), decimal(afterSeq)},
                    {QStringLiteral("limit"), decimal(pageSize)}};
    return getMessages(*m_client, chatPath(chatId) + QStringLiteral("/messages"), std::move(query));
}

// The limit is sent as given, with no clamping to pageSize.
QCoro::Task<QList<Message>> ChatsApi::messagesBefore(QString chatId, qint64 beforeSeq, int limit) {
    HttpQuery query{{QStringLiteral("before_seq"), decimal(beforeSeq)},
                    {QStringLiteral("limit"), decimal(limit)}};
    return getMessages(*m_client, chatPath(chatId) + QStringLiteral("/messages"), std::move(query));
}

QCoro::Task<QList<Message>> ChatsApi::messagesUpdatedAfter(QString chatId, qint64 updatedAfterMs) {
    HttpQuery query{{QStringLiteral("updated_after"), decimal(updatedAfterMs)},
                    {QStringLiteral("limit"), decimal(pageSize)}};
    return getMessages(*m_client, chatPath(chatId) + QStringLiteral("/messages"), std::move(query));
}

QCoro::Task<QMap<qint64, qint64>> ChatsApi::readCounts(QString chatId, qint64 fromSeq,
                                                       qint64 toSeq) {
    // These keys are camelCase while the message pages use snake_case; the server matches the
    // names literally, so they cannot be unified on this side alone.
    HttpQuery query{{QStringLiteral("fromSeq"), decimal(fromSeq)},
                    {QStringLiteral("toSeq"), decimal(toSeq)}};
    return apiCall(
        m_client->http().get(chatPath(chatId) + QStringLiteral("/read-counts"), std::move(query)),
        readReadCounts);
}

// No limit is sent, unlike in the page requests.
QCoro::Task<QList<Message>> ChatsApi::searchMessages(QString chatId, QString query) {
    HttpQuery search{{QStringLiteral("q"), query}};
    return getMessages(*m_client, chatPath(chatId) + QStringLiteral("/messages/search"),
                       std::move(search));
}

QCoro::Task<QList<User>> ChatsApi::searchUsers(QString query) {
    HttpQuery search{{QStringLiteral("q"), query}};
    return apiCall(m_client->http().get(QStringLiteral("/users/search"), std::move(search)),
                   readUserSearch);
}

QCoro::Task<User> ChatsApi::getUser(QString userId) {
    return apiCall(m_client->http().get(QStringLiteral("/users/") + ApiClient::pathSegment(userId)),
                   readUser);
}

QCoro::Task<QList<ChannelSearchItem>> ChatsApi::searchChannels(QString query) {
    HttpQuery search{{QStringLiteral("q"), query}};
    return apiCall(m_client->http().get(QStringLiteral("/channels/search"), std::move(search)),
                   readChannelSearch);
}

QCoro::Task<Chat> ChatsApi::getChannelByUsername(QString username) {
    return apiCall(
        m_client->http().get(QStringLiteral("/channels/") + ApiClient::pathSegment(username)),
        readChat);
}

// Subscribing and unsubscribing use the same path and differ in the method, POST or DELETE. Only
// subscribing gives the chat back.
QCoro::Task<Chat> ChatsApi::subscribeChannel(QString chatId) {
    return postChat(*m_client, chatPath(chatId) + QStringLiteral("/subscribe"), std::nullopt);
}

QCoro::Task<void> ChatsApi::unsubscribeChannel(QString chatId) {
    return apiCall(m_client->http().del(chatPath(chatId) + QStringLiteral("/subscribe")));
}

// Nothing in this request says "channel": it is a DELETE on the plain chat path, so the caller
// must make sure that the id belongs to one.
QCoro::Task<void> ChatsApi::deleteChannel(QString chatId) {
    return apiCall(m_client->http().del(chatPath(chatId)));
}

QCoro::Task<void> ChatsApi::setChatState(QString chatId, std::optional<bool> pinned,
                                         std::optional<bool> muted, std::optional<bool> archived) {
    // Starts as an object so that a call without flags sends {} and not null. A flag left out
    // differs from false: pinned = true and archived = false give
    // {"pinned":true,"archived":false}, with muted not mentioned.
    Body body = Body::object();
    if (pinned) body["pinned"] = *pinned;
    if (muted) body["muted"] = *muted;
    if (archived) body["archived"] = *archived;
    return apiCall(m_client->http().patch(chatPath(chatId) + QStringLiteral("/state"), body));
}

QCoro::Task<Chat> ChatsApi::setChatAvatar(QString chatId, std::optional<QString> avatarKey) {
    Body body = Body::object();
    // The key is written in either case, since removal is asked for with an explicit null. Both
    // branches are wrapped in Body because the conditional operator needs one common type.
    body["avatarKey"] = avatarKey ? Body(utf8(*avatarKey)) : Body(nullptr);
    return apiCall(m_client->http().patch(chatPath(chatId), body), readChat);
}

QCoro::Task<void> ChatsApi::renameGroup(QString chatId, QString title) {
    const Body body{{"title", utf8(title)}};
    return apiCall(m_client->http().patch(chatPath(chatId), body));
}

// The new member's id travels in the body, whereas removeMember puts it in the path.
QCoro::Task<void> ChatsApi::addMember(QString chatId, QString userId) {
    const Body body{{"userId", utf8(userId)}};
    return apiCall(m_client->http().post(chatPath(chatId) + QStringLiteral("/members"), body));
}

QCoro::Task<void> ChatsApi::removeMember(QString chatId, QString userId) {
    return apiCall(m_client->http().del(chatPath(chatId) + QStringLiteral("/members/") +
                                        ApiClient::pathSegment(userId)));
}

// A poll is addressed by its own id, without the chat it was posted in.
QCoro::Task<void> ChatsApi::closePoll(QString pollId) {
    return apiCall(m_client->http().post(
        QStringLiteral("/polls/") + ApiClient::pathSegment(pollId) + QStringLiteral("/close")));
}

}  // namespace veltro
