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

}  // namespace

class TestSyncServerRestart : public QObject {
    Q_OBJECT
private slots:
    void pendingMessageLeavesSoonAfterTheServerReturnsWithNewKeys() {
        QTemporaryDir dir;
        server::ServerOptions options;
        options.databasePath = dir.filePath(QStringLiteral("server.sqlite"));  // outlives a restart
        auto server = std::make_unique<server::StandInServer>();
        QVERIFY(server->start(options));
        options.port = server->port();
        SyncClient me(*server, QStringLiteral("ann"));
        const server::TestAccount bob = server->createAccount(
            QStringLiteral("bob@example.org"), QStringLiteral("bob"), QStringLiteral("secret-pass-1"),
            QStringLiteral("Bob"));
        const QString chatId = awaitTask(me.chats->createGroup({bob.id}, QStringLiteral("Room"))).id;
        // The application's own intervals: how long the return waits is what is measured. No
        // jitter, so that the waits are known.
        me.makeSignedInSync(WsSettings{}, [] { return 0.5; });
        QTRY_COMPARE(toString(me.ws->state()), toString(WsState::connected));
        QTRY_VERIFY(awaitTask(me.store->getChat(chatId)).has_value());
        QSignalSpy scheduled(me.ws.get(), &WsClient::reconnectScheduled);

        server.reset();
        const QString text = QStringLiteral("written while the server was away");
        awaitTask(me.sync->sendText(chatId, text));
        // The lost connection waits 1 s, the failed attempt after it 2 s; the server is back
        // for the attempt at the end of that second wait.
        QTRY_COMPARE_WITH_TIMEOUT(scheduled.size(), 2, 5000);
        QCOMPARE(delays(scheduled), QStringLiteral("1000 2000"));
        server = std::make_unique<server::StandInServer>();
        QVERIFY(server->start(options));
        QElapsedTimer sinceReturn;
        sinceReturn.start();

        QTRY_VERIFY_WITH_TIMEOUT(me.ws->state() == WsState::connected &&
                                     sent(*me.store, chatId, text),
                                 5000);
        qInfo("connected and sent %lld ms after the server's return (waits: %s)",
              sinceReturn.elapsed(), qPrintable(delays(scheduled)));
        QCOMPARE(toString(me.ws->state()), toString(WsState::connected));
        int copies = 0;
        for (const Message& m : me.serverMessages(chatId)) copies += m.text == text ? 1 : 0;
        QCOMPARE(copies, 1);
        QCOMPARE_NE(awaitTask(me.tokens->readAccessToken()), me.account.accessToken);

        // The sign-in on the renewed token starts the back-off from the beginning again.
        server->faults().closeAllSockets();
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
        QTemporaryDir dir;
        server::ServerOptions options;
        options.databasePath = dir.filePath(QStringLiteral("server.sqlite"));
        auto server = std::make_unique<server::StandInServer>();
        QVERIFY(server->start(options));
        options.port = server->port();
        SyncClient me(*server, QStringLiteral("ann"));
        const server::TestAccount bob = server->createAccount(
            QStringLiteral("bob@example.org"), QStringLiteral("bob"), QStringLiteral("secret-pass-1"),
            QStringLiteral("Bob"));
        const QString chatId = awaitTask(me.chats->createGroup({bob.id}, QStringLiteral("Room"))).id;
        WsSettings settings;  // the application's own intervals
        if (byRequest) settings.serverProbeInterval = std::chrono::hours(1);
        me.makeSignedInSync(settings, [] { return 0.5; });
        ConnectionBannerState banner(ChatsProvidersSettings{}.connectionBannerGrace);
        QObject::connect(me.ws.get(), &WsClient::states, &banner,
                         [&banner](WsState state) { banner.observe(state); });
        QTRY_COMPARE(toString(me.ws->state()), toString(WsState::connected));
        QTRY_VERIFY(awaitTask(me.store->getChat(chatId)).has_value());
        QSignalSpy scheduled(me.ws.get(), &WsClient::reconnectScheduled);

        server.reset();
        const QString text = QStringLiteral("written while the server was away");
        awaitTask(me.sync->sendText(chatId, text));
        QTRY_COMPARE_WITH_TIMEOUT(scheduled.size(), 4, 12000);
        // While the server was away nothing shortened the back-off.
        QCOMPARE(delays(scheduled), QStringLiteral("1000 2000 4000 8000"));
        QVERIFY(banner.shown());
        server = std::make_unique<server::StandInServer>();
        QVERIFY(server->start(options));
        QElapsedTimer sinceReturn;
        sinceReturn.start();
        if (byRequest) QVERIFY(!awaitTask(me.chats->getChats()).isEmpty());

        QTRY_VERIFY_WITH_TIMEOUT(me.ws->state() == WsState::connected && !banner.shown() &&
                                     sent(*me.store, chatId, text),
                                 5000);
        qInfo("connected, banner hidden and sent %lld ms after the server's return (waits: %s)",
              sinceReturn.elapsed(), qPrintable(delays(scheduled)));
        int copies = 0;
        for (const Message& m : me.serverMessages(chatId)) copies += m.text == text ? 1 : 0;
        QCOMPARE(copies, 1);
        awaitTask(me.sync->dispose());
    }
};

QTEST_MAIN(TestSyncServerRestart)
#include "test_sync_server_restart.moc"
