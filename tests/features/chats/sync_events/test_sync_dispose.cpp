// After dispose a synchronisation service writes and publishes nothing, whichever of its
// continuations is still waiting: work that finishes after a sign-out must not put a row of the
// old account back, even over a store that drops nothing by itself.
#include "sync_harness.h"

#include "held_uploads.h"

#include <QTest>

using namespace veltro;
using namespace veltro::test;

namespace {

// The path names no file; the tests hold the upload's answer back themselves and need no image.
PickedMedia photo() {
    PickedMedia media;
    media.kind = QStringLiteral("photo");
    media.localPath = QStringLiteral("/nonexistent/img_1.jpg");
    media.mime = QStringLiteral("image/jpeg");
    media.size = 10;
    return media;
}

}  // namespace

class TestSyncDispose : public QObject {
    Q_OBJECT
private slots:
    // Each row stops the work at another wait, named after the store call whose answer is held, or
    // "upload".
    void nothingIsWrittenAfterDispose_data() {
        QTest::addColumn<QString>("held");   // what is under way when the session ends
        QTest::addColumn<bool>("uploaded");  // the photo was uploaded before it was sent
        QTest::newRow("upload answered late") << "upload" << false;
        QTest::newRow("pending paths written, answered late") << "putMediaLocal" << true;
        QTest::newRow("outbox attachment recorded, answered late")
            << "setOutboxAttachment" << false;
        QTest::newRow("poster looked up late") << "getMediaLocal" << false;
        QTest::newRow("chat of an incoming message read late") << "getChat" << false;
    }
    void nothingIsWrittenAfterDispose() {
        QFETCH(QString, held);
        QFETCH(bool, uploaded);
        SyncHarness h;
        HeldUploads uploads;
        // Replaces the harness's service by one over the same store and socket, with uploads the
        // test can hold back.
        h.sync = std::make_shared<SyncService>(*h.chats, h.me, h.store, h.unacked, &uploads, *h.ws);
        h.putChat(serverChat("c", "dialog", 4, {"me", "peer"}));
        QVERIFY(h.startConnected());
        // Connecting starts a delta sync. It has to be over before anything is held, or its writes
        // would be mixed up with those under test.
        QTRY_VERIFY(!h.sync->isDeltaSyncRunning());
        const Chat before = *h.chat("c");

        uploads.hold = held == "upload";
        if (held != "upload") h.store.holdAnswerOf = held;
        std::optional<QCoro::Task<>> running;
        if (held == "getChat") {
            running = h.sync->onEvent(
                QJsonObject{{"type", "message"},
                            {"payload", QJsonObject{{"message", serverMessage("c", 5, "peer")}}}});
        } else {
            running = h.sync->sendMedia("c", photo(), std::nullopt, std::nullopt,
                                        uploaded ? std::optional<QString>("att-0") : std::nullopt);
        }
        // Proves that the work is really stopped at the chosen point. Upload calls count only when
        // uploads are held; otherwise the sum is the store's held answers.
        QTRY_COMPARE(h.store.heldAnswers + uploads.calls * int(uploads.hold), 1);
        // Work done before the wait may already have queued the message, so the outbox is noted
        // here and compared afterwards instead of being expected empty.
        const std::optional<OutboxItem> queued = [&]() -> std::optional<OutboxItem> {
            const QList<OutboxItem> items = awaitTask(h.store.pendingOutbox());
            return items.isEmpty() ? std::nullopt : std::optional(items.first());
        }();

        awaitTask(h.sync->dispose());
        // The spies are made after dispose, so signals of the session's lawful work are not
        // counted.
        QSignalSpy progress(h.sync.get(), &SyncService::uploadProgress);
        QSignalSpy notices(h.sync.get(), &SyncService::newForeignMessage);
        QSignalSpy chats(&h.store, &LocalStore::chatsChanged);
        QSignalSpy messages(&h.store, &LocalStore::messagesChanged);
        // What the old session still has under way now finishes.
        if (uploads.progress) uploads.progress(0.5);
        // Both gates are opened in each case, whichever of them was in use.
        uploads.released->finish();
        h.store.release->finish();
        awaitTask(std::move(*running));
        // Continuations that the awaited task does not wait for get time to do their damage, if
        // they do any.
        QTest::qWait(50);

        QCOMPARE(progress.size(), 0);
        QCOMPARE(notices.size(), 0);
        QCOMPARE(chats.size(), 0);
        QCOMPARE(messages.size(), 0);
        QVERIFY(!awaitTask(h.store.getMediaLocal(QStringLiteral("att-0"))));
        QVERIFY(!awaitTask(h.store.getMediaLocal(QStringLiteral("att-1"))));
        const QList<OutboxItem> items = awaitTask(h.store.pendingOutbox());
        QCOMPARE(items.size(), queued ? 1 : 0);
        // An attachment id that appears only now would have been written by the late answer.
        if (queued) QCOMPARE(items.first().attachmentId, queued->attachmentId);
        QCOMPARE(h.peer.framesOfType("send_message").size(), 0);
        // In the "getChat" case a surviving continuation would store message 5 and raise lastSeq
        // from 4.
        QCOMPARE(h.chat("c")->lastSeq, before.lastSeq);
        QVERIFY(!h.message("c", 5));
    }
};

QTEST_GUILESS_MAIN(TestSyncDispose)
#include "test_sync_dispose.moc"
