#include "features/chats/data/chats_api.h"

#include "core/api/api_client.h"

#include <QLoggingCategory>

#include <nlohmann/json.hpp>

namespace veltro {

namespace {

Q_LOGGING_CATEGORY(lcChatsApi, "veltro.chats.api")

using Body = nlohmann::ordered_json;

std::string utf8(const QString& text) {
    return text.toStdString();
}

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

QList<Message> readMessages(const QJsonValue& reply) {
    return readEachReadable<Message>(replyArray(reply), &Message::fromServer, "message");
}

QCoro::Task<QList<Message>> getMessages(ApiClient& client, QString path, HttpQuery query) {
    const QJsonValue reply = co_await client.http().get(path, std::move(query));
    co_return readMessages(reply);
}

QString decimal(qint64 value) {
    return QString::number(value);
}

// Creating any kind of chat answers with the chat.
QCoro::Task<Chat> postChat(ApiClient& client, QString path, std::optional<JsonBody> body) {
    const QJsonValue reply = co_await client.http().post(path, std::move(body));
    co_return Chat::fromServer(replyObject(reply));
}

}  // namespace

ChatsApi::ChatsApi(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

QCoro::Task<QList<Chat>> ChatsApi::getChats() {
    try {
        const QJsonValue reply = co_await m_client->http().get(QStringLiteral("/chats"));
        co_return readEachReadable<Chat>(replyArray(reply), &Chat::fromServer, "chat");
    } catch (...) {
        throw ApiClient::mapError(std::current_exception());
    }
}

QCoro::Task<Chat> ChatsApi::createDialog(QString userId) {
    try {
        const Body body{{"type", "dialog"}, {"userId", utf8(userId)}};
        co_return co_await postChat(*m_client, QStringLiteral("/chats"), body);
    } catch (...) {
        throw ApiClient::mapError(std::current_exception());
    }
}

QCoro::Task<Chat> ChatsApi::createGroup(QList<QString> memberIds, QString title) {
    try {
        Body members = Body::array();
        for (const QString& id : memberIds) members.push_back(utf8(id));
        const Body body{{"type", "group"}, {"title", utf8(title)}, {"memberIds", members}};
        co_return co_await postChat(*m_client, QStringLiteral("/chats"), body);
    } catch (...) {
        throw ApiClient::mapError(std::current_exception());
    }
}

QCoro::Task<Chat> ChatsApi::createChannel(QString title, std::optional<QString> username) {
    try {
        Body body{{"type", "channel"}, {"title", utf8(title)}};
        if (username && !username->isEmpty()) body["username"] = utf8(*username);
        co_return co_await postChat(*m_client, QStringLiteral("/chats"), body);
    } catch (...) {
        throw ApiClient::mapError(std::current_exception());
    }
}

QCoro::Task<Chat> ChatsApi::createSavedMessages() {
    try {
        co_return co_await postChat(*m_client, QStringLiteral("/chats/saved"), std::nullopt);
    } catch (...) {
        throw ApiClient::mapError(std::current_exception());
    }
}

QCoro::Task<QList<Message>> ChatsApi::messagesAfter(QString chatId, qint64 afterSeq) {
    try {
        HttpQuery query{{QStringLiteral("after_seq"), decimal(afterSeq)},
                        {QStringLiteral("limit"), decimal(pageSize)}};
        co_return co_await getMessages(*m_client, chatPath(chatId) + QStringLiteral("/messages"),
                                       std::move(query));
    } catch (...) {
        throw ApiClient::mapError(std::current_exception());
    }
}

QCoro::Task<QList<Message>> ChatsApi::messagesBefore(QString chatId, qint64 beforeSeq, int limit) {
    try {
        HttpQuery query{{QStringLiteral("before_seq"), decimal(beforeSeq)},
                        {QStringLiteral("limit"), decimal(limit)}};
        co_return co_await getMessages(*m_client, chatPath(chatId) + QStringLiteral("/messages"),
                                       std::move(query));
    } catch (...) {
        throw ApiClient::mapError(std::current_exception());
    }
}

QCoro::Task<QList<Message>> ChatsApi::messagesUpdatedAfter(QString chatId, qint64 updatedAfterMs) {
    try {
        HttpQuery query{{QStringLiteral("updated_after"), decimal(updatedAfterMs)},
                        {QStringLiteral("limit"), decimal(pageSize)}};
        co_return co_await getMessages(*m_client, chatPath(chatId) + QStringLiteral("/messages"),
                                       std::move(query));
    } catch (...) {
        throw ApiClient::mapError(std::current_exception());
    }
}

QCoro::Task<QMap<qint64, qint64>> ChatsApi::readCounts(QString chatId, qint64 fromSeq,
                                                       qint64 toSeq) {
    try {
        HttpQuery query{{QStringLiteral("fromSeq"), decimal(fromSeq)},
                        {QStringLiteral("toSeq"), decimal(toSeq)}};
        const QJsonValue reply = co_await m_client->http().get(
            chatPath(chatId) + QStringLiteral("/read-counts"), std::move(query));
        Json object = fromQJson(reply);
        if (object.is_null()) object = Json::object();
        if (!object.is_object()) throw JsonReadError("read counts: reply is not a JSON object");
        QMap<qint64, qint64> counts;
        for (auto it = object.begin(); it != object.end(); ++it) {
            bool isDecimal = false;
            const qint64 seq = QString::fromStdString(it.key()).toLongLong(&isDecimal, 10);
            if (!isDecimal || !it.value().is_number()) continue;
            const std::optional<qint64> readers = json_read::lenientNumber(object, it.key());
            if (readers) counts.insert(seq, *readers);
        }
        co_return counts;
    } catch (...) {
        throw ApiClient::mapError(std::current_exception());
    }
}

QCoro::Task<QList<Message>> ChatsApi::searchMessages(QString chatId, QString query) {
    try {
        HttpQuery search{{QStringLiteral("q"), query}};
        co_return co_await getMessages(
            *m_client, chatPath(chatId) + QStringLiteral("/messages/search"), std::move(search));
    } catch (...) {
        throw ApiClient::mapError(std::current_exception());
    }
}

QCoro::Task<QList<User>> ChatsApi::searchUsers(QString query) {
    try {
        HttpQuery search{{QStringLiteral("q"), query}};
        const QJsonValue reply =
            co_await m_client->http().get(QStringLiteral("/users/search"), std::move(search));
        const Json json = fromQJson(reply);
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
        co_return readEach<User>(users, &User::fromJson);
    } catch (...) {
        throw ApiClient::mapError(std::current_exception());
    }
}

QCoro::Task<User> ChatsApi::getUser(QString userId) {
    try {
        const QJsonValue reply = co_await m_client->http().get(QStringLiteral("/users/") +
                                                               ApiClient::pathSegment(userId));
        co_return User::fromJson(replyObject(reply));
    } catch (...) {
        throw ApiClient::mapError(std::current_exception());
    }
}

QCoro::Task<QList<ChannelSearchItem>> ChatsApi::searchChannels(QString query) {
    try {
        HttpQuery search{{QStringLiteral("q"), query}};
        const QJsonValue reply =
            co_await m_client->http().get(QStringLiteral("/channels/search"), std::move(search));
        co_return readEach<ChannelSearchItem>(replyArray(reply), &ChannelSearchItem::fromJson);
    } catch (...) {
        throw ApiClient::mapError(std::current_exception());
    }
}

QCoro::Task<Chat> ChatsApi::getChannelByUsername(QString username) {
    try {
        const QJsonValue reply = co_await m_client->http().get(QStringLiteral("/channels/") +
                                                               ApiClient::pathSegment(username));
        co_return Chat::fromServer(replyObject(reply));
    } catch (...) {
        throw ApiClient::mapError(std::current_exception());
    }
}

QCoro::Task<Chat> ChatsApi::subscribeChannel(QString chatId) {
    try {
        co_return co_await postChat(*m_client, chatPath(chatId) + QStringLiteral("/subscribe"),
                                    std::nullopt);
    } catch (...) {
        throw ApiClient::mapError(std::current_exception());
    }
}

QCoro::Task<void> ChatsApi::unsubscribeChannel(QString chatId) {
    try {
        co_await m_client->http().del(chatPath(chatId) + QStringLiteral("/subscribe"));
    } catch (...) {
        throw ApiClient::mapError(std::current_exception());
    }
}

QCoro::Task<void> ChatsApi::deleteChannel(QString chatId) {
    try {
        co_await m_client->http().del(chatPath(chatId));
    } catch (...) {
        throw ApiClient::mapError(std::current_exception());
    }
}

QCoro::Task<void> ChatsApi::setChatState(QString chatId, std::optional<bool> pinned,
                                         std::optional<bool> muted, std::optional<bool> archived) {
    try {
        Body body = Body::object();
        if (pinned) body["pinned"] = *pinned;
        if (muted) body["muted"] = *muted;
        if (archived) body["archived"] = *archived;
        co_await m_client->http().patch(chatPath(chatId) + QStringLiteral("/state"), body);
    } catch (...) {
        throw ApiClient::mapError(std::current_exception());
    }
}

QCoro::Task<Chat> ChatsApi::setChatAvatar(QString chatId, std::optional<QString> avatarKey) {
    try {
        Body body = Body::object();
        body["avatarKey"] = avatarKey ? Body(utf8(*avatarKey)) : Body(nullptr);
        const QJsonValue reply = co_await m_client->http().patch(chatPath(chatId), body);
        co_return Chat::fromServer(replyObject(reply));
    } catch (...) {
        throw ApiClient::mapError(std::current_exception());
    }
}

QCoro::Task<void> ChatsApi::renameGroup(QString chatId, QString title) {
    try {
        const Body body{{"title", utf8(title)}};
        co_await m_client->http().patch(chatPath(chatId), body);
    } catch (...) {
        throw ApiClient::mapError(std::current_exception());
    }
}

QCoro::Task<void> ChatsApi::addMember(QString chatId, QString userId) {
    try {
        const Body body{{"userId", utf8(userId)}};
        co_await m_client->http().post(chatPath(chatId) + QStringLiteral("/members"), body);
    } catch (...) {
        throw ApiClient::mapError(std::current_exception());
    }
}

QCoro::Task<void> ChatsApi::removeMember(QString chatId, QString userId) {
    try {
        co_await m_client->http().del(chatPath(chatId) + QStringLiteral("/members/") +
                                      ApiClient::pathSegment(userId));
    } catch (...) {
        throw ApiClient::mapError(std::current_exception());
    }
}

QCoro::Task<void> ChatsApi::closePoll(QString pollId) {
    try {
        co_await m_client->http().post(QStringLiteral("/polls/") + ApiClient::pathSegment(pollId) +
                                       QStringLiteral("/close"));
    } catch (...) {
        throw ApiClient::mapError(std::current_exception());
    }
}

}  // namespace veltro
