/*
 * Builds JSON in the server's shape, serves it over HTTP and WebSocket, and feeds it to a real
 * sync service. HTTP requests pass through one answering function that logs them first, then
 * applies scripted failures, and only then reads the test's data. Socket requests are answered
 * according to a mode looked up by frame type. Between the service and its memory store sit two
 * subclass layers, one that makes writes fail and one that runs code or pauses around operations.
 * The harness owns all of it, and its destructor disposes the service before the socket client.
 */
#pragma once

// A synchronisation service wired to a scripted REST server and a scripted WebSocket peer, so
// that a test decides every answer and sees every request.
#include "await_task.h"
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/api/one_shot.h"
#include "core/storage/in_memory_token_storage.h"
#include "core/ws/ws_client.h"
#include "features/chats/data/chats_api.h"
#include "features/chats/data/local/in_memory_store.h"
#include "features/chats/data/sync_service.h"
#include "memory_unacked_reads.h"
#include "raw_http_server.h"
#include "scripted_ws_server.h"
#include "wait_connected.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSignalSpy>
#include <QUrlQuery>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

namespace veltro::test {

// UTC makes the text end in "Z", and the milliseconds are kept, so kBaseMs + 1500 gives
// "2026-01-01T00:00:01.500Z".
inline QString isoFromMs(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

// Base time of the scripted history: 2026-01-01T00:00:00Z.
constexpr qint64 kBaseMs = 1767225600000;

// Id, default text and creation time all follow from the seq: chat "c1" with seq 3 gives "m-c1-3",
// "t3" and a time three seconds after kBaseMs. An empty text is replaced by that default, so a
// message with empty text cannot be made here. With updatedMs at 0 there is no "updatedAt" field
// at all, which marks the message as never changed.
inline QJsonObject serverMessage(const QString& chatId, qint64 seq, const QString& sender,
                                 const QString& text = {}, qint64 updatedMs = 0) {
    QJsonObject m{
        {"id", QStringLiteral("m-%1-%2").arg(chatId).arg(seq)},
        {"chatId", chatId},
        {"seq", seq},
        {"senderId", sender},
        {"kind", "text"},
        {"content", QJsonObject{{"text", text.isEmpty() ? QStringLiteral("t%1").arg(seq) : text}}},
        {"createdAt", isoFromMs(kBaseMs + seq * 1000)}};
    if (updatedMs > 0) m.insert(QStringLiteral("updatedAt"), isoFromMs(updatedMs));
    return m;
}

// The counters are taken as given and not checked against any history, so a test must keep lastSeq
// in step with the messages it scripts. Member "bob" gets the name "BOB".
inline QJsonObject serverChat(const QString& id, const QString& type, qint64 lastSeq,
                              const QStringList& memberIds, qint64 lastReadSeq = 0,
                              qint64 unread = 0, std::optional<qint64> serverNowMs = {}) {
    QJsonArray members;
    for (const QString& member : memberIds) {
        members.append(QJsonObject{{"id", member}, {"name", member.toUpper()}});
    }
    QJsonObject chat{{"id", id},
                     {"type", type},
                     {"title", "T " + id},
                     {"lastSeq", lastSeq},
                     {"lastReadSeq", lastReadSeq},
                     {"unreadCount", unread},
                     {"members", members}};
    // The field is left out entirely when no time is given, rather than sent as null.
    if (serverNowMs) chat.insert(QStringLiteral("serverNow"), isoFromMs(*serverNowMs));
    return chat;
}

// The REST side: a chat list and each chat's history, answered as the server would page them.
class ScriptedRest {
public:
    RawHttpServer http;
    QJsonArray chats;
    QHash<QString, QList<QJsonObject>> history;  // chat id -> messages in ascending seq order
    QHash<QString, QJsonObject> readCounts;      // chat id -> the read-counts answer
    QStringList log;                             // "GET /chats/c1/messages?after_seq=0&limit=100"
    // The key is the path without its query, so all pages of one chat's history share one count.
    // It applies to any method, not only GET.
    QHash<QString, int> failures;                // path -> answers of status 500 still to give
    int chatsDelayMs = 0;                        // the chat list answers this late
    int historyDelayMs = 0;                      // each history page answers this late
    // Runs for each request (its path) before its answer is sent.
    std::function<void(const QString& path)> whileAnswering;
    bool staleUpdates = false;
    QHash<QString, QJsonObject> replies;  // answers of POST/PATCH/DELETE by path (else {})
    QList<QByteArray> bodies;  // bodies of those requests                   // "updated_after"
                               // ignores its bound (a faulty server)

    ScriptedRest() {
        // The handler captures this, so the object must stay at its address while the server can
        // still call it.
        http.respond = [this](const RawRequest& request) { return answer(request); };
    }
    QUrl origin() const { return QUrl(http.origin()); }

    // The most history requests that waited for their answers at one time (each answer leaves
    // exactly `historyDelayMs` after its request came).
    int mostHistoryRequestsAtOnce() const {
        // The count can only rise when a request arrives, so it is enough to look at each arrival
        // and count the earlier ones still unanswered. With a delay of 50 and arrivals at 0, 10
        // and 60, the counts are 1, 2 and 1, because the request of time 10 leaves exactly at 60
        // and the strict comparison drops it. The result is 2. With a delay of 0 a request does
        // not even count itself, so the result is 0.
        int most = 0;
        for (qsizetype j = 0; j < m_historyArrivals.size(); ++j) {
            int waiting = 0;
            for (qsizetype i = 0; i <= j; ++i) {
                if (m_historyArrivals[i] > m_historyArrivals[j] - historyDelayMs) ++waiting;
            }
            most = std::max(most, waiting);
        }
        return most;
    }

    // History requests of a chat, as logged.
    QStringList requestsOf(const QString& chatId) const {
        QStringList found;
        const QString prefix = QStringLiteral("GET /chats/%1/messages").arg(chatId);
        for (const QString& line : log) {
            // Only the part after the path is kept, for example "?after_seq=0&limit=100", in the
            // order the requests came.
            if (line.startsWith(prefix)) found << line.mid(prefix.size());
        }
        return found;
    }

    // Both ends are included, and messages are appended without sorting. Calls for one chat must
    // therefore go upwards in seq, because paging relies on ascending order.
    void fillHistory(const QString& chatId, qint64 from, qint64 to, const QString& sender) {
        for (qint64 seq = from; seq <= to; ++seq)
            history[chatId].append(serverMessage(chatId, seq, sender));
    }

private:
    // A message without "updatedAt" counts as time 0, so it falls outside any "updated_after"
    // bound of 0 or more.
    static qint64 updatedMs(const QJsonObject& m) {
        const QString at = m.value(QLatin1String("updatedAt")).toString();
        return at.isEmpty() ? 0 : QDateTime::fromString(at, Qt::ISODateWithMs).toMSecsSinceEpoch();
    }

    // A value that is not an array is written as an object, so an empty or absent answer becomes
    // {}.
    static RawResponse json(const QJsonValue& value) {
        RawResponse r;
        r.body = value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                 : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
        return r;
    }

    RawResponse answer(const RawRequest& request) {
        QString target = QString::fromUtf8(request.target);
        // Seven is the length of "/api/v1", so "/api/v1/chats" becomes "/chats". The log, failures
        // and replies all use this short form.
        if (target.startsWith(QLatin1String("/api/v1"))) target = target.mid(7);
        log << QString::fromUtf8(request.method) + QLatin1Char(' ') + target;
        if (request.method != "GET") bodies << request.body;
        const QUrl url(QStringLiteral("http://x") + target);
        const QString path = url.path();
        const QUrlQuery query(url);
        // The hook runs after the request is logged but before failures and data are read, so
        // whatever it changes in them already shows in this same answer.
        if (whileAnswering) whileAnswering(path);
        if (failures.value(path) > 0) {
            // Each failed answer uses up one count, so a value of 2 refuses two requests and lets
            // the third through. Failed history requests return here and are missing from
            // m_historyArrivals.
            --failures[path];
            RawResponse r;
            r.status = 500;
            r.body = R"({"error":{"code":"internal","message":"scripted"}})";
            return r;
        }
        // Writes get their canned reply whatever their path and change nothing in chats or
        // history; a test that wants the effect visible must script it.
        if (request.method != "GET") {
            RawResponse r;
            r.body = replies.contains(path)
                         ? QJsonDocument(replies.value(path)).toJson(QJsonDocument::Compact)
                         : QByteArray("{}");
            return r;
        }
        if (path == QLatin1String("/chats")) {
            RawResponse r = json(chats);
            r.delayMs = chatsDelayMs;
            return r;
        }
        const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (parts.size() == 3 && parts[0] == QLatin1String("chats") &&
            parts[2] == QLatin1String("read-counts")) {
            // A chat without scripted counts gets an empty object with status 200, not a 404.
            return json(readCounts.value(parts[1]));
        }
        if (parts.size() != 3 || parts[2] != QLatin1String("messages")) {
            RawResponse r;
            r.status = 404;
            r.body = R"({"error":{"code":"not_found","message":"scripted"}})";
            return r;
        }
        m_historyArrivals << m_clock.elapsed();
        // An unknown chat gets an empty list here, so its history is answered as an empty page
        // rather than an error. A request without a limit reads it as 0 and also gets an empty
        // page.
        const QList<QJsonObject>& all = history[parts[1]];
        const int limit = query.queryItemValue(QStringLiteral("limit")).toInt();
        QJsonArray page;
        if (query.hasQueryItem(QStringLiteral("after_seq"))) {
            const qint64 after = query.queryItemValue(QStringLiteral("after_seq")).toLongLong();
            for (const QJsonObject& m : all) {
                // The bound is exclusive and the oldest matches come first: with seqs 1 to 10,
                // after_seq=4 and limit=3 give 5, 6 and 7.
                if (m.value(QLatin1String("seq")).toInteger() > after && page.size() < limit)
                    page.append(m);
            }
        } else if (query.hasQueryItem(QStringLiteral("before_seq"))) {
            const qint64 before = query.queryItemValue(QStringLiteral("before_seq")).toLongLong();
            QList<QJsonObject> older;
            for (const QJsonObject& m : all) {
                if (m.value(QLatin1String("seq")).toInteger() < before) older.append(m);
            }
            // Going backwards, the page must hold the messages nearest the bound, yet still in
            // ascending order. With seqs 1 to 10, before_seq=8 and limit=3, seven are older, so
            // the loop starts at index 4 and gives 5, 6 and 7. The max keeps the start at 0 when
            // fewer than limit are left.
            for (qsizetype i = std::max<qsizetype>(0, older.size() - limit); i < older.size();
                 ++i) {
                page.append(older[i]);
            }
        } else if (query.hasQueryItem(QStringLiteral("updated_after"))) {
            const qint64 after = query.queryItemValue(QStringLiteral("updated_after")).toLongLong();
            QList<QJsonObject> changed;
            for (const QJsonObject& m : all) {
                // With staleUpdates set, messages that never changed are returned too, whatever
                // bound the client sends, so its cursor cannot empty the page.
                if (updatedMs(m) > after || staleUpdates) changed.append(m);
            }
            // Sorting by change time before cutting to the limit means the page's last change is a
            // valid point to continue from. The stable sort keeps history order for equal times.
            std::stable_sort(changed.begin(), changed.end(),
                             [](const QJsonObject& a, const QJsonObject& b) {
                                 return updatedMs(a) < updatedMs(b);
                             });
            for (const QJsonObject& m : changed) {
                if (page.size() < limit) page.append(m);
            }
        }
        RawResponse r = json(page);
        r.delayMs = historyDelayMs;
        return r;
    }

    // A default QElapsedTimer is not running, so it is started here, before any request can ask
    // for its elapsed time.
    QElapsedTimer m_clock = [] {
        QElapsedTimer clock;
        clock.start();
        return clock;
    }();
    QList<qint64> m_historyArrivals;  // ms on m_clock
};

// The in-memory store, whose message writes can be made to fail as a busy database's do.
class FlakyStore : public InMemoryStore {
public:
    // Counts down over upsertMessage and storeIncomingMessages together. Whole pages written by
    // upsertMessages ignore it and fail only through failingPagesOf.
    int failMessageWrites = 0;     // the next this many message writes fail
    QSet<QString> failingPagesOf;  // chats whose pages of messages cannot be written
    QStringList writes;  // "messages <chat>" and "cursor <chat>", in the order they were stored

    QCoro::Task<> upsertMessages(QList<Message> messages) override {
        // The page is judged by its first message, so it should belong to one chat. The id is
        // copied before the list is moved away, because the log line below still needs it.
        const QString chatId = messages.isEmpty() ? QString() : messages.first().chatId;
        if (failingPagesOf.contains(chatId)) throw std::runtime_error("database is locked");
        co_await InMemoryStore::upsertMessages(std::move(messages));
        // Logged only after the write has finished, so a failed page leaves no entry, and a test
        // can check that a cursor was stored after its messages.
        writes << QStringLiteral("messages ") + chatId;
    }
    QCoro::Task<> setUpdateCursor(QString chatId, qint64 ms) override {
        co_await InMemoryStore::setUpdateCursor(chatId, ms);
        writes << QStringLiteral("cursor ") + chatId;
    }
    QCoro::Task<> upsertMessage(Message message) override {
        failIfAsked();
        co_await InMemoryStore::upsertMessage(std::move(message));
    }
    QCoro::Task<QList<IncomingStored>> storeIncomingMessages(QList<Message> messages,
                                                             IncomingChatChange change) override {
        failIfAsked();
        QList<IncomingStored> stored =
            co_await InMemoryStore::storeIncomingMessages(std::move(messages), std::move(change));
        co_return stored;
    }

private:
    void failIfAsked() {
        if (failMessageWrites > 0) {
            --failMessageWrites;
            throw std::runtime_error("database is locked");
        }
    }
};

// An in-memory store that can run something right after a read of a chat or message, as if
// it had arrived while the reader waited for the store; and that can hold the answer of one
// operation (its change already made), to end a session while its caller waits.
class InterleavingStore : public FlakyStore {
public:
    std::function<void()> afterNextRead;  // runs once
    QString holdAnswerOf;                 // the next call of this operation answers on release
    int heldAnswers = 0;
    // One gate serves the held answers; a test that wants to hold another call after opening it
    // needs a fresh OneShot here.
    std::shared_ptr<OneShot> release = std::make_shared<OneShot>();

    QCoro::Task<std::optional<Chat>> getChat(QString chatId) override {
        // The chat is read before the hook runs and before any hold, so the caller receives the
        // earlier state even if the hook has since changed the store.
        std::optional<Chat> chat = co_await FlakyStore::getChat(chatId);
        runAfterRead();
        co_await answerLate("getChat");
        co_return chat;
    }
    QCoro::Task<std::optional<Message>> findBySeq(QString chatId, qint64 seq) override {
        std::optional<Message> message = co_await FlakyStore::findBySeq(chatId, seq);
        runAfterRead();
        co_return message;
    }
    QCoro::Task<std::optional<Message>> findByPollId(QString pollId) override {
        std::optional<Message> message = co_await FlakyStore::findByPollId(pollId);
        runAfterRead();
        co_return message;
    }
    QCoro::Task<std::optional<MediaLocalPaths>> getMediaLocal(QString key) override {
        std::optional<MediaLocalPaths> paths = co_await FlakyStore::getMediaLocal(key);
        co_await answerLate("getMediaLocal");
        co_return paths;
    }
    QCoro::Task<> putMediaLocal(QString key, MediaLocalPaths paths) override {
        // The write is complete before the answer is held, so the store already has the paths
        // while the caller still waits.
        co_await FlakyStore::putMediaLocal(std::move(key), std::move(paths));
        co_await answerLate("putMediaLocal");
    }
    QCoro::Task<> setOutboxAttachment(QString clientMsgId, QString attachmentId) override {
        co_await FlakyStore::setOutboxAttachment(std::move(clientMsgId), std::move(attachmentId));
        co_await answerLate("setOutboxAttachment");
    }

private:
    void runAfterRead() {
        // The hook is emptied before it runs. Reads made inside it therefore do not start it
        // again, and it may install a new hook for the next read.
        if (const auto run = std::exchange(afterNextRead, {})) run();
    }
    QCoro::Task<> answerLate(const char* operation) {
        // Only the named operation stops here, and clearing the name lets later calls through. A
        // test can wait for heldAnswers to rise to know that the caller is now suspended. The
        // local copy of the gate keeps it alive during the wait, even if the test replaces release
        // meanwhile.
        if (holdAnswerOf != QLatin1String(operation)) co_return;
        holdAnswerOf.clear();
        ++heldAnswers;
        const std::shared_ptr<OneShot> gate = release;
        co_await gate->wait();
    }
};

// The whole client side of one signed-in user.
struct SyncHarness {
    ScriptedRest rest;
    ScriptedWsServer peer;
    std::shared_ptr<InMemoryTokenStorage> tokens = std::make_shared<InMemoryTokenStorage>();
    std::shared_ptr<ApiClient> api;
    std::unique_ptr<ChatsApi> chats;
    std::unique_ptr<WsClient> ws;
    InterleavingStore store;
    std::shared_ptr<MemoryUnackedReads> unacked = std::make_shared<MemoryUnackedReads>();
    std::shared_ptr<SyncService> sync;
    QString me;

    // How the peer answers each request type: "ok" (default), "error" or "drop".
    QHash<QString, QString> mode;
    // Raised before use, so the first acknowledged message gets seq 1001, clear of small scripted
    // seqs.
    qint64 nextSeq = 1000;

    explicit SyncHarness(QString myId = QStringLiteral("me"), SyncSettings settings = {},
                         std::chrono::milliseconds sendTimeout = std::chrono::milliseconds(400))
        : me(std::move(myId)) {
        awaitTask(tokens->writeTokens(QStringLiteral("access"), QStringLiteral("refresh")));
        api = std::make_shared<ApiClient>(tokens, ApiClientSettings{rest.origin()});
        chats = std::make_unique<ChatsApi>(api);
        WsSettings ws_settings;
        // Short backoff without jitter keeps reconnects quick and repeatable, and the short
        // timeouts below let a dropped request end within a fraction of a second.
        ws_settings.initialBackoff = std::chrono::milliseconds(5);
        ws_settings.maxBackoff = std::chrono::milliseconds(20);
        ws_settings.backoffJitter = 0;
        ws_settings.sendMessageTimeout = sendTimeout;
        ws_settings.markReadTimeout = std::chrono::milliseconds(300);
        ws_settings.requestTimeout = std::chrono::milliseconds(300);
        ws = std::make_unique<WsClient>(
            peer.apiBase(),
            []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("access"); },
            ws_settings);
        awaitTask(store.init());
        sync = std::make_shared<SyncService>(*chats, me, store, unacked, nullptr, *ws, settings);
        peer.respond = [this](const QJsonObject& frame) { answer(frame); };
    }
    ~SyncHarness() {
        // The service is awaited to its end while the socket client and the store still exist;
        // disposing the socket first would take it away from work still finishing.
        awaitTask(sync->dispose());
        ws->dispose();
    }

    // Starts the service and waits until the socket is connected and the connection steps ran.
    bool startConnected() {
        sync->start();
        return waitConnected(*ws);
    }

    void putChat(const QJsonObject& json) {
        awaitTask(store.upsertChat(Chat::fromServer(fromQJson(json))));
    }
    // Reads through the same store the service uses, so this call can itself consume
    // afterNextRead. If "getChat" is set to be held, it also waits for the release.
    std::optional<Chat> chat(const QString& id) { return awaitTask(store.getChat(id)); }
    std::optional<Message> message(const QString& chatId, qint64 seq) {
        return awaitTask(store.findBySeq(chatId, seq));
    }
    void putMessage(const QJsonObject& json) {
        // This passes the failure counter too: with failMessageWrites above 0, preparing a message
        // uses up one failure and throws.
        awaitTask(store.upsertMessage(Message::fromServer(fromQJson(json))));
    }
    void event(const QString& type, const QJsonObject& payload) {
        // Hands the event straight to the service without the socket, so it needs no connection,
        // and the handling is finished when this returns.
        awaitTask(sync->onEvent(QJsonObject{{"type", type}, {"payload", payload}}));
    }

private:
    void answer(const QJsonObject& frame) {
        const QString type = frame.value(QLatin1String("type")).toString();
        // Any word other than "drop" and "error" acts as "ok". A dropped request gets no reply at
        // all, so the client can end it only by its own timeout.
        const QString how = mode.value(type, QStringLiteral("ok"));
        if (how == QLatin1String("drop")) return;
        if (how == QLatin1String("error")) {
            peer.reply(frame, QStringLiteral("error"),
                       QJsonObject{{"code", "forbidden"}, {"message", "scripted refusal"}});
            return;
        }
        const QJsonObject payload = frame.value(QLatin1String("payload")).toObject();
        if (type == QLatin1String("send_message")) {
            // The braces evaluate from left to right, so the id and time below use the seq raised
            // here: first 1001, "srv-1001" and kBaseMs + 1001 ms. The message is not added to the
            // REST history, and sending the same clientMsgId twice yields two different seqs.
            peer.reply(frame, QStringLiteral("message_ack"),
                       QJsonObject{{"clientMsgId", payload.value(QLatin1String("clientMsgId"))},
                                   {"chatId", payload.value(QLatin1String("chatId"))},
                                   {"seq", ++nextSeq},
                                   {"messageId", QStringLiteral("srv-%1").arg(nextSeq)},
                                   {"createdAt", isoFromMs(kBaseMs + nextSeq)}});
        } else if (type == QLatin1String("get_presence")) {
            QJsonArray presences;
            for (const QJsonValue& id : payload.value(QLatin1String("userIds")).toArray()) {
                // Whoever is asked about is reported online.
                presences.append(QJsonObject{{"userId", id}, {"online", true}});
            }
            peer.reply(frame, QStringLiteral("presence"), QJsonObject{{"presences", presences}});
        } else {
            peer.reply(frame, QStringLiteral("ack"), QJsonObject{});
        }
    }
};

}  // namespace veltro::test
