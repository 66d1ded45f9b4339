// The synchronisation service against the stand-in server: another user's message arrives as
// an event with its notice, and locations and polls are confirmed by the real server.
#include "await_task.h"
#include "core/api/api_client.h"
#include "core/storage/in_memory_token_storage.h"
#include "core/ws/ws_client.h"
#include "features/chats/data/chats_api.h"
#include "features/chats/data/local/in_memory_store.h"
#include "features/chats/data/sync_service.h"
#include "stand_in_server.h"
#include "wait_connected.h"

#include <QSignalSpy>
#include <QTest>

using namespace veltro;
using veltro::test::awaitTask;

namespace {

// Runs two complete clients, each with its own account, store, socket and synchronisation service,
// against one server and checks what an action on one side leaves in the stores. Messages, a
// location, a poll and a read mark go out through a client's SyncService, and the assertions read
// the stores back. Where a change has to travel first, the check polls with a QTRY macro. Accounts
// and the shared dialog are made before either client starts, and both sockets must be connected
// before the first send.
class NoUnackedReads : public UnackedReadsStore {
public:
    QCoro::Task<UnackedReads> load() override { co_return UnackedReads{}; }
    QCoro::Task<> save(UnackedReads) override { co_return; }
};

// Members are destroyed in reverse order, so this handle on the service goes before the store, the
// socket and the chats API that were passed to it. Keep sync declared last.
struct Client {
    server::TestAccount account;
    std::shared_ptr<InMemoryTokenStorage> tokens = std::make_shared<InMemoryTokenStorage>();
    std::shared_ptr<ApiClient> api;
    std::unique_ptr<ChatsApi> chats;
    std::unique_ptr<WsClient> ws;
    InMemoryStore store;
    std::shared_ptr<SyncService> sync;

    // The account comes first because its tokens feed both paths: the token storage behind the
    // REST client and the callback that gives the socket its token.
    Client(server::StandInServer& server, const QString& name) {
        account = server.createAccount(name + QStringLiteral("@example.org"), name,
                                       QStringLiteral("secret-pass-1"), name.toUpper());
        awaitTask(tokens->writeTokens(account.accessToken, account.refreshToken));
        api = std::make_shared<ApiClient>(tokens, ApiClientSettings{server.origin()});
        chats = std::make_unique<ChatsApi>(api);
        QUrl base = server.origin();
        base.setPath(QStringLiteral("/api/v1"));
        WsSettings settings;
        settings.initialBackoff = std::chrono::milliseconds(5);
        settings.maxBackoff = std::chrono::milliseconds(40);
        // The callback captures its own copy of the token, so it does not reach back into account
        // when it is called later.
        const QString token = account.accessToken;
        ws = std::make_unique<WsClient>(
            base, [token]() -> QCoro::Task<std::optional<QString>> { co_return token; }, settings);
        awaitTask(store.init());
        sync = std::make_shared<SyncService>(*chats, account.id, store,
                                             std::make_shared<NoUnackedReads>(), nullptr, *ws);
    }
    ~Client() {
        // The service was given the socket, so its disposal is awaited before the socket is
        // disposed.
        awaitTask(sync->dispose());
        ws->dispose();
    }
    // Nothing else here starts the socket, so the service has to be started before the wait. A
    // false result means that no connection came up in time.
    bool start() {
        sync->start();
        return test::waitConnected(*ws);
    }
};

}  // namespace

class TestSyncStandIn : public QObject {
    Q_OBJECT
private slots:
    void messageEventLocationAndPoll() {
        server::StandInServer server;
        QVERIFY(server.start());
        Client ann(server, QStringLiteral("ann"));
        Client bob(server, QStringLiteral("bob"));
        const Chat dialog = awaitTask(ann.chats->createDialog(bob.account.id));
        QVERIFY(ann.start());
        QVERIFY(bob.start());
        QTRY_VERIFY(awaitTask(ann.store.getChat(dialog.id)).has_value());

        // The spy is attached before bob sends, since a signal emitted earlier would not be
        // counted.
        QSignalSpy notices(ann.sync.get(), &SyncService::newForeignMessage);
        awaitTask(bob.sync->sendText(dialog.id, QStringLiteral("hello ann")));
        const auto helloArrived = [&] {
            const auto chat = awaitTask(ann.store.getChat(dialog.id));
            return chat && chat->lastMessage &&
                   chat->lastMessage->text == QLatin1String("hello ann");
        };
        QTRY_VERIFY(helloArrived());
        // Compared without polling: the notice must already be out once the message can be read
        // from the store, and one message gives one notice.
        QCOMPARE(notices.size(), 1);
        QCOMPARE(awaitTask(ann.store.getChat(dialog.id))->unreadCount, qint64(1));

        awaitTask(ann.sync->sendLocation(dialog.id, 55.75, 37.61));
        // A positive seq is the sign of confirmation here. The sender is compared too, so a
        // message of the same kind from bob would not match.
        const auto confirmed = [&](Client& c, MessageKind kind) {
            for (const Message& m : awaitTask(c.store.getMessages(dialog.id))) {
                if (m.kind == kind && m.seq > 0 && m.senderId == ann.account.id) return true;
            }
            return false;
        };
        QVERIFY(confirmed(ann, MessageKind::location));
        QTRY_VERIFY(confirmed(bob, MessageKind::location));

        awaitTask(ann.sync->sendPoll(dialog.id, QStringLiteral("Q?"), {"A", "B"}, false, false));
        QTRY_VERIFY(confirmed(ann, MessageKind::poll));

        // Ann reads bob's newest message: bob's dialog shows it as read up to there.
        awaitTask(bob.sync->sendText(dialog.id, QStringLiteral("one more")));
        // The two unread messages are bob's "hello ann" and "one more"; ann's own location and
        // poll, sent between them, do not count.
        QTRY_COMPARE(awaitTask(ann.store.getChat(dialog.id))->unreadCount, qint64(2));
        const qint64 last = awaitTask(ann.store.getChat(dialog.id))->lastSeq;
        awaitTask(ann.sync->markRead(dialog.id, last));
        QCOMPARE(awaitTask(ann.store.getChat(dialog.id))->unreadCount, qint64(0));
        QTRY_COMPARE(awaitTask(bob.store.getChat(dialog.id))->peerLastReadSeq, last);
    }
};

QTEST_GUILESS_MAIN(TestSyncStandIn)
#include "test_sync_stand_in.moc"
