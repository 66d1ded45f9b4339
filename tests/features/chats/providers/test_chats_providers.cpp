// The chat data providers over a real store, a real authentication controller and the stand-in
// server: changes reach the models as the smallest row change, keyed values are shared and
// released, and a change of user leaves nothing of the previous session.
#include "await_task.h"
#include "core/api/api_client.h"
#include "core/storage/in_memory_token_storage.h"
#include "core/ws/ws_client.h"
#include "fake_preferences.h"
#include "features/auth/auth_controller.h"
#include "features/auth/data/auth_api.h"
#include "features/chats/data/chats_api.h"
#include "features/chats/data/local/in_memory_store.h"
#include "features/chats/providers/chat_list_model.h"
#include "features/chats/providers/chats_providers.h"
#include "features/chats/providers/drafts_state.h"
#include "features/chats/providers/message_list_model.h"
#include "features/chats/providers/message_search_provider.h"
#include "features/chats/providers/presence_state.h"
#include "features/chats/providers/typing_indicator.h"
#include "model_rows_fixture.h"
#include "stand_in_server.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

using namespace veltro;
using namespace std::chrono_literals;
using test::awaitTask;
using test::chatWithPreview;
using test::RowSpies;

namespace {

// The sequence number fixes both the text and the time, one second per step, so a higher seq is
// also a later message: seq 3 reads "message 3" and is written at 3,000,000 microseconds.
Message messageAt(const QString& chatId, qint64 seq) {
    Message m;
    m.chatId = chatId;
    m.seq = seq;
    m.senderId = QStringLiteral("someone");
    m.text = QStringLiteral("message %1").arg(seq);
    m.createdAt = DateTime::fromMicros(seq * 1'000'000);
    return m;
}

// One client: token storage, REST client, authentication controller, store and providers.
struct Client {
    // Members are initialised in the order of their declaration below, not in the order of this
    // list. The tokens exist before the REST client that takes them, and the store and preferences
    // exist before the body uses them.
    explicit Client(const QUrl& origin, std::shared_ptr<WsClient> ws = nullptr)
        : api(std::make_shared<ApiClient>(tokens, ApiClientSettings{origin})),
          authApi(std::make_shared<AuthApi>(api)) {
        // The store is initialised here, before the controller and the providers below are given
        // it.
        awaitTask(store->init());
        AuthControllerSettings authSettings;
        authSettings.startupRetryWait = 20ms;
        authSettings.logoutRequestTimeout = 300ms;
        // The clean-up callback captures `this`, so a Client must stay where it was built for as
        // long as its controller lives; moving it would leave the callback pointing at the old
        // object.
        controller = std::make_unique<AuthController>(
            authApi, tokens, [this]() -> QCoro::Task<void> { co_await store->clearAll(); },
            preferences, authSettings);
        ChatsProvidersSettings settings;
        // Reconnect waits stay between 5 and 40 ms, far below the five seconds that a QTRY macro
        // polls by default, so several attempts fit into one check.
        settings.ws.initialBackoff = 5ms;
        settings.ws.maxBackoff = 40ms;
        // A signed-out session's service lives until its last request on the socket ends, by its
        // time-out when the sign-out dropped the connection before the reply.
        settings.ws.requestTimeout = 1s;
        // typingIndicator() relies on this being well under the 1000 ms it waits for the name to
        // clear by itself.
        settings.typingTimeout = 40ms;
        // draftsAndMessageSearch() sleeps 40 ms to get past this pause; raise one and the other
        // must follow.
        settings.messageSearchPause = 30ms;
        // The store and the controller are passed as plain pointers, so the providers do not keep
        // them alive. The socket client is null unless the test passed one in.
        providers = std::make_unique<ChatsProviders>(
            ChatsProviders::Inputs{store.get(), api, controller.get(), nullptr, ws, nullptr},
            settings);
    }
    bool connected() { return providers->wsClient().state() == WsState::connected; }

    std::shared_ptr<InMemoryTokenStorage> tokens = std::make_shared<InMemoryTokenStorage>();
    std::shared_ptr<ApiClient> api;
    std::shared_ptr<AuthApi> authApi;
    std::shared_ptr<test::FakePreferences> preferences = std::make_shared<test::FakePreferences>();
    std::shared_ptr<InMemoryStore> store = std::make_shared<InMemoryStore>();
    std::unique_ptr<AuthController> controller;
    // Declared last and therefore destroyed first, while the store and the controller it points to
    // still exist.
    std::unique_ptr<ChatsProviders> providers;
};

// Nothing is expected to listen on this loopback port, so tests that use it see only what they
// write to the store or emit on the socket client themselves.
const QUrl unreachable(QStringLiteral("http://127.0.0.1:1"));

// The chats client of an account, signed in with the account's tokens.
ChatsApi chatsApiOf(const QUrl& origin, const server::TestAccount& account) {
    // A token storage of its own keeps these requests apart from any Client: a test can create
    // chats as Ann or Bob before, or without, signing a Client in.
    auto tokens = std::make_shared<InMemoryTokenStorage>();
    awaitTask(tokens->writeTokens(account.accessToken, account.refreshToken));
    return ChatsApi(std::make_shared<ApiClient>(tokens, ApiClientSettings{origin}));
}

}  // namespace

// One server and two accounts serve all the test methods, so a chat created by one method may
// still be there for a later one. Checks against the server therefore compare with a count taken
// before, or ask for more than zero rows, instead of expecting an exact total.
class TestChatsProviders : public QObject {
    Q_OBJECT
    server::StandInServer m_server;
    // Both accounts are used in two ways: their tokens drive direct API calls and Bob's own
    // socket, while their names and passwords go through the controller's login.
    server::TestAccount m_ann, m_bob;

    QUrl origin() const { return m_server.origin(); }

private slots:
    // Qt Test runs this once before the other slots, and runs none of them if the server fails to
    // start.
    void initTestCase() {
        QVERIFY(m_server.start());
        m_ann = m_server.createAccount("ann@example.org", "ann", "ann-pass-1", "Ann");
        m_bob = m_server.createAccount("bob@example.org", "bob", "bob-pass-1", "Bob");
    }

    // With empty inputs the providers can still be constructed; the missing store shows only when
    // something is read from it, as a std::logic_error.
    void readersFailWithoutAStore() {
        ChatsProviders providers(ChatsProviders::Inputs{});
        try {
            providers.chatsList();
            QFAIL("no failure");
        } catch (const std::logic_error& error) {
            // The exact wording is compared, so changing the message in the providers means
            // changing it here too.
            QCOMPARE(QString::fromUtf8(error.what()),
                     QStringLiteral("localStoreProvider must be overridden"));
        }
    }

    // Follows one list through a reorder, a change of flags and a deletion, counting the row
    // signals at each step to show that the model patches its rows and is never reset.
    void localChangesReachTheChatListAsTheSmallestRowChange() {
        Client client(unreachable);
        // The list is asked for before anything is stored, so the rows awaited below also show
        // that it follows later writes.
        ChatListModel* list = client.providers->chatsList();
        awaitTask(client.store->upsertChats(
            {chatWithPreview("a", 3), chatWithPreview("b", 2, 4), chatWithPreview("c", 1)}));
        QTRY_COMPARE(list->rowCount(), 3);
        // Only b has unread messages: 0 + 4 + 0.
        QCOMPARE(client.providers->totalUnread(), 4);

        // Attached after the first fill, so the three initial rows are not counted below.
        RowSpies spies(list);
        QSignalSpy totals(client.providers.get(), &ChatsProviders::totalUnreadChanged);
        QSignalSpy applied(list, &ChatListModel::chatsApplied);
        // A new message in the bottom chat: it moves to the top and its row reads differently.
        awaitTask(client.store->upsertChat(chatWithPreview("c", 9, 2)));
        // chatsApplied marks the end of one update. Once it has arrived, the row signals of that
        // update are complete and can be compared without further waiting.
        QTRY_COMPARE(applied.size(), 1);
        QCOMPARE(list->at(0).id, QStringLiteral("c"));
        // The newest message comes first. c goes from minute 1 to minute 9, past a at 3 and b at
        // 2, so a, b, c becomes c, a, b with a single move.
        QCOMPARE(spies.moved.size(), 1);
        QCOMPARE(spies.changed.size(), 1);
        // The change is reported at the row where c ends up, 0, not at row 2 where it was before.
        QCOMPARE(spies.changed.at(0).at(0).toModelIndex().row(), 0);
        QCOMPARE(spies.inserted.size() + spies.removed.size() + spies.reset.size(), 0);
        QCOMPARE(totals.size(), 1);
        // b's 4 and the 2 that c has just received.
        QCOMPARE(client.providers->totalUnread(), 6);

        // Archived chats do not count; muted ones do.
        Chat archived = chatWithPreview("b", 2, 4);
        archived.archived = true;
        Chat muted = chatWithPreview("a", 3, 5);
        muted.muted = true;
        awaitTask(client.store->upsertChats({archived, muted}));
        QTRY_COMPARE(totals.size(), 2);
        // a counts 5 although muted, c still counts 2, and b's 4 drop out: 6 becomes 7. Both
        // records are written in one call and give one total signal.
        QCOMPARE(client.providers->totalUnread(), 7);

        awaitTask(client.store->deleteChat("a"));
        QTRY_COMPARE(spies.removed.size(), 1);
        // c and the archived b remain: archiving takes a chat out of the unread total, not out of
        // this list.
        QCOMPARE(list->rowCount(), 2);
        QCOMPARE(spies.reset.size(), 0);
    }

    void localChangesReachTheMessageWindowAsTheSmallestRowChange() {
        Client client(unreachable);
        // The second argument limits the window to the newest three messages of the chat.
        auto window = client.providers->chatMessages("a", 3);
        awaitTask(client.store->upsertMessages(
            {messageAt("a", 1), messageAt("a", 2), messageAt("a", 3), messageAt("b", 1)}));
        // Four messages were written, but the one for chat b does not belong here; rows 0 to 2
        // hold seq 1 to 3.
        QTRY_COMPARE(window->rowCount(), 3);
        RowSpies spies(window.get());
        QSignalSpy applied(window.get(), &MessageListModel::messagesApplied);

        // The window is full: the oldest row goes, the new one comes at the end.
        awaitTask(client.store->upsertMessage(messageAt("a", 4)));
        QTRY_COMPARE(applied.size(), 1);
        QCOMPARE(spies.removed.size(), 1);
        // Argument 1 of the row signals is the first row affected, here the row of seq 1.
        QCOMPARE(spies.removed.at(0).at(1).toInt(), 0);
        QCOMPARE(spies.inserted.size(), 1);
        // Row 2, not 3, because the removal comes first: seq 2 and 3 have moved up to rows 0 and 1
        // by the time seq 4 is added.
        QCOMPARE(spies.inserted.at(0).at(1).toInt(), 2);
        QCOMPARE(spies.changed.size() + spies.moved.size() + spies.reset.size(), 0);

        // Another chat's message does not touch this window.
        applied.clear();
        awaitTask(client.store->upsertMessage(messageAt("b", 2)));
        // A signal that should not come cannot be awaited, so the event loop runs for 20 ms to
        // give a wrong one the time to arrive.
        QTest::qWait(20);
        QCOMPARE(applied.size(), 0);

        // A read count changes one row in place.
        awaitTask(client.store->applyReadCounts("a", {{3, 2}}));
        QTRY_COMPARE(applied.size(), 1);
        QCOMPARE(spies.changed.size(), 1);
        // The window now holds seq 2, 3 and 4, so the message with seq 3 sits at row 1.
        QCOMPARE(spies.changed.at(0).at(0).toModelIndex().row(), 1);
        // Still the one insertion from seq 4: only `applied` was cleared, the row spies keep
        // counting through the whole test.
        QCOMPARE(spies.inserted.size(), 1);
        QCOMPARE(spies.reset.size(), 0);
    }

    // Takes a message the whole way: Bob's socket, the server, Ann's session, and from there both
    // the open window and the chat list. Both models must patch their rows.
    void serverMessageReachesTheOpenChatAndTheList() {
        Client ann(origin());
        // Created before Ann signs in, so the dialog is already there when her session asks for
        // her chats.
        const Chat dialog = awaitTask(chatsApiOf(origin(), m_ann).createDialog(m_bob.id));
        Q_UNUSED(dialog);
        awaitTask(ann.controller->login("ann", "ann-pass-1"));
        ChatListModel* list = ann.providers->chatsList();
        QTRY_VERIFY(ann.connected() && list->rowOfKey(dialog.id) >= 0);
        auto window = ann.providers->chatMessages(dialog.id, 50);
        // The history must be in before the rows are counted; rows that arrived later would be
        // taken for new messages.
        QTRY_VERIFY(!window->loading());
        const int before = window->rowCount();
        RowSpies windowSpies(window.get());
        RowSpies listSpies(list);

        // Bob writes over his own socket.
        auto bobTokens = std::make_shared<InMemoryTokenStorage>();
        awaitTask(bobTokens->writeTokens(m_bob.accessToken, m_bob.refreshToken));
        const QString token = m_bob.accessToken;
        WsClient bob(ann.api->baseUrl(),
                     [token]() -> QCoro::Task<std::optional<QString>> { co_return token; });
        bob.start();
        // Compared as text, so that a failure names the two states.
        QTRY_COMPARE(toString(bob.state()), toString(WsState::connected));
        awaitTask(bob.sendMessage(dialog.id, WsClient::newId(), QStringLiteral("hi Ann")));

        QTRY_COMPARE(window->rowCount(), before + 1);
        QCOMPARE(window->at(window->rowCount() - 1).text, QStringLiteral("hi Ann"));
        QCOMPARE(windowSpies.inserted.size(), 1);
        QCOMPARE(windowSpies.reset.size() + windowSpies.removed.size(), 0);
        // Awaited separately, because a new row in the window does not prove that the list has
        // been updated as well.
        QTRY_COMPARE(list->at(list->rowOfKey(dialog.id)).unreadCount, 1);
        // At least one, since the preview and the unread count may reach the list in separate
        // updates.
        QVERIFY(listSpies.changed.size() >= 1);
        // Moves are left out of this sum on purpose: a new message may lift the chat to a higher
        // row.
        QCOMPARE(listSpies.reset.size() + listSpies.inserted.size() + listSpies.removed.size(), 0);
        bob.dispose();
    }

    // A message window is identified by the chat and the limit together. Equal keys share one
    // object while somebody holds it, and the last holder to let go ends it.
    void keyedValuesAreSharedAndReleasedAfterTheLastHolder() {
        Client client(unreachable);
        auto first = client.providers->chatMessages("a", 50);
        auto second = client.providers->chatMessages("a", 50);
        QCOMPARE(first.get(), second.get());
        QVERIFY(client.providers->chatMessages("a", 20).get() != first.get());
        QVERIFY(client.providers->chatMessages("b", 50).get() != first.get());

        // Two watchers, because two things end at different times: the weak pointer follows the
        // ownership, the QPointer follows the QObject itself.
        QPointer<MessageListModel> model = first.get();
        std::weak_ptr<MessageListModel> watcher = first;
        first.reset();
        QVERIFY(!watcher.expired());
        second.reset();
        QVERIFY(watcher.expired());
        // Delivers pending deferred deletions now. Nothing else runs the event loop here, so an
        // object released through deleteLater() would otherwise still exist at the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(model.isNull());
        // The next holder gets a fresh window that reads the store again.
        awaitTask(client.store->upsertMessage(messageAt("a", 1)));
        auto again = client.providers->chatMessages("a", 50);
        QTRY_COMPARE(again->rowCount(), 1);

        auto typing = client.providers->typing("a");
        QCOMPARE(client.providers->typing("a").get(), typing.get());
        // In-chat searches are kept for the process.
        QCOMPARE(client.providers->messageSearch("a"), client.providers->messageSearch("a"));
    }

    // A look-up of local media files outlives its holders, so a picture scrolled back to is
    // placed at once; a write under its key reads it again, holders or not.
    void localMediaLookUpsAreKeptAndFollowWrites() {
        Client client(unreachable);
        // Takes a holder and drops it again on return. No answer yet, no record and a record
        // without a path all come back as an empty string, so an empty result alone does not tell
        // which one it was.
        const auto pathOf = [&](const MediaPathsKey& key) {
            const auto value = client.providers->localMediaPaths(key);
            return value->value() && *value->value() ? (*value->value())->localPath.value_or("")
                                                     : QString();
        };
        // An attachment with an id is looked up under that id; without one, only the client id is
        // left to find the file by.
        const MediaPathsKey sent{QStringLiteral("att-1"), QStringLiteral("client-1")};
        const MediaPathsKey pending{std::nullopt, QStringLiteral("client-2")};
        awaitTask(client.store->putMediaLocal("att-1", MediaLocalPaths{"/media/one.jpg", {}}));
        QTRY_COMPARE(pathOf(sent), QStringLiteral("/media/one.jpg"));
        // No file is stored for this key yet, so its path is empty both before and after the
        // look-up; only hasValue() shows that the answer is in.
        QTRY_VERIFY(client.providers->localMediaPaths(pending)->hasValue());
        // Flushes deferred deletions, so that a look-up dropped along with its holder would really
        // be gone before the next two checks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Nobody holds them now: asked again, they answer at once.
        QCOMPARE(pathOf(sent), QStringLiteral("/media/one.jpg"));
        QCOMPARE(pathOf(pending), QString());

        awaitTask(client.store->putMediaLocal("att-1", MediaLocalPaths{"/media/two.jpg", {}}));
        QTRY_COMPARE(pathOf(sent), QStringLiteral("/media/two.jpg"));
        awaitTask(client.store->putMediaLocal(MediaLocalPaths::pendingKey("client-2"),
                                              MediaLocalPaths{"/media/pending.jpg", {}}));
        // The file was written under the key made from "client-2", and the look-up without an
        // attachment id follows that key.
        QTRY_COMPARE(pathOf(pending), QStringLiteral("/media/pending.jpg"));
        // An unrelated key leaves them alone; an emptied store forgets them.
        awaitTask(client.store->putMediaLocal("att-2", MediaLocalPaths{"/media/other.jpg", {}}));
        QCOMPARE(pathOf(sent), QStringLiteral("/media/two.jpg"));
        awaitTask(client.store->clearAll());
        QTRY_COMPARE(pathOf(sent), QString());
    }

    // Walks one client through Ann, nobody and Bob. The synchronisation service belongs to a user
    // id: it survives a new record of the same user, is disposed at sign-out and is built anew for
    // the next user.
    void signingInAsAnotherUserRebuildsTheSession() {
        Client client(origin());
        // Bob is a member too, so his list will also have at least one row to wait for after the
        // switch.
        const Chat annsGroup = awaitTask(
            chatsApiOf(origin(), m_ann).createGroup({m_bob.id}, QStringLiteral("Ann and Bob")));
        Q_UNUSED(annsGroup);
        awaitTask(client.controller->login("ann", "ann-pass-1"));
        // This pointer is used again after Bob has signed in: the model object stays the same
        // across users and only its contents change.
        ChatListModel* list = client.providers->chatsList();
        std::shared_ptr<SyncService> annsService = client.providers->syncService();
        QTRY_VERIFY(client.connected() && list->rowCount() > 0);
        const int builds = client.providers->syncServiceBuilds();

        // A newer record of the same user keeps the session.
        User renamed = *client.controller->state().user();
        // The name changes but the id stays, so the session must go on: no new build, the same
        // service object and no signal.
        renamed.name = QStringLiteral("Ann Renamed");
        QSignalSpy rebuilt(client.providers.get(), &ChatsProviders::syncServiceChanged);
        client.controller->updateUser(renamed);
        QCOMPARE(client.providers->syncServiceBuilds(), builds);
        QCOMPARE(client.providers->syncService().get(), annsService.get());
        QCOMPARE(rebuilt.size(), 0);

        awaitTask(client.controller->logout());
        QCOMPARE(client.providers->currentUserId(), QString());
        // The service is disposed although this test still holds a pointer to it; sign-out does
        // not wait for the last holder.
        QVERIFY(annsService->isDisposed());
        QCOMPARE(rebuilt.size(), 1);
        // Nobody is signed in: nothing to synchronise.
        std::shared_ptr<SyncService> nobodysService = client.providers->syncService();
        QVERIFY(!nobodysService);

        awaitTask(client.controller->login("bob", "bob-pass-1"));
        QCOMPARE(client.providers->currentUserId(), m_bob.id);
        // One signal for the sign-out and one for the new sign-in.
        QCOMPARE(rebuilt.size(), 2);
        std::weak_ptr<SyncService> annsGone = annsService;
        annsService.reset();
        // Polled, because a request still under way may hold the old service until its one-second
        // time-out.
        QTRY_VERIFY(annsGone.expired());
        // Bob's list holds only what the server gives Bob; titles are shown for Bob.
        QTRY_VERIFY(client.connected() && list->rowCount() > 0);
        QCOMPARE(list->currentUserId(), m_bob.id);
        // The presence shown must have exactly the users known to Bob's own service, so an entry
        // left over from Ann's session would fail here.
        QCOMPARE(client.providers->presence()->all().keys(),
                 client.providers->syncService()->presence().keys());
    }

    // Each session's list shows as loading until that session's first list is in: signing out
    // and signing in as someone else both read the store anew.
    void aChangeOfUserShowsTheListLoadingUntilItIsReadAnew() {
        QList<bool> loadingSeen;  // before the client: it outlives the list's connection
        Client client(origin());
        awaitTask(
            chatsApiOf(origin(), m_bob).createGroup({m_ann.id}, QStringLiteral("Bob's room")));
        awaitTask(client.controller->login("ann", "ann-pass-1"));
        ChatListModel* list = client.providers->chatsList();
        QTRY_VERIFY(client.connected() && !list->loading() && list->rowCount() > 0);

        // Records the flag at every status change, so a short spell of loading is caught that
        // polling could miss.
        connect(list, &ChatListModel::statusChanged, list, [&] { loadingSeen << list->loading(); });
        awaitTask(client.controller->logout());
        // Both halves are needed: before the sign-out has taken effect the list is not loading
        // either, and only a recorded change proves that a new read has begun.
        QTRY_VERIFY(!loadingSeen.isEmpty() && !list->loading());
        QCOMPARE(loadingSeen.first(), true);
        QTRY_COMPARE(list->rowCount(), 0);

        // Emptied so that the next check sees only what Bob's sign-in causes.
        loadingSeen.clear();
        awaitTask(client.controller->login("bob", "bob-pass-1"));
        QTRY_VERIFY(!loadingSeen.isEmpty() && !list->loading());
        QCOMPARE(loadingSeen.first(), true);
        QTRY_VERIFY(client.connected() && list->rowCount() > 0);
        QVERIFY(!list->loading());
    }

    void typingIndicator_data() {
        QTest::addColumn<QString>("chatId");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<bool>("shown");
        QTest::newRow("another user in this chat") << "a"
                                                   << "u2" << true;
        // The user id is empty because currentUserId() is empty while nobody is signed in, so this
        // frame counts as the user's own typing.
        QTest::newRow("the current user") << "a"
                                          << "" << false;
        QTest::newRow("another chat") << "b"
                                      << "u2" << false;
    }
    void typingIndicator() {
        QFETCH(QString, chatId);
        QFETCH(QString, userId);
        QFETCH(bool, shown);
        // This socket client is never started by the test. Frames are fed in by emitting its
        // signal, which lets the indicator be tested without a server.
        auto ws = std::make_shared<WsClient>(
            unreachable, []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; });
        Client client(unreachable, ws);
        auto typing = client.providers->typing("a");
        QSignalSpy changes(typing.get(), &TypingIndicator::changed);
        const auto frame = [](const QString& type, const QJsonObject& payload) {
            return QJsonObject{{"type", type}, {"payload", payload}};
        };
        // "" stands for the signed-in user, who is nobody here.
        emit ws->events(
            frame("typing", {{"chatId", chatId}, {"userId", userId}, {"username", "Second"}}));
        // Checked straight after the emit, without an event loop in between: the frame must be
        // handled synchronously.
        QCOMPARE(typing->typingUser().has_value(), shown);
        if (!shown) {
            QCOMPARE(changes.size(), 0);
            return;
        }
        QCOMPARE(*typing->typingUser(), QStringLiteral("Second"));
        // That user's message clears it at once.
        emit ws->events(
            frame("message", {{"message", QJsonObject{{"chatId", "a"}, {"senderId", "u2"}}}}));
        QVERIFY(!typing->typingUser());
        // Without a message it clears after the timeout.
        emit ws->events(frame("typing", {{"chatId", "a"}, {"userId", "u2"}, {"username", "S"}}));
        QVERIFY(typing->typingUser());
        // The 40 ms timer can fire only while this wait runs the event loop, so the name was
        // certain to be still set at the check above.
        QVERIFY(changes.wait(1000));
        QVERIFY(!typing->typingUser());
    }

    void draftsAndMessageSearch() {
        Client client(origin());
        awaitTask(client.controller->login("ann", "ann-pass-1"));
        DraftsState* drafts = client.providers->drafts();
        QSignalSpy draftChanges(drafts, &DraftsState::draftChanged);
        awaitTask(client.store->setDraft("chat-x", "half a thought"));
        QTRY_VERIFY(!draftChanges.isEmpty());
        QCOMPARE(draftChanges.last().at(0).toString(), QStringLiteral("chat-x"));
        QCOMPARE(drafts->draft("chat-x").value_or(QString()), QStringLiteral("half a thought"));
        QVERIFY(!drafts->draft("chat-y"));

        const Chat dialog = awaitTask(chatsApiOf(origin(), m_ann).createDialog(m_bob.id));
        auto sync = client.providers->syncService();
        // The text below is sent over the socket, so the connection has to be up first.
        QTRY_VERIFY(client.connected());
        awaitTask(sync->sendText(dialog.id, QStringLiteral("find the needle here")));
        MessageSearchNotifier* search = client.providers->messageSearch(dialog.id);
        search->setQuery(QStringLiteral("nee"));
        search->setQuery(QStringLiteral("  needle "));
        // Loading shows from the moment the query is set, before the 30 ms pause has passed. The
        // second query replaced the first within that pause.
        QVERIFY(search->state().loading);
        QTRY_VERIFY(!search->state().loading);
        QCOMPARE(search->state().results.size(), 1);
        QCOMPARE(search->state().activeIndex, 0);
        // With a single result, stepping on from index 0 leads back to index 0 and still reports
        // success.
        QVERIFY(search->next());
        QCOMPARE(search->state().activeIndex, 0);
        // Blanks clear at once and drop the search still on its way.
        search->setQuery(QStringLiteral("needle"));
        // Longer than the 30 ms pause, so the search has already been sent off when the blank
        // query arrives.
        QTest::qWait(40);
        search->setQuery(QStringLiteral("   "));
        QVERIFY(search->state().results.isEmpty());
        QVERIFY(!search->state().loading);
        // Gives a late reply time to come in; if it were accepted, it would fill the results
        // again.
        QTest::qWait(100);
        QVERIFY(search->state().results.isEmpty());
        QCOMPARE(search->state().activeIndex, -1);
    }
};

QTEST_GUILESS_MAIN(TestChatsProviders)
#include "test_chats_providers.moc"
