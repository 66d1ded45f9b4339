// The outbox across a restart of the stand-in server, which signs its tokens with a new key at
// every start: the socket's old access token is refused once the server is back, and a message
// written while it was away still leaves within moments of its return.
#include "features/chats/providers/chats_providers.h"
#include "features/chats/ui/status/connection_banner_state.h"
#include "sync_client.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace veltro;
using veltro::test::awaitTask;
using veltro::test::SyncClient;

namespace {

bool sent(LocalStore& store, const QString& chatId, const QString& text) {
    for (const Message& m : awaitTask(store.getMessages(chatId))) {
        if (m.text == text) return m.seq > 0 && m.status == MessageStatus::sent;
    }
    return false;
}

QString delays(const QSignalSpy& scheduled) {
    QStringList all;
    for (const auto& arguments : scheduled) all << QString::number(arguments.at(0).toInt());
    return all.join(u' ');
}

// A stand-in server that stops and starts again on its port and database, and a signed-in
// client with a group it writes in.
struct Outage {
    QTemporaryDir dir;
    server::ServerOptions options;
    std::unique_ptr<server::StandInServer> server;
    std::unique_ptr<SyncClient> me;
    QString chatId;

    // The client's socket runs on `settings` without jitter, so that the waits are known.
    bool start(const WsSettings& settings) {
        options.databasePath = dir.filePath(QStringLiteral("server.sqlite"));  // outlives a restart
        if (!restart()) return false;
        options.port = server->port();
        me = std::make_unique<SyncClient>(*server, QStringLiteral("ann"));
        const server::TestAccount bob =
            server->createAccount(QStringLiteral("bob@example.org"), QStringLiteral("bob"),
                                  QStringLiteral("secret-pass-1"), QStringLiteral("Bob"));
        chatId = awaitTask(me->chats->createGroup({bob.id}, QStringLiteral("Room"))).id;
        me->makeSignedInSync(settings, [] { return 0.5; });
        return QTest::qWaitFor([this] {
            return me->ws->state() == WsState::connected &&
                   awaitTask(me->store->getChat(chatId)).has_value();
        });
    }
    void stop() { server.reset(); }
    bool restart() {
        server = std::make_unique<server::StandInServer>();
        return server->start(options);
    }
    int copiesOnTheServer(const QString& text) {
        int copies = 0;
        for (const Message& m : me->serverMessages(chatId)) copies += m.text == text ? 1 : 0;
        return copies;
    }
};

}  // namespace

class TestSyncServerRestart : public QObject {
    Q_OBJECT
private slots:
    void pendingMessageLeavesSoonAfterTheServerReturnsWithNewKeys() {
        Outage f;
        // The application's own intervals: how long the return waits is what is measured.
        QVERIFY(f.start(WsSettings{}));
        SyncClient& me = *f.me;
        QSignalSpy scheduled(me.ws.get(), &WsClient::reconnectScheduled);

        f.stop();
        const QString text = QStringLiteral("written while the server was away");
        awaitTask(me.sync->sendText(f.chatId, text));
        // The lost connection waits 1 s, the failed attempt after it 2 s; the server is back
        // for the attempt at the end of that second wait.
        QTRY_COMPARE_WITH_TIMEOUT(scheduled.size(), 2, 5000);
        QCOMPARE(delays(scheduled), QStringLiteral("1000 2000"));
        QVERIFY(f.restart());
        QElapsedTimer sinceReturn;
        sinceReturn.start();

        QTRY_VERIFY_WITH_TIMEOUT(
            me.ws->state() == WsState::connected && sent(*me.store, f.chatId, text), 5000);
        qInfo("connected and sent %lld ms after the server's return (waits: %s)",
              sinceReturn.elapsed(), qPrintable(delays(scheduled)));
        QCOMPARE(toString(me.ws->state()), toString(WsState::connected));
        QCOMPARE(f.copiesOnTheServer(text), 1);
        QCOMPARE_NE(awaitTask(me.tokens->readAccessToken()), me.account.accessToken);

        // The sign-in on the renewed token starts the back-off from the beginning again.
        f.server->faults().closeAllSockets();
        QTRY_COMPARE(scheduled.size(), 4);
        QCOMPARE(scheduled.at(3).at(0).toInt(), 1000);
        awaitTask(me.sync->dispose());
    }

    // The server stays away until the back-off has grown to 8 s and returns as that wait
    // begins. A sign that it is back ends the wait: the socket's own probe of the server, or
    // any REST request answered (the probe held off for that row). The banner goes and the
    // message leaves within 5 s of the return instead of at the end of the wait.
    void aLongBackOffEndsSoonAfterTheServerReturns_data() {
        QTest::addColumn<bool>("byRequest");
        QTest::newRow("the probe finds it") << false;
        QTest::newRow("a request is answered") << true;
    }
    void aLongBackOffEndsSoonAfterTheServerReturns() {
        QFETCH(bool, byRequest);
        Outage f;
        WsSettings settings;  // the application's own intervals
        if (byRequest) settings.serverProbeInterval = std::chrono::hours(1);
        QVERIFY(f.start(settings));
        SyncClient& me = *f.me;
        ConnectionBannerState banner(ChatsProvidersSettings{}.connectionBannerGrace);
        banner.observe(me.ws->state());
        QObject::connect(me.ws.get(), &WsClient::states, &banner,
                         [&banner](WsState state) { banner.observe(state); });
        QSignalSpy scheduled(me.ws.get(), &WsClient::reconnectScheduled);

        f.stop();
        const QString text = QStringLiteral("written while the server was away");
        awaitTask(me.sync->sendText(f.chatId, text));
        QTRY_COMPARE_WITH_TIMEOUT(scheduled.size(), 4, 12000);
        // While the server was away nothing shortened the back-off.
        QCOMPARE(delays(scheduled), QStringLiteral("1000 2000 4000 8000"));
        QVERIFY(banner.shown());
        QVERIFY(f.restart());
        QElapsedTimer sinceReturn;
        sinceReturn.start();
        if (byRequest) QVERIFY(!awaitTask(me.chats->getChats()).isEmpty());

        QTRY_VERIFY_WITH_TIMEOUT(me.ws->state() == WsState::connected && !banner.shown() &&
                                     sent(*me.store, f.chatId, text),
                                 5000);
        qInfo("connected, banner hidden and sent %lld ms after the server's return (waits: %s)",
              sinceReturn.elapsed(), qPrintable(delays(scheduled)));
        QCOMPARE(f.copiesOnTheServer(text), 1);
        awaitTask(me.sync->dispose());
    }
};

QTEST_MAIN(TestSyncServerRestart)
#include "test_sync_server_restart.moc"
