// Opening a chat the server hands out, over the dialog with a user on the stand-in server: the
// chat is stored before the route runs (unless it is never stored), a screen gone meanwhile is
// routed nothing (and has it stored only where it is stored even then), and a failed request or
// write routes nothing.
#include "chat_screens_fixture.h"
#include "features/chats/data/chats_api.h"
#include "features/chats/ui/shell/server_chat_opening.h"

#include <QTest>

#include <stdexcept>

using namespace veltro;
using namespace veltro::test;

namespace {

// A store that tells each chat it writes into `events`, and refuses to write the chat `refused`.
class RecordingStore : public InMemoryStore {
    Q_OBJECT
public:
    QStringList events;
    QString refused;
    QCoro::Task<> upsertChat(Chat chat) override {
        const QString id = chat.id;
        if (id == refused) throw std::runtime_error("disk full");
        QCoro::Task<> write = InMemoryStore::upsertChat(std::move(chat));
        co_await std::move(write);
        events << QStringLiteral("stored ") + id;
    }
};

}  // namespace

Q_DECLARE_METATYPE(ChatStoring)

class TestServerChatOpening : public QObject {
    Q_OBJECT
    std::unique_ptr<ChatScreensFixture> fx;
    RecordingStore* store = nullptr;
    server::TestAccount zoe;

    // Opens the dialog with `userId` for `owner`; the route adds "routed", the id and the title.
    QCoro::Task<std::optional<Chat>> openDialog(QObject* owner, const QString& userId,
                                                ChatStoring storing) {
        return openServerChat(owner, fx->chats.get(),
                              {.fetch = dialogWith(userId),
                               .storing = storing,
                               .route = [this](const QString& chatId, const QString& title) {
                                   store->events
                                       << QStringLiteral("routed %1 %2").arg(chatId, title);
                               }});
    }

private slots:
    void init() {
        fx = std::make_unique<ChatScreensFixture>();
        store = new RecordingStore;
        fx->store.reset(store);
        QVERIFY(fx->startWithoutChats());
        zoe = fx->server.createAccount(QStringLiteral("zoe@example.test"), QStringLiteral("zoe_o"),
                                       QStringLiteral("secret-pass"), QStringLiteral("Зоя"));
    }
    void cleanup() {
        fx.reset();
        store = nullptr;
    }

    void storesFirstThenRoutes_data() {
        QTest::addColumn<ChatStoring>("storing");
        QTest::addColumn<bool>("screenGone");
        QTest::addColumn<bool>("storesIt");
        QTest::newRow("while shown") << ChatStoring::whileShown << false << true;
        QTest::newRow("while shown, gone") << ChatStoring::whileShown << true << false;
        QTest::newRow("even when gone") << ChatStoring::evenWhenGone << false << true;
        QTest::newRow("even when gone, gone") << ChatStoring::evenWhenGone << true << true;
        QTest::newRow("never") << ChatStoring::never << false << false;
        QTest::newRow("never, gone") << ChatStoring::never << true << false;
    }
    void storesFirstThenRoutes() {
        QFETCH(ChatStoring, storing);
        QFETCH(bool, screenGone);
        QFETCH(bool, storesIt);
        // The server answers the same dialog again.
        const QString dialogId = awaitTask(fx->chats->chatsApi().createDialog(zoe.id)).id;
        auto screen = std::make_unique<QObject>();
        QCoro::Task<std::optional<Chat>> opening = openDialog(screen.get(), zoe.id, storing);
        if (screenGone) screen.reset();
        const std::optional<Chat> opened = awaitTask(std::move(opening));
        QCOMPARE(opened.has_value(), !screenGone);
        QStringList events;
        if (storesIt) events << QStringLiteral("stored ") + dialogId;
        if (!screenGone) events << QStringLiteral("routed %1 Зоя").arg(dialogId);
        QCOMPARE(store->events, events);
        QCOMPARE(awaitTask(store->getChat(dialogId)).has_value(), storesIt);
    }

    void aFailureRoutesNothing_data() {
        QTest::addColumn<bool>("requestFails");
        QTest::newRow("the request") << true;
        QTest::newRow("the local write") << false;
    }
    void aFailureRoutesNothing() {
        QFETCH(bool, requestFails);
        if (!requestFails)
            store->refused = awaitTask(fx->chats->chatsApi().createDialog(zoe.id)).id;
        QObject screen;
        const QString userId = requestFails ? QStringLiteral("999999") : zoe.id;
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 awaitTask(openDialog(&screen, userId, ChatStoring::whileShown)));
        QCOMPARE(store->events, QStringList());  // neither stored nor routed
    }
};

QTEST_MAIN(TestServerChatOpening)
#include "test_server_chat_opening.moc"
