// Albums through the outbox against the stand-in server: the messages share a group id, keep
// the tray's order, carry the caption and the reply on the first only, reuse attachment ids
// uploaded beforehand, and are all stored before any upload, so a program that ends mid-send
// sends the whole album on its next start.
#include "core/api/one_shot.h"
#include "sync_client.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace veltro;
using veltro::test::awaitTask;
using veltro::test::SyncClient;

namespace {

// The fill is a repeating pattern: byte 1 is 13 and byte 19 is 247 % 241 = 6. QFile closes when
// the function returns, so the bytes are on disk before a caller reads the size or starts an
// upload.
QString writeFile(const QTemporaryDir& dir, const QString& name, qint64 bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray data(bytes, '\0');
    for (qint64 i = 0; i < bytes; ++i) data[i] = char(i * 13 % 241);
    file.write(data);
    return path;
}

// A photo told apart by its width.
AlbumItem photo(const QString& path, qint64 width, std::optional<QString> attachmentId = {}) {
    PickedMedia media;
    media.kind = QStringLiteral("photo");
    media.localPath = path;
    media.mime = QStringLiteral("image/jpeg");
    // Read from the disk, so the file has to be written before photo() is called; QFile gives 0
    // for a file that does not exist.
    media.size = QFile(path).size();
    media.width = width;
    media.height = 100;
    // Without an attachment id the outbox has to upload the file first; with one it sends the id
    // as it is.
    return AlbumItem{media, std::move(attachmentId)};
}

// Uploads that count, and with `hold` never end (the program is "quit" under them).
class GatedUploads final : public UploadService {
public:
    // The wrapped service is held by reference and must outlive this object, so a test that swaps
    // the wrapper in keeps the real one in a local variable.
    explicit GatedUploads(UploadService& inner) : m_inner(inner) {}
    bool hold = false;
    int calls = 0;
    QCoro::Task<QString> upload(UploadItem item, Progress onProgress) override {
        // Counted before the hold is looked at, so an upload that hangs still shows up in `calls`.
        ++calls;
        if (hold) {
            // The local copy lives in the coroutine frame, so the awaited object stays valid even
            // if this wrapper is destroyed while the call hangs.
            const std::shared_ptr<OneShot> never = m_never;
            co_await never->wait();
        }
        QString id = co_await m_inner.upload(std::move(item), std::move(onProgress));
        co_return id;
    }

private:
    UploadService& m_inner;
    std::shared_ptr<OneShot> m_never = std::make_shared<OneShot>();
};

// Drops texts and other kinds but keeps the server's order, so index 0 is the first item of the
// album even when a text was sent before it.
QList<Message> photos(const QList<Message>& messages) {
    QList<Message> out;
    for (const Message& m : messages) {
        if (m.kind == MessageKind::photo || m.kind == MessageKind::video) out.append(m);
    }
    return out;
}

}  // namespace

class TestSyncAlbum : public QObject {
    Q_OBJECT

    std::unique_ptr<server::StandInServer> server;
    std::unique_ptr<SyncClient> me;
    std::unique_ptr<SyncClient> peer;
    QTemporaryDir dir;
    QString chat;

    // Widths in server order, the group ids and the captions of the album's messages.
    void checkAlbum(const QList<Message>& album, const QList<qint64>& widths,
                    const QString& caption) {
        // A failed check returns from this helper, not from the test that called it, though the
        // failure is still recorded. Comparing the sizes first keeps widths[i] in range below.
        QCOMPARE(album.size(), widths.size());
        for (qsizetype i = 0; i < album.size(); ++i) {
            const Message& m = album[i];
            QVERIFY(m.media);
            QCOMPARE(m.media->width, std::optional<qint64>(widths[i]));
            QVERIFY(m.media->attachmentId && !m.media->attachmentId->isEmpty());
            // A group id is expected from two items up; a single photo must have none.
            QCOMPARE(m.media->mediaGroupId.has_value(), widths.size() >= 2);
            // With a single photo both sides are empty, so the comparison holds there too.
            QCOMPARE(m.media->mediaGroupId, album.first().media->mediaGroupId);
            // An absent caption and an empty one count as equal here, so a later photo may carry
            // either.
            QCOMPARE(m.media->caption.value_or(QString()), i == 0 ? caption : QString());
        }
    }

private slots:
    void init() {
        QVERIFY(dir.isValid());
        server = std::make_unique<server::StandInServer>();
        QVERIFY(server->start());
        // Ann's store is a file because the restart test closes it and opens it again; Bob keeps
        // the default in-memory store, as he is needed just as a second member of the group.
        me = std::make_unique<SyncClient>(
            *server, QStringLiteral("ann"),
            test::sqliteAt(dir.filePath(QStringLiteral("ann.sqlite"))));
        peer = std::make_unique<SyncClient>(*server, QStringLiteral("bob"));
        chat = awaitTask(me->chats->createGroup({peer->account.id}, QStringLiteral("Album"))).id;
    }
    void cleanup() {
        // The service goes first, while its store, socket and server still exist. It is null when
        // a test stopped before makeSync() or between the reset and the second makeSync() of the
        // restart test.
        if (me && me->sync) awaitTask(me->sync->dispose());
        me.reset();
        peer.reset();
        server.reset();
    }

    // Two is the smallest album that gets a group id and one is the largest that does not; the
    // null caption covers sending without any.
    void albumArrivesInOrderWithOneGroupAndTheCaptionFirst_data() {
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("caption");
        QTest::newRow("three with a caption") << 3 << QStringLiteral("Море");
        QTest::newRow("one alone has no group") << 1 << QStringLiteral("одна");
        QTest::newRow("two without a caption") << 2 << QString();
    }
    void albumArrivesInOrderWithOneGroupAndTheCaptionFirst() {
        QFETCH(int, items);
        QFETCH(QString, caption);
        me->makeSync();
        QList<AlbumItem> album;
        QList<qint64> widths;
        for (int i = 0; i < items; ++i) {
            // Each item gets its own width, 200, 201, 202 for three, so checkAlbum can tell a
            // changed order.
            album.append(
                photo(writeFile(dir, QStringLiteral("p%1.jpg").arg(i), 3000 + i), 200 + i));
            widths.append(200 + i);
        }
        awaitTask(me->sync->sendAlbum(chat, album,
                                      caption.isEmpty() ? std::nullopt : std::optional(caption)));
        // The messages are read over REST on each attempt, so this waits for the server's copy and
        // not for the local one. The long limit leaves time for the uploads that come first.
        QTRY_COMPARE_WITH_TIMEOUT(photos(me->serverMessages(chat)).size(), items, 15000);
        checkAlbum(photos(me->serverMessages(chat)), widths, caption);
    }

    void replyGoesWithTheFirstOnly() {
        me->makeSync();
        awaitTask(me->sync->sendText(chat, QStringLiteral("вопрос")));
        QTRY_VERIFY(!me->serverMessages(chat).isEmpty());
        const qint64 asked = me->serverMessages(chat).last().seq;
        const QList<AlbumItem> album{photo(writeFile(dir, QStringLiteral("r1.jpg"), 100), 1),
                                     photo(writeFile(dir, QStringLiteral("r2.jpg"), 100), 2)};
        // The third argument is the caption and the last the seq replied to; without the nullopt
        // the seq would land in the caption's place.
        awaitTask(me->sync->sendAlbum(chat, album, std::nullopt, asked));
        QTRY_COMPARE_WITH_TIMEOUT(photos(me->serverMessages(chat)).size(), 2, 15000);
        const QList<Message> sent = photos(me->serverMessages(chat));
        QCOMPARE(sent[0].replyToSeq, std::optional<qint64>(asked));
        QCOMPARE(sent[1].replyToSeq, std::nullopt);
    }

    void readyItemsAreNotUploadedAgain() {
        auto gated = std::make_unique<GatedUploads>(*me->uploads);
        GatedUploads* counting = gated.get();
        // Swapped before makeSync(), because the service is given the raw pointer that me->uploads
        // holds at that moment. `real` has to stay alive, since the wrapper forwards to it.
        std::unique_ptr<UploadService> real = std::exchange(me->uploads, std::move(gated));
        const QString uploaded = writeFile(dir, QStringLiteral("ready.jpg"), 500);
        UploadItem early;
        early.clientMsgId = QStringLiteral("tray-item");
        early.kind = QStringLiteral("photo");
        early.localPath = uploaded;
        early.mime = QStringLiteral("image/jpeg");
        early.width = 11;  // the server describes the photo as its upload did
        early.height = 100;
        // Goes straight to the real service, past the counter, so this upload is not part of the
        // count checked below.
        const QString attachmentId = awaitTask(real->upload(early));
        me->makeSync();
        // The ready photo stands in the middle: if it overtook the two that still need uploading,
        // the widths would no longer read 10, 11, 12.
        const QList<AlbumItem> album{photo(writeFile(dir, QStringLiteral("a.jpg"), 300), 10),
                                     photo(uploaded, 11, attachmentId),
                                     photo(writeFile(dir, QStringLiteral("c.jpg"), 300), 12)};
        awaitTask(me->sync->sendAlbum(chat, album, QStringLiteral("три")));
        QTRY_COMPARE_WITH_TIMEOUT(photos(me->serverMessages(chat)).size(), 3, 15000);
        const QList<Message> sent = photos(me->serverMessages(chat));
        checkAlbum(sent, {10, 11, 12}, QStringLiteral("три"));
        QCOMPARE(sent[1].media->attachmentId, std::optional<QString>(attachmentId));
        // One call each for widths 10 and 12; a third would mean the ready photo was uploaded
        // again.
        QCOMPARE(counting->calls, 2);
        me->uploads = std::move(real);
    }

    void restartMidSendSendsTheWholeAlbum() {
        auto gated = std::make_unique<GatedUploads>(*me->uploads);
        // Must be set before anything is sent, or the first upload would run to its end.
        gated->hold = true;
        GatedUploads* held = gated.get();
        std::unique_ptr<UploadService> real = std::exchange(me->uploads, std::move(gated));
        me->makeSync();
        QList<AlbumItem> album;
        for (int i = 0; i < 3; ++i)
            album.append(photo(writeFile(dir, QStringLiteral("s%1.jpg").arg(i), 2000), 50 + i));
        // Returns although no upload can finish: the call waits for the album to be stored, not
        // for it to be sent.
        awaitTask(me->sync->sendAlbum(chat, album, QStringLiteral("до перезапуска")));
        // The first upload has started and hangs; the program ends under it.
        QTRY_COMPARE(held->calls, 1);
        // One upload has begun, yet all three items are already in the outbox.
        QCOMPARE(awaitTask(me->store->pendingOutbox()).size(), 3);
        // The service is stopped and released before the socket and the store it refers to.
        // Releasing the store lets the second one below open the same file.
        awaitTask(me->sync->dispose());
        me->sync.reset();
        me->ws.reset();
        me->store.reset();
        // The REST client is untouched by the shutdown, so the server can still be asked.
        QVERIFY(photos(me->serverMessages(chat)).isEmpty());

        // The next start, on the same database file, with uploads that work.
        me->uploads = std::move(real);
        // The trailing parentheses call the factory that sqliteAt() returns. SyncClient's
        // constructor ran init() for the first store alone, so the new one needs its own call
        // before the service uses it.
        me->store = test::sqliteAt(dir.filePath(QStringLiteral("ann.sqlite")))();
        awaitTask(me->store->init());
        // Nothing is sent again by hand: starting the service has to pick the items up from the
        // database, with their order, group id and caption.
        me->makeSync();
        QTRY_COMPARE_WITH_TIMEOUT(photos(me->serverMessages(chat)).size(), 3, 15000);
        checkAlbum(photos(me->serverMessages(chat)), {50, 51, 52},
                   QStringLiteral("до перезапуска"));
        // Polled, since the server can hold the last message a moment before its acknowledgement
        // clears the outbox item.
        QTRY_VERIFY(awaitTask(me->store->pendingOutbox()).isEmpty());
    }
};

// Runs on a QCoreApplication, without a GUI. The moc output is included below because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSyncAlbum)
#include "test_sync_album.moc"
