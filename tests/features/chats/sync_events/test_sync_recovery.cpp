// What the service mends after something went wrong: sends cut short by the end of an earlier
// process, a send whose reply was lost though the server confirmed it otherwise, and an
// incoming message the store could not write.
#include "sync_harness.h"

#include <QTest>

using namespace veltro;
using namespace veltro::test;

namespace {

Message pendingText(const QString& chatId, const QString& clientMsgId, DateTime createdAt) {
    Message m;
    m.chatId = chatId;
    m.clientMsgId = clientMsgId;
    m.createdAt = createdAt;
    m.seq = -createdAt.micros();
    m.senderId = QStringLiteral("me");
    m.status = MessageStatus::pending;
    m.text = QStringLiteral("text of ") + clientMsgId;
    return m;
}

OutboxItem itemOf(const Message& m) {
    OutboxItem item;
    item.clientMsgId = *m.clientMsgId;
    item.chatId = m.chatId;
    item.content = m.text;
    item.createdAt = m.createdAt;
    return item;
}

std::optional<MessageStatus> statusOf(SyncHarness& h, const QString& clientMsgId) {
    const auto m = awaitTask(h.store.findByClientMsgId(clientMsgId));
    return m ? std::optional(m->status) : std::nullopt;
}

QJsonObject sendOf(const QJsonObject& frame) {
    return frame.value(QLatin1String("payload")).toObject();
}

}  // namespace

class TestSyncRecovery : public QObject {
    Q_OBJECT
private slots:
    // A pending message without its outbox item was never going to be sent: at start it shows
    // as failed, and a retry sends it. One with its item, or one written after the start, stays.
    void unsentMessageOfAnEarlierRunFailsAndRetries() {
        SyncHarness h;
        h.putChat(serverChat("c", "group", 10, {"me", "peer"}));
        const DateTime earlier = DateTime::fromMicros(DateTime::now().micros() - 60'000'000);
        const Message lost = pendingText("c", "lost", earlier);
        const Message queued = pendingText("c", "queued", earlier);
        awaitTask(h.store.upsertMessage(lost));
        awaitTask(h.store.queueMessage(queued, itemOf(queued)));
        h.peer.answerAuth = false;  // stays offline: the queue is left alone

        h.sync->start();
        const Message fresh =
            pendingText("c", "fresh", DateTime::fromMicros(DateTime::now().micros() + 1000));
        awaitTask(h.store.upsertMessage(fresh));  // a send of this run, not yet queued
        QTRY_COMPARE(statusOf(h, "lost"), std::optional(MessageStatus::failed));
        QCOMPARE(statusOf(h, "queued"), std::optional(MessageStatus::pending));
        QCOMPARE(statusOf(h, "fresh"), std::optional(MessageStatus::pending));

        h.peer.answerAuth = true;
        h.ws->reconnectNow();
        QTRY_COMPARE(toString(h.ws->state()), toString(WsState::connected));
        const auto failed = awaitTask(h.store.findByClientMsgId("lost"));
        awaitTask(h.sync->retryMessage(*failed));
        QTRY_COMPARE(statusOf(h, "lost"), std::optional(MessageStatus::sent));
        QStringList sent;
        for (const QJsonObject& frame : h.peer.framesOfType("send_message")) {
            sent << sendOf(frame).value("clientMsgId").toString();
        }
        QVERIFY(sent.contains("lost"));
        const QJsonObject retried = sendOf(h.peer.framesOfType("send_message").last());
        QCOMPARE(retried.value("content").toObject().value("text").toString(),
                 QStringLiteral("text of lost"));
    }

    // The server's own copy of a sent message, or its acknowledgement as an event, confirms the
    // send: the next message of the chat goes at once, not after the reply's time-out.
    void confirmationByEventReleasesTheChatsQueue_data() {
        QTest::addColumn<QString>("confirmation");
        QTest::newRow("the server's copy") << "message";
        QTest::newRow("an acknowledgement event") << "message_ack";
    }
    void confirmationByEventReleasesTheChatsQueue() {
        QFETCH(QString, confirmation);
        SyncHarness h(QStringLiteral("me"), {}, std::chrono::seconds(60));
        h.putChat(serverChat("c", "group", 10, {"me", "peer"}));
        h.mode["send_message"] = "drop";  // the replies are lost
        QVERIFY(h.startConnected());
        awaitTask(h.sync->sendText("c", "one"));
        QTRY_VERIFY(!h.peer.framesOfType("send_message").isEmpty());
        const QJsonObject first = sendOf(h.peer.framesOfType("send_message").last());
        QVERIFY(!first.isEmpty());
        awaitTask(h.sync->sendText("c", "two"));
        QCOMPARE(h.peer.framesOfType("send_message").size(), 1);  // waits behind the first

        const QString id = first.value("clientMsgId").toString();
        if (confirmation == QLatin1String("message")) {
            QJsonObject copy = serverMessage("c", 11, "me", "one");
            copy["clientMsgId"] = id;
            h.peer.send(
                QJsonObject{{"type", "message"}, {"payload", QJsonObject{{"message", copy}}}});
        } else {
            h.peer.send(QJsonObject{
                {"type", "message_ack"},
                {"payload",
                 QJsonObject{
                     {"clientMsgId", id}, {"chatId", "c"}, {"seq", 11}, {"messageId", "s11"}}}});
        }
        QTRY_COMPARE_WITH_TIMEOUT(h.peer.framesOfType("send_message").size(), 2, 5000);
        QCOMPARE(sendOf(h.peer.framesOfType("send_message").last())
                     .value("content")
                     .toObject()
                     .value("text")
                     .toString(),
                 QStringLiteral("two"));
        QCOMPARE(h.message("c", 11)->status, MessageStatus::sent);
        QVERIFY(awaitTask(h.store.pendingOutbox()).size() == 1);  // only "two" is left
    }

    // An incoming message the store could not write is fetched again, although a later one of
    // the same chat was written and the catch-up would otherwise start above it.
    void messageThatCouldNotBeWrittenIsFetchedAgain() {
        SyncHarness h;
        h.rest.chats = QJsonArray{serverChat("c", "group", 10, {"me", "peer"})};
        h.rest.fillHistory("c", 1, 10, "peer");
        QVERIFY(h.startConnected());
        QTRY_VERIFY(h.message("c", 10));
        QTRY_VERIFY(!h.sync->isDeltaSyncRunning());

        h.rest.chats = QJsonArray{serverChat("c", "group", 12, {"me", "peer"})};
        h.rest.fillHistory("c", 11, 12, "peer");
        h.store.failMessageWrites = 1;
        for (qint64 seq : {11, 12}) {
            h.peer.send(QJsonObject{
                {"type", "message"},
                {"payload", QJsonObject{{"message", serverMessage("c", seq, "peer")}}}});
        }
        QTRY_VERIFY(h.message("c", 12));
        QTRY_VERIFY(h.message("c", 11));
        QTRY_VERIFY(!h.sync->isDeltaSyncRunning());
        QCOMPARE(awaitTask(h.store.getMessages("c")).size(), 12);
    }
};

QTEST_GUILESS_MAIN(TestSyncRecovery)
#include "test_sync_recovery.moc"
