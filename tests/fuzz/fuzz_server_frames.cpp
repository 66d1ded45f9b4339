// libFuzzer target for what a server sends over the socket: each line of the input is one text
// frame, delivered over a loopback WebSocket to the client's socket client, which parses it and
// publishes it to the synchronisation service's event handlers, which write an in-memory store.
// Every input starts from the same store: two chats the user is in, with messages, and one own
// message still waiting for its acknowledgement. After each input the store must still hold
// only what a server may make of it: the listed chats, with their own messages (a failed check
// aborts, so libFuzzer keeps the input).
#include "sync_harness.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>

using namespace veltro;
using namespace veltro::test;

namespace {

const QString kEndOfInput = QStringLiteral("{\"type\":\"fuzz_end_of_input\"}");

QList<QJsonObject> seedChats() {
    QJsonObject group = serverChat("c1", "group", 3, {"me", "u2", "u3"}, 1, 2);
    group.insert("lastMessage", QJsonObject{{"seq", 3},
                                            {"senderId", "u2"},
                                            {"kind", "text"},
                                            {"text", "t3"},
                                            {"createdAt", isoFromMs(kBaseMs)}});
    return {group, serverChat("d1", "dialog", 1, {"me", "u2"})};
}

void seedStore(SyncHarness& h) {
    awaitTask(h.store.clearAll());
    for (const QJsonObject& chat : seedChats()) h.putChat(chat);
    for (qint64 seq = 1; seq <= 3; ++seq)
        h.putMessage(serverMessage("c1", seq, seq == 2 ? "me" : "u2"));
    h.putMessage(serverMessage("d1", 1, "u2"));

    Message pending;
    pending.chatId = "c1";
    pending.seq = -1;
    pending.senderId = "me";
    pending.clientMsgId = "cm-1";
    pending.status = MessageStatus::pending;
    pending.text = "mine";
    pending.createdAt = DateTime::now();
    awaitTask(h.store.upsertMessage(pending));
    OutboxItem item;
    item.clientMsgId = "cm-1";
    item.chatId = "c1";
    item.content = "mine";
    item.createdAt = pending.createdAt;
    awaitTask(h.store.enqueueOutbox(item));
}

SyncHarness& harness() {
    static SyncHarness* h = [] {
        SyncSettings settings;
        settings.readCountDelay = std::chrono::milliseconds(0);
        auto* created = new SyncHarness(QStringLiteral("me"), settings);
        for (const QJsonObject& chat : seedChats()) created->rest.chats.append(chat);
        created->rest.fillHistory("c1", 1, 3, "u2");
        created->rest.fillHistory("d1", 1, 1, "u2");
        // The outbox item stays queued: the peer never acknowledges what the client sends.
        created->mode.insert("send_message", "drop");
        if (!created->startConnected()) qFatal("fuzz: the client did not connect");
        return created;
    }();
    return *h;
}

void require(bool condition, const char* what, const QString& where) {
    if (condition) return;
    std::fprintf(stderr, "fuzz: store corrupted: %s (%s)\n", what, qPrintable(where));
    std::abort();
}

void checkStore(SyncHarness& h) {
    int ownCopies = 0;
    bool ownChatStored = false;
    for (const Chat& chat : awaitTask(h.store.getChats())) {
        if (chat.id == QLatin1String("c1")) ownChatStored = true;
        require(chat.id == QLatin1String("c1") || chat.id == QLatin1String("d1"),
                "a chat the server never listed", chat.id);
        require(chat.lastSeq >= 0 && chat.lastReadSeq >= 0 && chat.unreadCount >= 0,
                "a negative position or count", chat.id);
        if (chat.lastMessage)
            require(chat.lastMessage->seq <= chat.lastSeq,
                    "a preview outside the chat's sequence numbers", chat.id);
        std::set<qint64> seqs;
        for (const Message& message : awaitTask(h.store.getMessages(chat.id))) {
            const QString where = chat.id + QLatin1Char('/') + QString::number(message.seq);
            require(message.chatId == chat.id, "a message under another chat", where);
            require(message.seq != 0, "a message without a sequence number", where);
            require(seqs.insert(message.seq).second, "two messages with one sequence number",
                    where);
            if (message.seq > 0)
                require(message.seq <= chat.lastSeq, "a message beyond the chat's last seq", where);
            if (message.clientMsgId == QLatin1String("cm-1")) {
                require(chat.id == QLatin1String("c1") && message.senderId == QLatin1String("me"),
                        "another message under the own message's client id", where);
                ++ownCopies;
            }
        }
    }
    // Only the deletion of its chat may take the own message away.
    require(ownCopies == (ownChatStored ? 1 : 0), "the own message lost or doubled",
            QStringLiteral("cm-1"));
}

// Sends the frames and returns once the client has published every one of them. An event loop
// that ends on the last frame, not QTest::qWaitFor, which sleeps 10 ms between its checks.
void deliver(SyncHarness& h, const QByteArray& input) {
    QEventLoop loop;
    bool ended = false;
    QObject::connect(h.ws.get(), &WsClient::events, &loop, [&](const QJsonObject& frame) {
        if (frame.value(QLatin1String("type")) != QLatin1String("fuzz_end_of_input")) return;
        ended = true;
        loop.quit();
    });
    QObject::connect(h.ws.get(), &WsClient::states, &loop, [&] {
        if (h.ws->state() != WsState::connected) loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    for (const QByteArray& line : input.split('\n')) {
        if (!line.isEmpty()) h.peer.sendText(QString::fromUtf8(line));
    }
    h.peer.sendText(kEndOfInput);
    loop.exec();
    if (!ended && h.ws->state() == WsState::connected)
        qFatal("fuzz: the frames were not delivered");
    // Work the handlers started after the store (a sync of an unknown chat, read counts) ends
    // here rather than in the next input.
    QCoreApplication::processEvents();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "*.debug=false");
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SyncHarness& h = harness();
    if (!test::waitConnected(*h.ws)) qFatal("fuzz: the client did not reconnect");
    seedStore(h);
    deliver(h, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    checkStore(h);
    return 0;
}
