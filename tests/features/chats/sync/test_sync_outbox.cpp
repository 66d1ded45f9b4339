// Sending through the outbox against the stand-in server: pending copies, acknowledgements,
// refusals, retries, local deletion, forwards, uploads and overlapping flushes.
#include "sync_client.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace veltro;
using veltro::test::awaitTask;
using veltro::test::SyncClient;

namespace {

// Byte i is i * 31 % 251, so byte 9 is 279 % 251 = 28. The file is closed on return, so its full
// length is on disk for the upload.
QString writeFile(const QTemporaryDir& dir, const QString& name, qint64 bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray data(bytes, '\0');
    for (qint64 i = 0; i < bytes; ++i) data[i] = char(i * 31 % 251);
    file.write(data);
    return path;
}

// The size is taken on trust from the caller, who passes the length the file was written with. A
// photo without a thumbnail leaves both thumbnail fields empty.
PickedMedia photo(const QString& path, qint64 size, std::optional<QString> thumb = {},
                  std::optional<qint64> thumbSize = {}) {
    PickedMedia media;
    media.kind = QStringLiteral("photo");
    media.localPath = path;
    media.mime = QStringLiteral("image/jpeg");
    media.size = size;
    media.width = 640;
    media.height = 480;
    media.thumbPath = thumb;
    media.thumbSize = thumbSize;
    return media;
}

// Returns the first match, and a media message is found by its caption. When a chat holds the same
// text twice, as after a forward, the later one has to be looked up another way.
std::optional<Message> byText(const QList<Message>& messages, const QString& text) {
    for (const Message& m : messages) {
        if (m.text == text) return m;
    }
    return std::nullopt;
}

// System messages are left out, so a list can be compared with just what the test sent, whatever
// the server itself adds to a group.
QStringList texts(const QList<Message>& messages) {
    QStringList out;
    for (const Message& m : messages) {
        if (m.kind != MessageKind::system) out << m.text;
    }
    return out;
}

}  // namespace

class TestSyncOutbox : public QObject {
    Q_OBJECT

    std::unique_ptr<server::StandInServer> server;
    std::unique_ptr<SyncClient> me;
    std::unique_ptr<SyncClient> peer;
    QString chatA, chatB;

    // Both conditions are needed for a server-confirmed copy: a pending one has a negative seq, a
    // refused one the status "failed".
    bool confirmed(const QString& chatId, const QString& text) {
        const auto m = byText(awaitTask(me->store->getMessages(chatId)), text);
        return m && m->seq > 0 && m->status == MessageStatus::sent;
    }
    // Failed items are not pending, so an empty result means nothing is waiting, not that
    // everything was sent.
    bool outboxEmpty() { return awaitTask(me->store->pendingOutbox()).isEmpty(); }
    // Copies the chat list from REST into the local store. Tests that look up a chat before the
    // service has synchronised call it first, because they dereference the result of getChat().
    void storeChats() { awaitTask(me->store->upsertChats(awaitTask(me->chats->getChats()))); }

private slots:
    void init() {
        server = std::make_unique<server::StandInServer>();
        QVERIFY(server->start());
        me = std::make_unique<SyncClient>(*server, QStringLiteral("ann"));
        peer = std::make_unique<SyncClient>(*server, QStringLiteral("bob"));
        // The groups are made over REST before any service exists, and need Bob's account id, so
        // the clients come first.
        chatA = awaitTask(me->chats->createGroup({peer->account.id}, QStringLiteral("A"))).id;
        chatB = awaitTask(me->chats->createGroup({peer->account.id}, QStringLiteral("B"))).id;
    }
    void cleanup() {
        // Dispose runs while the store and the server are still there; `sync` is null if the test
        // stopped before makeSync().
        if (me && me->sync) awaitTask(me->sync->dispose());
        me.reset();
        peer.reset();
        server.reset();
    }

    void offlineTextIsPendingThenSentByTheConnectionFlush() {
        // Built but not started: there is no connection, so what is sent now has to stay in the
        // outbox.
        me->makeSync(true, false);
        storeChats();
        const Chat before = *awaitTask(me->store->getChat(chatA));
        awaitTask(me->sync->sendText(chatA, QStringLiteral("first")));
        awaitTask(me->sync->sendText(chatA, QStringLiteral("second")));

        const QList<Message> local = awaitTask(me->store->getMessages(chatA));
        const auto first = byText(local, QStringLiteral("first"));
        const auto second = byText(local, QStringLiteral("second"));
        QVERIFY(first && second);
        const QRegularExpression uuid4(QStringLiteral(
            "^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
        for (const Message& m : {*first, *second}) {
            QCOMPARE(m.status, MessageStatus::pending);
            QVERIFY(m.seq < 0);
            // The local seq is the creation time in microseconds, negated: a message made at
            // 1700000000000000 gets -1700000000000000. Server seqs are positive, so the two cannot
            // clash.
            QCOMPARE(m.seq, -m.createdAt.micros());
            QCOMPARE(m.senderId, me->account.id);
            QVERIFY(m.clientMsgId && uuid4.match(*m.clientMsgId).hasMatch());
        }
        // The client id ties a pending copy to its confirmed one, so two messages must not share
        // it.
        QVERIFY(*first->clientMsgId != *second->clientMsgId);
        const Chat bumped = *awaitTask(me->store->getChat(chatA));
        QVERIFY(bumped.lastMessage);
        QCOMPARE(bumped.lastMessage->text, QStringLiteral("second"));
        QCOMPARE(bumped.lastMessage->seq, second->seq);
        // The pending message becomes the chat's preview, but lastSeq follows server seqs and the
        // user's own message is not unread, so both stay as they were.
        QCOMPARE(bumped.lastSeq, before.lastSeq);
        QCOMPARE(bumped.unreadCount, before.unreadCount);
        QCOMPARE(awaitTask(me->store->pendingOutbox()).size(), 2);

        me->sync->start();
        // All three conditions are polled together, because the acknowledgements arrive one by
        // one.
        QTRY_VERIFY(confirmed(chatA, QStringLiteral("first")) &&
                    confirmed(chatA, QStringLiteral("second")) && outboxEmpty());
        const QList<Message> onServer = me->serverMessages(chatA);
        // The outbox is sent in the order the texts were written.
        QCOMPARE(texts(onServer), (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
        const auto sent =
            byText(awaitTask(me->store->getMessages(chatA)), QStringLiteral("second"));
        QCOMPARE(sent->seq, onServer.last().seq);
        // The same client id with a server seq shows that the pending copy itself was confirmed,
        // not replaced by an unrelated message.
        QCOMPARE(sent->clientMsgId, second->clientMsgId);
        const Chat after = *awaitTask(me->store->getChat(chatA));
        QCOMPARE(after.lastSeq, onServer.last().seq);
        QCOMPARE(after.lastMessage->seq, onServer.last().seq);  // no negative seq left behind
    }

    void refusedSendIsFailedSkippedAndRetried() {
        me->makeSync();
        // Compared as strings so that a failure prints the state's name.
        QTRY_COMPARE(toString(me->ws->state()), toString(WsState::connected));
        storeChats();
        // Two past the last seq, a message that does not exist yet. With lastSeq 1 this is 3: the
        // refused reply uses up no seq, "one" then takes 2 and "two" takes 3, which makes the
        // reply valid.
        const qint64 missing = awaitTask(me->store->getChat(chatA))->lastSeq + 2;
        awaitTask(me->sync->sendText(chatA, QStringLiteral("reply"), missing));
        const auto failed = [&] {
            const auto m =
                byText(awaitTask(me->store->getMessages(chatA)), QStringLiteral("reply"));
            return m && m->status == MessageStatus::failed;
        };
        QTRY_VERIFY(failed());
        QVERIFY(outboxEmpty());  // the item is "failed", not pending
        // An explicit flush must pass the failed item by; only retryMessage() brings it back.
        awaitTask(me->sync->flushOutbox());
        QCOMPARE(texts(me->serverMessages(chatA)), QStringList());

        // Once the replied-to message exists, a retry goes through.
        awaitTask(me->sync->sendText(chatA, QStringLiteral("one")));
        awaitTask(me->sync->sendText(chatA, QStringLiteral("two")));
        QTRY_VERIFY(confirmed(chatA, QStringLiteral("two")));
        // Read again from the store, so that the message handed to the retry carries its failed
        // status.
        const Message refused =
            *byText(awaitTask(me->store->getMessages(chatA)), QStringLiteral("reply"));
        awaitTask(me->sync->retryMessage(refused));
        QTRY_VERIFY(confirmed(chatA, QStringLiteral("reply")));
        const auto onServer = byText(me->serverMessages(chatA), QStringLiteral("reply"));
        QVERIFY(onServer);
        // The retry keeps the seq replied to from the first attempt.
        QCOMPARE(onServer->replyToSeq, std::optional<qint64>(missing));

        // Retrying a message that is not failed does nothing.
        const int count = me->serverMessages(chatA).size();
        awaitTask(me->sync->retryMessage(
            *byText(awaitTask(me->store->getMessages(chatA)), QStringLiteral("one"))));
        // There is no event to wait for when nothing should happen, so a short pause gives a wrong
        // resend time to reach the server.
        QTest::qWait(50);
        QCOMPARE(me->serverMessages(chatA).size(), count);
    }

    void localDeleteRemovesOnlyUnsentMessages() {
        // Offline, so the message is certain to be still unsent when it is deleted.
        me->makeSync(true, false);
        storeChats();
        awaitTask(me->sync->sendText(chatA, QStringLiteral("drop me")));
        const Message pending =
            *byText(awaitTask(me->store->getMessages(chatA)), QStringLiteral("drop me"));
        // Has to remove the outbox item along with the message; an item left behind would be sent
        // at the next start.
        awaitTask(me->sync->deleteLocalMessage(pending));
        QVERIFY(!byText(awaitTask(me->store->getMessages(chatA)), QStringLiteral("drop me")));
        QVERIFY(outboxEmpty());

        me->sync->start();
        awaitTask(me->sync->sendText(chatA, QStringLiteral("keep me")));
        QTRY_VERIFY(confirmed(chatA, QStringLiteral("keep me")));
        const Message sent =
            *byText(awaitTask(me->store->getMessages(chatA)), QStringLiteral("keep me"));
        // The message is on the server by now, so the call must leave the local copy alone.
        awaitTask(me->sync->deleteLocalMessage(sent));
        QVERIFY(byText(awaitTask(me->store->getMessages(chatA)), QStringLiteral("keep me")));
        // Also shows that "drop me" did not go out when the service started.
        QCOMPARE(texts(me->serverMessages(chatA)), QStringList{QStringLiteral("keep me")});
    }

    // An item no later attempt can send is marked failed, and the texts behind it still go.
    void unsendableItemFailsAndTheFlushGoesOn_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("deleted file") << QStringLiteral("deleted");
        QTest::newRow("refused upload") << QStringLiteral("refused");
        QTest::newRow("no upload service") << QStringLiteral("no service");
    }
    void unsendableItemFailsAndTheFlushGoesOn() {
        QFETCH(QString, fault);
        QTemporaryDir dir;
        // For "no service" the SyncService gets a null upload service. It is not started yet, so
        // both items are queued before the first flush.
        me->makeSync(fault != QLatin1String("no service"), false);
        storeChats();
        const QString path = writeFile(dir, QStringLiteral("doc.bin"), 2048);
        PickedMedia file;
        file.kind = QStringLiteral("file");
        file.localPath = path;
        // The server refuses this value as a media type, which makes the upload fail for good and
        // not just for now.
        file.mime = fault == QLatin1String("refused") ? QStringLiteral("not a type")
                                                      : QStringLiteral("application/pdf");
        file.size = 2048;
        file.name = QStringLiteral("doc.bin");
        awaitTask(me->sync->sendFile(chatA, file, QStringLiteral("the file")));
        awaitTask(me->sync->sendText(chatA, QStringLiteral("after the file")));
        // Removed after queuing and before the start, so the flush is what meets the missing file,
        // not sendFile().
        if (fault == QLatin1String("deleted")) QFile::remove(path);

        me->sync->start();
        // The text was queued behind the file, so its confirmation proves that the flush went past
        // the failed item.
        QTRY_VERIFY(confirmed(chatA, QStringLiteral("after the file")));
        const auto media =
            byText(awaitTask(me->store->getMessages(chatA)), QStringLiteral("the file"));
        QVERIFY(media);
        QCOMPARE(media->status, MessageStatus::failed);
        QVERIFY(outboxEmpty());
        // The caption is absent here, so the file message was not sent without its attachment
        // either.
        QCOMPARE(texts(me->serverMessages(chatA)), QStringList{QStringLiteral("after the file")});
    }

    void uploadProgressRunsFromZeroToOneBeforeTheSend() {
        QTemporaryDir dir;
        me->makeSync();
        QTRY_COMPARE(toString(me->ws->state()), toString(WsState::connected));
        storeChats();
        const qint64 size = 600 * 1024;
        const QString path = writeFile(dir, QStringLiteral("p.jpg"), size);
        const QString thumb = writeFile(dir, QStringLiteral("t.jpg"), 3000);
        // Attached before the send, or the first signal, progress 0, could be missed.
        QSignalSpy progress(me->sync.get(), &SyncService::uploadProgress);
        awaitTask(
            me->sync->sendMedia(chatA, photo(path, size, thumb, 3000), QStringLiteral("look")));
        QTRY_VERIFY(confirmed(chatA, QStringLiteral("look")));

        QVERIFY(progress.size() >= 2);
        // The signal carries the client id and then the fraction; one upload must report under a
        // single id throughout.
        const QString clientId = progress.first().at(0).toString();
        // Starts below 0 so that a first report of 0.0 passes the check. Equal neighbours are
        // allowed, a step back is not.
        double last = -1;
        for (const QList<QVariant>& pair : progress) {
            QCOMPARE(pair.at(0).toString(), clientId);
            const double f = pair.at(1).toDouble();
            QVERIFY(f >= last && f >= 0 && f <= 1);
            last = f;
        }
        QCOMPARE(progress.first().at(1).toDouble(), 0.0);
        QCOMPARE(last, 1.0);

        const Message local =
            *byText(awaitTask(me->store->getMessages(chatA)), QStringLiteral("look"));
        // The attachment id is written into the local copy too, not just into the message on the
        // server.
        QVERIFY(local.media && local.media->attachmentId && !local.media->attachmentId->isEmpty());
        const QString attachment = *local.media->attachmentId;
        const auto onServer = byText(me->serverMessages(chatA), QStringLiteral("look"));
        QVERIFY(onServer && onServer->media);
        QCOMPARE(onServer->media->attachmentId, std::optional<QString>(attachment));
        // The sender's own files are recorded under the new attachment id, so the photo can be
        // shown from the paths it was picked from.
        const auto paths = awaitTask(me->store->getMediaLocal(attachment));
        QVERIFY(paths);
        QCOMPARE(paths->localPath, path);
        QCOMPARE(paths->thumbPath, std::optional<QString>(thumb));

        // Already uploaded (from the composer): progress 1 at once, no upload.
        progress.clear();
        // The last argument is the attachment id from the first send, and the nullopt before it
        // means no reply.
        awaitTask(me->sync->sendMedia(chatB, photo(path, size), QStringLiteral("again"),
                                      std::nullopt, attachment));
        QTRY_VERIFY(confirmed(chatB, QStringLiteral("again")));
        // An upload would report at least twice, a start and an end; a single report of 1 shows
        // there was none.
        QCOMPARE(progress.size(), 1);
        QCOMPARE(progress.first().at(1).toDouble(), 1.0);
        const auto reused = byText(me->serverMessages(chatB), QStringLiteral("again"));
        QCOMPARE(reused->media->attachmentId, std::optional<QString>(attachment));
    }

    void forwardsKeepTheFirstOrigin() {
        me->makeSync();
        QTRY_COMPARE(toString(me->ws->state()), toString(WsState::connected));
        storeChats();
        awaitTask(me->sync->sendText(chatA, QStringLiteral("original")));
        QTRY_VERIFY(confirmed(chatA, QStringLiteral("original")));
        const Message original =
            *byText(awaitTask(me->store->getMessages(chatA)), QStringLiteral("original"));

        // A forward is an ordinary outbox item: it appears in chat B with the same text and is
        // confirmed like any other.
        awaitTask(me->sync->forwardMessage(original, chatB));
        QTRY_VERIFY(confirmed(chatB, QStringLiteral("original")));
        const auto first = byText(me->serverMessages(chatB), QStringLiteral("original"));
        QVERIFY(first && first->forwardedFrom);
        QCOMPARE(first->forwardedFrom->chatId, std::optional<QString>(chatA));
        QCOMPARE(first->forwardedFrom->senderId, me->account.id);
        // SyncClient registers the upper-case form of the name as the display name, so "ann" shows
        // as "ANN".
        QCOMPARE(first->forwardedFrom->senderName, QStringLiteral("ANN"));
        QCOMPARE(first->forwardedFrom->origSeq, std::optional<qint64>(original.seq));

        // A forward of the forward names the first origin.
        awaitTask(me->sync->forwardMessage(*first, chatA));
        // Chat A now holds the text "original" twice and byText() would return the first, so the
        // forward is recognised as the last message that names an origin.
        const auto forwardedTwice = [&] {
            const QList<Message> all = me->serverMessages(chatA);
            return all.size() >= 2 && all.last().forwardedFrom.has_value();
        };
        QTRY_VERIFY(forwardedTwice());
        const Message second = me->serverMessages(chatA).last();
        // The message was forwarded from chat B, yet the origin still names chat A and the seq
        // there, not those of the copy in between.
        QCOMPARE(second.forwardedFrom->chatId, std::optional<QString>(chatA));
        QCOMPARE(second.forwardedFrom->origSeq, std::optional<qint64>(original.seq));

        // A photo whose upload has not finished is not forwarded.
        Message uploading;
        // Built by hand to look like a photo still uploading: a negative local seq and media
        // without an attachment id.
        uploading.chatId = chatA;
        uploading.seq = -5;
        uploading.kind = MessageKind::photo;
        uploading.senderId = me->account.id;
        uploading.media = MessageMedia{};
        const int before = awaitTask(me->store->getMessages(chatB)).size();
        awaitTask(me->sync->forwardMessage(uploading, chatB));
        // Neither a pending copy nor, as checked next, an outbox item may come of it.
        QCOMPARE(awaitTask(me->store->getMessages(chatB)).size(), before);
        QVERIFY(outboxEmpty());
    }

    // Overlapping flushes (and the connection's own) never send one item twice.
    void overlappingFlushesSendEachItemOnce() {
        // Twenty items are queued offline, ten for each chat in turn, so one flush has work for
        // both chats.
        me->makeSync(true, false);
        storeChats();
        QStringList expectedA, expectedB;
        for (int i = 0; i < 10; ++i) {
            awaitTask(me->sync->sendText(chatA, QStringLiteral("a%1").arg(i)));
            awaitTask(me->sync->sendText(chatB, QStringLiteral("b%1").arg(i)));
            expectedA << QStringLiteral("a%1").arg(i);
            expectedB << QStringLiteral("b%1").arg(i);
        }
        // With the replies held back, items are still unacknowledged when the next flush begins,
        // which is when a second send of the same item could happen.
        server->faults().delayReplies(QStringLiteral("send_message"), 20);
        me->sync->start();
        QTRY_COMPARE(toString(me->ws->state()), toString(WsState::connected));
        // The service is passed as a parameter and not captured: parameters are copied into the
        // coroutine frame, while captures would stay in the temporary lambda.
        awaitTask(
            [](std::shared_ptr<SyncService> sync) -> QCoro::Task<> {
                // A QCoro task starts running when it is called, so both flushes are under way
                // before the first is awaited.
                auto one = sync->flushOutbox();
                auto two = sync->flushOutbox();
                co_await std::move(one);
                co_await std::move(two);
            }(me->sync),
            20000);
        QTRY_VERIFY_WITH_TIMEOUT(outboxEmpty(), 20000);
        // Compares whole lists, so a text sent twice, lost or out of order in its chat shows up
        // here.
        QCOMPARE(texts(me->serverMessages(chatA)), expectedA);
        QCOMPARE(texts(me->serverMessages(chatB)), expectedB);
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestSyncOutbox)
#include "test_sync_outbox.moc"
