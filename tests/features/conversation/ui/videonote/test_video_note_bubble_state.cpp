// A round video message over a fake media player: the duration pill's rounding, the local file
// before the signed address, muted endless playback from the start, a tap that does nothing
// before the first frame's width and switches the sound after it, and silence on every failure.
#include "await_task.h"
#include "core/api/api_client.h"
#include "core/storage/in_memory_token_storage.h"
#include "fake_media_player.h"
#include "features/chats/data/local/in_memory_store.h"
#include "features/chats/providers/chats_providers.h"
#include "features/conversation/ui/videonote/video_note_bubble_state.h"
#include "features/media/media_providers.h"
#include "raw_http_server.h"

#include <QTest>

using namespace veltro;
using namespace veltro::test;

namespace {

// Numbers the addresses it hands out from 1, so a test can tell from the opened source which
// lookup it came from, and from the counter whether there was one at all.
struct Addresses {
    RawHttpServer raw;
    int requests = 0;

    Addresses() {
        // The handler keeps a pointer to this object, so an instance must stay where it was built;
        // a copy's handler would count in the original.
        raw.respond = [this](const RawRequest& r) {
            RawResponse response;
            if (r.method == "GET" && r.target.endsWith("/url")) {
                ++requests;
                response.body = QByteArray("{\"url\":\"https://media.test/round/") +
                                QByteArray::number(requests) + "\"}";
            }
            // Any other request gets the default response and is not counted.
            return response;
        };
    }
};

// The defaults describe a sent message with an attachment. Passing nullopt as the id stands for an
// upload that has not finished, or for a message without a source.
MessageRecord roundVideo(std::optional<qint64> durationMs,
                         std::optional<QString> attachmentId = QStringLiteral("v-1"),
                         MessageStatus status = MessageStatus::sent) {
    Message message;
    message.chatId = QStringLiteral("c-1");
    // A pending message carries a negative seq, a confirmed one a small positive number.
    message.seq = status == MessageStatus::pending ? -1700000000000000 : 9;
    message.kind = MessageKind::videoNote;
    message.status = status;
    // The local file of a pending message is found under this id, see localFileFirst().
    message.clientMsgId = QStringLiteral("cm-1");
    MessageMedia media;
    media.attachmentId = attachmentId;
    media.mime = QStringLiteral("video/mp4");
    media.durationMs = durationMs;
    message.media = media;
    return MessageRecord(message);
}

// The member order matters. The server comes first because the client needs its origin, and the
// view comes last, so it is destroyed before the providers, the store and the engine it points to.
struct Fixture {
    Addresses server;
    std::shared_ptr<ApiClient> api = std::make_shared<ApiClient>(
        std::make_shared<InMemoryTokenStorage>(), ApiClientSettings{QUrl(server.raw.origin())});
    MediaProviders media{MediaProviders::Inputs{api, nullptr, nullptr}};
    InMemoryStore store;
    std::unique_ptr<ChatsProviders> chats = [this] {
        ChatsProviders::Inputs inputs;
        inputs.localStore = &store;
        return std::make_unique<ChatsProviders>(inputs);
    }();
    FakeMediaPlayer engine;
    std::unique_ptr<VideoNoteBubbleState> view = std::make_unique<VideoNoteBubbleState>(
        VideoNoteBubbleState::Services{chats.get(), &engine, media.mediaUrlCache()});

    // Only sets the message and does not start playback, so a test can still fill the store or
    // make the engine fail.
    explicit Fixture(MessageRecord message = roundVideo(59600)) { view->setMessage(message); }

    // The source is looked up asynchronously, so this waits for a player that has been given one.
    // It returns false after 5 s.
    bool startAndWaitOpened() {
        view->start();
        return QTest::qWaitFor(
            [this] { return engine.player && !engine.player->openedSource.isEmpty(); }, 5000);
    }
};

}  // namespace

class TestVideoNoteBubbleState : public QObject {
    Q_OBJECT
private slots:
    void durationPill_data() {
        QTest::addColumn<QVariant>("durationMs");  // null: absent
        QTest::addColumn<QString>("text");
        // Rounded to the nearest second before being split into minutes: 59600 ms gives 60 s,
        // hence "1:00" and not "0:60".
        QTest::newRow("59.6 s") << QVariant(qint64(59600)) << "1:00";
        QTest::newRow("59.4 s") << QVariant(qint64(59400)) << "0:59";
        QTest::newRow("a half rounds up") << QVariant(qint64(2500)) << "0:03";
        QTest::newRow("65 s") << QVariant(qint64(65000)) << "1:05";
        QTest::newRow("zero: no pill") << QVariant(qint64(0)) << "";
        QTest::newRow("absent: no pill") << QVariant() << "";
    }
    void durationPill() {
        QFETCH(QVariant, durationMs);
        QFETCH(QString, text);
        Fixture f(roundVideo(durationMs.isNull() ? std::nullopt
                                                 : std::optional<qint64>(durationMs.toLongLong())));
        QCOMPARE(f.view->durationText(), text);
    }

    void playsMutedAndEndlesslyFromTheSignedAddress() {
        Fixture f;
        QVERIFY(f.startAndWaitOpened());
        FakeVideoPlayer* player = f.engine.player;
        // The store is empty here, so the view had to ask the server, and this was the first
        // request.
        QCOMPARE(player->openedSource, QStringLiteral("https://media.test/round/1"));
        QVERIFY(player->openedPlaying);
        QVERIFY(player->endless);
        QCOMPARE(player->volume, 0);
        QVERIFY(player->sink);  // the view's renderer
        // The renderer is cast to the interface type first, so that two pointers of the same type
        // are compared.
        QCOMPARE(static_cast<platform::VideoFrameSink*>(f.view->renderer()), player->sink);
        QVERIFY(f.view->muted());
        // Opening is not enough: no frame width has been reported yet.
        QVERIFY(!f.view->ready());

        f.view->start();  // once per view
        // Gives a second player time to appear; right after start() the count might still be 1.
        QTest::qWait(20);
        QCOMPARE(f.engine.playersMade, 1);
    }

    void localFileFirst_data() {
        QTest::addColumn<bool>("pending");  // the upload has not finished: no attachment id yet
        QTest::newRow("confirmed, under its attachment id") << false;
        QTest::newRow("pending, under its client message id") << true;
    }
    void localFileFirst() {
        QFETCH(bool, pending);
        Fixture f(pending ? roundVideo(4000, std::nullopt, MessageStatus::pending)
                          : roundVideo(4000));
        // The key changes once the upload is confirmed, so the view has to choose it by the
        // message's state.
        const QString key =
            pending ? MediaLocalPaths::pendingKey(QStringLiteral("cm-1")) : QStringLiteral("v-1");
        // Stored before the start, since the view looks for its source when it starts.
        awaitTask(f.store.putMediaLocal(
            key, MediaLocalPaths{QStringLiteral("/media/round.mp4"), std::nullopt}));
        QVERIFY(f.startAndWaitOpened());
        QCOMPARE(f.engine.player->openedSource, QStringLiteral("/media/round.mp4"));
        // With a local file the server is not even asked, so playback does not depend on the
        // network.
        QCOMPARE(f.server.requests, 0);
        QCOMPARE(f.view->pending(), pending);
        // The first frame's width hides the ring.
        f.engine.player->reportWidth(0);
        // A width of 0 means there is no picture yet and must not hide the ring.
        QVERIFY(!f.view->ready());
        f.engine.player->reportWidth(320);
        QVERIFY(f.view->ready());
    }

    void tapSwitchesSoundOnlyOnceReady() {
        Fixture f;
        QVERIFY(f.startAndWaitOpened());
        FakeVideoPlayer* player = f.engine.player;
        // This tap comes before any width, so neither the volume nor the play counter may move.
        f.view->toggleSound();
        QVERIFY(f.view->muted());
        QCOMPARE(player->volume, 0);
        QCOMPARE(player->plays, 0);

        player->reportWidth(240);
        f.view->toggleSound();
        QVERIFY(!f.view->muted());
        QCOMPARE(player->volume, 100);
        // Turning the sound on also calls play() once; the muted start was not counted here.
        QCOMPARE(player->plays, 1);
        f.view->toggleSound();
        QVERIFY(f.view->muted());
        QCOMPARE(player->volume, 0);
    }

    void failuresKeepThePlaceholder_data() {
        QTest::addColumn<bool>("noSource");
        QTest::addColumn<bool>("noEngine");
        QTest::addColumn<bool>("refused");
        QTest::newRow("neither a local file nor an attachment id") << true << false << false;
        QTest::newRow("no media engine") << false << true << false;
        QTest::newRow("the source fails to open") << false << false << true;
    }
    void failuresKeepThePlaceholder() {
        QFETCH(bool, noSource);
        QFETCH(bool, noEngine);
        QFETCH(bool, refused);
        Fixture f(noSource ? roundVideo(4000, std::nullopt) : roundVideo(4000));
        // The switches are read when the player is made and opened, so they are set before
        // start().
        f.engine.noEngine = noEngine;
        f.engine.refuseSources = refused;
        f.view->start();
        // A failure gives no signal to wait for, so a fixed time passes before checking that
        // nothing has changed.
        QTest::qWait(200);
        QVERIFY(!f.view->ready());
        // The view never became ready, so this tap must be ignored like one before the first
        // frame.
        f.view->toggleSound();
        QVERIFY(f.view->muted());
        // Without a source the view gives up before asking the engine for a player.
        if (noSource) QCOMPARE(f.engine.playersMade, 0);
        // Tells that start() was called, not that it succeeded: it stays true after each of these
        // failures.
        QVERIFY(f.view->started());
    }

    void releasedWithTheView() {
        Fixture f;
        QVERIFY(f.startAndWaitOpened());
        // Only the view goes; the engine lives on, so its cleared pointer shows that the view
        // owned the player.
        f.view.reset();
        QVERIFY(!f.engine.player);
    }
};

QTEST_MAIN(TestVideoNoteBubbleState)
#include "test_video_note_bubble_state.moc"
