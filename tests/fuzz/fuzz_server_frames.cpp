// libFuzzer target for what a server sends over the socket: each line of the input is one text
// frame, delivered over a loopback WebSocket to the client's socket client, which parses it and
// publishes it to the synchronisation service's event handlers, which write an in-memory store.
// Every input starts from the same store: two chats the user is in, with messages, and one own
// message still waiting for its acknowledgement.
#include "sync_harness.h"

#include <QCoreApplication>
#include <QTest>

#include <cstdint>
#include <cstdlib>
#include <memory>

using namespace veltro;
using namespace veltro::test;

namespace {

const QString kEndOfInput = QStringLiteral("{\"type\":\"fuzz_end_of_input\"}");

QList<QJsonObject> seedChats() {
    QJsonObject group = serverChat("c1", "group", 3, {"me", "u2", "u3"}, 1, 2);
    group.insert("lastMessage", QJsonObject{{"seq", 3}, {"senderId", "u2"}, {"kind", "text"},
                                            {"text", "t3"}, {"createdAt", isoFromMs(kBaseMs)}});
    return {group, serverChat("d1", "dialog", 1, {"me", "u2"})};
}

void seedStore(SyncHarness& h) {
    awaitTask(h.store.clearAll());
    for (const QJsonObject& chat : seedChats()) h.putChat(chat);
    for (qint64 seq = 1; seq <= 3; ++seq) h.putMessage(serverMessage("c1", seq, seq == 2 ? "me" : "u2"));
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

// Sends the frames and returns once the client has published every one of them.
void deliver(SyncHarness& h, const QByteArray& input) {
    bool ended = false;
    const auto connection = QObject::connect(h.ws.get(), &WsClient::events, [&](const QJsonObject& frame) {
        if (frame.value(QLatin1String("type")) == QLatin1String("fuzz_end_of_input")) ended = true;
    });
    for (const QByteArray& line : input.split('\n')) {
        if (!line.isEmpty()) h.peer.sendText(QString::fromUtf8(line));
    }
    h.peer.sendText(kEndOfInput);
    if (!QTest::qWaitFor([&] { return ended || h.ws->state() != WsState::connected; }, 10000))
        qFatal("fuzz: the frames were not delivered");
    QObject::disconnect(connection);
    // Work the handlers started after the store (a sync of an unknown chat, read counts) ends
    // here rather than in the next input.
    QCoreApplication::processEvents();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("QT_LOGGING_RULES")) qputenv("QT_LOGGING_RULES", "*.debug=false");
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SyncHarness& h = harness();
    if (!test::waitConnected(*h.ws)) qFatal("fuzz: the client did not reconnect");
    seedStore(h);
    deliver(h, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
