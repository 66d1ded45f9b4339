// The services that belong to one signed-in user, over a real store, a real authentication
// controller and the stand-in server: live locations go with their user and are heard ending,
// a screen's refresh reaches every holder of the chat, and nothing of a signed-out session
// writes or publishes after it was disposed.
#include "await_task.h"
#include "core/api/api_client.h"
#include "core/api/one_shot.h"
#include "core/storage/in_memory_token_storage.h"
#include "fake_geolocation.h"
#include "fake_preferences.h"
#include "features/auth/auth_controller.h"
#include "features/auth/data/auth_api.h"
#include "features/auth/local_data_owner.h"
#include "features/chats/data/chats_api.h"
#include "features/chats/data/live_location_service.h"
#include "features/chats/data/local/in_memory_store.h"
#include "features/chats/providers/chat_list_model.h"
#include "features/chats/providers/chats_providers.h"
#include "features/chats/providers/message_list_model.h"
#include "held_uploads.h"
#include "stand_in_server.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace veltro;
using namespace std::chrono_literals;
using test::awaitTask;

namespace {

// A store whose look-ups of local media paths can be held, to end a session in the middle of
// the work that follows an upload.
class HoldingStore : public InMemoryStore {
public:
    bool holdMediaLookups = false;
    int heldLookups = 0;
    std::shared_ptr<OneShot> released = std::make_shared<OneShot>();

    QCoro::Task<std::optional<MediaLocalPaths>> getMediaLocal(QString key) override {
        if (holdMediaLookups) {
            ++heldLookups;
            const std::shared_ptr<OneShot> gate = released;
            co_await gate->wait();
        }
        std::optional<MediaLocalPaths> found = co_await InMemoryStore::getMediaLocal(key);
        co_return found;
    }
};

// The unacknowledged reads of one user, counting every save.
class CountingReads : public UnackedReadsStore {
public:
    int saves = 0;
    QCoro::Task<UnackedReads> load() override { co_return UnackedReads{}; }
    QCoro::Task<> save(UnackedReads) override {
        ++saves;
        co_return;
    }
};

struct Client {
    explicit Client(const QUrl& origin)
        : api(std::make_shared<ApiClient>(tokens, ApiClientSettings{origin})),
          authApi(std::make_shared<AuthApi>(api)) {
        awaitTask(store->init());
        AuthControllerSettings authSettings;
        authSettings.startupRetryWait = 20ms;
        authSettings.logoutRequestTimeout = 300ms;
        controller = std::make_unique<AuthController>(
            authApi, tokens, [this]() -> QCoro::Task<void> { co_await store->clearAll(); },
            preferences, authSettings);
        ChatsProvidersSettings settings;
        settings.ws.initialBackoff = 5ms;
        settings.ws.maxBackoff = 40ms;
        ChatsProviders::Inputs inputs;
        inputs.localStore = store.get();
        inputs.apiClient = api;
        inputs.authController = controller.get();
        inputs.uploadService = uploads;
        inputs.unackedReadsFor = [this](const QString&) { return reads; };
        inputs.geolocation = &geolocation;
        providers = std::make_unique<ChatsProviders>(inputs, settings);
    }
    bool connected() { return providers->wsClient().state() == WsState::connected; }
    // Signs in and waits until the session is connected and holds `chatId`.
    bool signIn(const QString& login, const QString& password, const QString& chatId) {
        awaitTask(controller->login(login, password));
        ChatListModel* list = providers->chatsList();
        return QTest::qWaitFor([&] { return connected() && list->rowOfKey(chatId) >= 0; }, 5000);
    }

    std::shared_ptr<InMemoryTokenStorage> tokens = std::make_shared<InMemoryTokenStorage>();
    std::shared_ptr<ApiClient> api;
    std::shared_ptr<AuthApi> authApi;
    std::shared_ptr<test::FakePreferences> preferences = std::make_shared<test::FakePreferences>();
    std::shared_ptr<HoldingStore> store = std::make_shared<HoldingStore>();
    std::shared_ptr<test::HeldUploads> uploads = std::make_shared<test::HeldUploads>();
    std::shared_ptr<CountingReads> reads = std::make_shared<CountingReads>();
    test::FakeGeolocation geolocation;
    std::unique_ptr<AuthController> controller;
    std::unique_ptr<ChatsProviders> providers;
};

const QUrl unreachable(QStringLiteral("http://127.0.0.1:1"));

PickedMedia photoWithoutThumbnail() {
    PickedMedia media;
    media.kind = QStringLiteral("photo");
    media.localPath = QStringLiteral("/nonexistent/img_1.jpg");
    media.mime = QStringLiteral("image/jpeg");
    media.size = 10;
    return media;
}

enum class SessionEnd { uploadAnswered, pathsLookedUp };

}  // namespace

Q_DECLARE_METATYPE(SessionEnd)

class TestSessionServices : public QObject {
    Q_OBJECT
    server::StandInServer m_server;
    server::TestAccount m_ann, m_bob;
    QString m_dialogId;

    // The chats client of an account, signed in with its own tokens.
    std::unique_ptr<ChatsApi> chatsApiOf(const server::TestAccount& account) {
        auto tokens = std::make_shared<InMemoryTokenStorage>();
        awaitTask(tokens->writeTokens(account.accessToken, account.refreshToken));
        return std::make_unique<ChatsApi>(
            std::make_shared<ApiClient>(tokens, ApiClientSettings{m_server.origin()}));
    }

private slots:
    void initTestCase() {
        QVERIFY(m_server.start());
        m_ann = m_server.createAccount("ann@example.org", "ann", "ann-pass-1", "Ann");
        m_bob = m_server.createAccount("bob@example.org", "bob", "bob-pass-1", "Bob");
        m_server.createAccount("nobody@example.org", "nobody", "nobody-pass-1", "Nobody");
        m_dialogId = awaitTask(chatsApiOf(m_ann)->createDialog(m_bob.id)).id;
    }

    // After a sign-in the list stays loading until the first sync brought the chats (or ended):
    // an empty store on the way is never shown as an account without chats.
    void aSignInShowsItsChatsFirst_data() {
        QTest::addColumn<bool>("hasChats");
        QTest::newRow("an account with a chat") << true;
        QTest::newRow("an account without chats") << false;
    }
    void aSignInShowsItsChatsFirst() {
        QFETCH(bool, hasChats);
        const QString login = hasChats ? QStringLiteral("ann") : QStringLiteral("nobody");
        Client client(m_server.origin());
        ChatListModel* list = client.providers->chatsList();
        QList<int> shownCounts;  // the count each time the list stopped loading once signed in
        connect(list, &ChatListModel::statusChanged, this, [&] {
            if (!list->loading() && !client.providers->currentUserId().isEmpty())
                shownCounts << list->count();
        });
        awaitTask(client.controller->login(login, login + QStringLiteral("-pass-1")));
        QTRY_VERIFY_WITH_TIMEOUT(!shownCounts.isEmpty(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!client.providers->syncService()->isDeltaSyncRunning() &&
                                     client.providers->syncService()->hasSyncedOnce(),
                                 5000);
        QCOMPARE(shownCounts.first() > 0, hasChats);
        QCOMPARE(shownCounts.size(), 1);
        QCOMPARE(list->count() > 0, hasChats);
    }

    // The stored chats reach the list before the start-up decision. When the account decided on
    // is the one the store was written for, its rows stay on screen while the store is read anew
    // and the first sync runs: never the skeleton, never no rows. Any other account's rows are
    // gone from the list before it shows anything to the account signed in.
    void storedChatsAcrossTheStartUpDecision_data() {
        QTest::addColumn<bool>("sameOwner");
        QTest::newRow("the store's owner is decided on") << true;
        QTest::newRow("another account is decided on") << false;
    }
    void storedChatsAcrossTheStartUpDecision() {
        QFETCH(bool, sameOwner);
        Client client(m_server.origin());
        const server::TestAccount& owner = sameOwner ? m_ann : m_bob;
        client.preferences->setString(QString::fromLatin1(LocalDataOwner::key), owner.id);
        QList<Chat> stored;
        for (int i = 1; i <= 4; ++i) {
            Chat chat;
            chat.id = QStringLiteral("stored-%1").arg(i);
            chat.type = QStringLiteral("group");
            chat.title = QStringLiteral("Stored group %1").arg(i);
            stored << chat;
        }
        if (sameOwner) stored += awaitTask(chatsApiOf(m_ann)->getChats());
        for (const Chat& chat : stored) awaitTask(client.store->upsertChat(chat));
        awaitTask(client.tokens->writeTokens(m_ann.accessToken, m_ann.refreshToken));
        ChatListModel* list = client.providers->chatsList();
        QTRY_VERIFY(!list->loading() && list->count() == stored.size());

        QObject observer;  // goes before the list's owner, and with it what it watches
        bool loadedAgain = false;
        int fewest = list->count();
        QStringList othersShown;
        const auto look = [&] {
            if (client.providers->currentUserId().isEmpty()) return;
            loadedAgain = loadedAgain || list->loading();
            fewest = std::min(fewest, list->count());
            for (const Chat& chat : list->items()) {
                if (chat.id.startsWith(QStringLiteral("stored-")) && !sameOwner)
                    othersShown << chat.id;
            }
        };
        connect(list, &ChatListModel::statusChanged, &observer, look);
        connect(list, &ChatListModel::countChanged, &observer, look);
        connect(list, &ChatListModel::chatsApplied, &observer, look);
        connect(client.providers.get(), &ChatsProviders::currentUserIdChanged, &observer, look);
        awaitTask(client.controller->bootstrap());
        QCOMPARE(client.providers->currentUserId(), m_ann.id);
        QTRY_VERIFY_WITH_TIMEOUT(client.providers->syncService()->hasSyncedOnce() &&
                                     !client.providers->syncService()->isDeltaSyncRunning(),
                                 5000);
        QTRY_VERIFY(!list->loading() && list->rowOfKey(m_dialogId) >= 0);
        if (sameOwner) {
            QVERIFY(!loadedAgain);
            QCOMPARE_GT(fewest, 0);
        } else {
            QVERIFY2(othersShown.isEmpty(), qPrintable(othersShown.join(u' ')));
        }
    }

    void liveLocationEndsAndIsHeard_data() {
        QTest::addColumn<bool>("signOut");
        QTest::newRow("stopped by the user") << false;
        QTest::newRow("its user signs out") << true;
    }
    void liveLocationEndsAndIsHeard() {
        QFETCH(bool, signOut);
        Client client(m_server.origin());
        QVERIFY(!client.providers->liveLocationService());  // nobody signed in
        QVERIFY(client.signIn("ann", "ann-pass-1", m_dialogId));
        std::shared_ptr<LiveLocationService> live = client.providers->liveLocationService();
        QVERIFY(live);
        QCOMPARE(client.providers->liveLocationService().get(), live.get());
        QVERIFY(awaitTask(live->start(m_dialogId, 60s)));
        QVERIFY(live->isSharing(m_dialogId));
        QSignalSpy ended(live.get(), &LiveLocationService::shareEnded);

        if (signOut) {
            awaitTask(client.controller->logout());
            QVERIFY(live->isDisposed());
            QVERIFY(!client.providers->liveLocationService());
        } else {
            awaitTask(live->stop(m_dialogId));
        }
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended.at(0).at(0).toString(), m_dialogId);
        QVERIFY(!live->isSharing(m_dialogId));
        if (!signOut) return;

        // The next user gets a service of their own.
        QVERIFY(client.signIn("bob", "bob-pass-1", m_dialogId));
        std::shared_ptr<LiveLocationService> bobs = client.providers->liveLocationService();
        QVERIFY(bobs && bobs.get() != live.get());
        QVERIFY(!bobs->isDisposed());
        QCOMPARE(bobs->shareCount(), 0);
    }

    void aRefreshReachesEveryHolderOfTheChat() {
        Client client(unreachable);
        Chat chat;
        chat.id = QStringLiteral("a");
        chat.type = QStringLiteral("group");
        chat.title = QStringLiteral("Before");
        awaitTask(client.store->upsertChat(chat));
        auto shown = client.providers->chat("a");
        auto window = client.providers->chatMessages("a", 10);
        auto widerWindow = client.providers->chatMessages("a", 20);
        auto otherChat = client.providers->chatMessages("b", 10);
        QTRY_VERIFY(shown->hasValue() && !window->loading() && !widerWindow->loading() &&
                    !otherChat->loading());
        QSignalSpy otherApplied(otherChat.get(), &MessageListModel::messagesApplied);

        // Changes the store does not announce (as a screen that filters what it shows, or a
        // write made behind the watches) are read only when a screen asks.
        Message message;
        message.chatId = QStringLiteral("a");
        message.seq = 1;
        message.text = QStringLiteral("hello");
        client.store->blockSignals(true);
        awaitTask(client.store->upsertChat(chat.copyWith({.title = QStringLiteral("After")})));
        awaitTask(client.store->upsertMessage(message));
        client.store->blockSignals(false);
        QTest::qWait(30);
        QCOMPARE((*shown->value())->title, QStringLiteral("Before"));
        QCOMPARE(window->rowCount(), 0);

        client.providers->refreshChat("a");
        QTRY_COMPARE((*shown->value())->title, QStringLiteral("After"));
        QCOMPARE(client.providers->chat("a").get(), shown.get());
        client.providers->refreshChatMessages("a");
        QTRY_COMPARE(window->rowCount(), 1);
        QTRY_COMPARE(widerWindow->rowCount(), 1);
        QCOMPARE(window->at(0).text, QStringLiteral("hello"));
        QTest::qWait(30);
        QCOMPARE(otherApplied.size(), 0);
        // A chat nobody holds is simply not read.
        client.providers->refreshChat("nobody-holds-this");
    }

    void nothingIsWrittenAfterSignOut_data() {
        QTest::addColumn<SessionEnd>("end");
        QTest::newRow("while a file uploads") << SessionEnd::uploadAnswered;
        QTest::newRow("while an upload's local paths are looked up") << SessionEnd::pathsLookedUp;
    }
    void nothingIsWrittenAfterSignOut() {
        QFETCH(SessionEnd, end);
        Client client(m_server.origin());
        QVERIFY(client.signIn("ann", "ann-pass-1", m_dialogId));
        std::shared_ptr<SyncService> session = client.providers->syncService();
        client.uploads->hold = end == SessionEnd::uploadAnswered;
        client.store->holdMediaLookups = end == SessionEnd::pathsLookedUp;
        awaitTask(session->sendMedia(m_dialogId, photoWithoutThumbnail()));
        if (end == SessionEnd::uploadAnswered) QTRY_COMPARE(client.uploads->calls, 1);
        if (end == SessionEnd::pathsLookedUp) QTRY_COMPARE(client.store->heldLookups, 1);

        awaitTask(client.controller->logout());
        QVERIFY(session->isDisposed());
        QSignalSpy progress(session.get(), &SyncService::uploadProgress);
        const int savedReads = client.reads->saves;

        // What the old session still has under way now finishes.
        if (client.uploads->progress) client.uploads->progress(0.5);
        client.uploads->released->finish();
        client.store->released->finish();
        QTest::qWait(50);

        QCOMPARE(progress.size(), 0);
        QCOMPARE(client.reads->saves, savedReads);
        QVERIFY(!awaitTask(client.store->getMediaLocal(QStringLiteral("att-1"))));
        QVERIFY(awaitTask(client.store->pendingOutbox()).isEmpty());
        QVERIFY(awaitTask(client.store->getChats()).isEmpty());
        QVERIFY(awaitTask(client.store->getMessages(m_dialogId)).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSessionServices)
#include "test_session_services.moc"
