// The channel information screen's state against the stand-in server with the demo seed: what a
// reader, an administrator and the creator see, copying the username, subscribing, unsubscribing
// and deleting with their failures, and nothing shown once the screen is gone.
#include "chat_info_fixture.h"
#include "core/router/app_router.h"
#include "core/ui/transient_messages.h"
#include "features/people/ui/channel/channel_info_state.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

using namespace veltro;
using namespace veltro::test;

namespace {

// Checks what ChannelInfoState shows and does for three channels, one for each relation the demo
// user can have to them here. Each test resolves a chat id, builds a state with stateFor() and
// waits in ready() before it reads or acts. Actions run on after the call returns, so the tests
// wait for their effect and then compare the state, the store, the server, the router and the
// message. The first two constants are titles looked up with chatIdTitled(); kOfficial is a
// username, and storeOfficial() has to fetch that channel into the store first.
const QString kNews = QStringLiteral("Новости Veltro");  // the friend's; the demo user reads it
const QString kNotes = QStringLiteral("Заметки демо");   // the demo user's own
const QString kOfficial = QStringLiteral("lumora_official");  // public; the demo user is no member

QStringList adminIdsOf(const ChannelInfoState& state) {
    QStringList ids;
    for (const QVariant& row : state.admins())
        ids << row.toMap().value(QStringLiteral("id")).toString();
    return ids;
}

}  // namespace

class TestChannelInfoState : public QObject {
    Q_OBJECT
    std::unique_ptr<ChatInfoFixture> fx;

    // The caller owns the state, which lets a test destroy it while a request is still running.
    std::unique_ptr<ChannelInfoState> stateFor(const QString& chatId) {
        auto state = std::make_unique<ChannelInfoState>(fx->services(), fx->chats.get());
        state->setChatId(chatId);
        return state;
    }
    // Runs the event loop for up to 5 seconds and returns a bool, so that the QVERIFY around it
    // ends the test function itself; a QVERIFY in here would only leave this helper.
    bool ready(const ChannelInfoState& state) {
        return QTest::qWaitFor([&] { return state.status() == QLatin1String("ready"); }, 5000);
    }
    Router& router() { return fx->screens->router(); }
    QString shownMessage() { return fx->screens->messages().current(); }
    // The public channel as the search stores it before the user subscribes.
    QString storeOfficial() {
        const Chat channel = awaitTask(fx->chats->chatsApi().getChannelByUsername(kOfficial));
        awaitTask(fx->store->upsertChat(channel));
        return channel.id;
    }
    // Builds a channel that is put in the store alone, with the demo user as creator and admin.
    // Without members both the member list and the roles stay empty while myRole still says admin,
    // a mix the admin list has to cope with.
    QString storeLocalChannel(const std::optional<QString>& username, bool withMembers) {
        Chat chat;
        chat.id = QStringLiteral("local-channel");
        chat.type = QStringLiteral("channel");
        chat.title = QStringLiteral("Мой канал");
        chat.username = username;
        chat.myRole = QStringLiteral("admin");
        chat.createdBy = fx->me();
        if (withMembers) {
            User me;
            me.id = fx->me();
            me.username = QStringLiteral("demo");
            chat.members = {me};
            chat.roles = {{fx->me(), QStringLiteral("admin")}};
        }
        awaitTask(fx->store->upsertChat(chat));
        return chat.id;
    }

private slots:
    void init() {
        fx = std::make_unique<ChatInfoFixture>();
        QVERIFY(fx->startSeeded());
    }
    void cleanup() { fx.reset(); }

    void showsByRole_data() {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<bool>("isAdmin");
        QTest::addColumn<bool>("subscribed");
        QTest::addColumn<bool>("isCreator");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("username");
        QTest::addColumn<bool>("adminIsMe");
        // The count is a whole phrase because the Russian noun changes with the number: 1 takes
        // "подписчик", 2 takes "подписчика".
        QTest::newRow("a subscribed reader") << kNews << false << true << false << "2 подписчика"
                                             << "@veltro_news" << false;
        QTest::newRow("the creator, an admin") << kNotes << true << true << true << "1 подписчик"
                                               << "@demo_notes" << true;
        // The one subscriber counted here is not the demo user; subscribing later raises the count
        // to 2.
        QTest::newRow("a reader not subscribed")
            << kOfficial << false << false << false << "1 подписчик"
            << "@lumora_official" << false;
    }
    void showsByRole() {
        QFETCH(QString, channel);
        QFETCH(bool, isAdmin);
        QFETCH(bool, subscribed);
        QFETCH(bool, isCreator);
        QFETCH(QString, count);
        QFETCH(QString, username);
        QFETCH(bool, adminIsMe);
        // Rows name a channel by title or username, since ids are unknown when the _data function
        // runs. The username is resolved through the API, the titles through the fixture.
        const QString chatId = channel == kOfficial ? storeOfficial() : fx->chatIdTitled(channel);
        auto state = stateFor(chatId);
        QVERIFY(ready(*state));
        QCOMPARE(state->isAdmin(), isAdmin);
        QCOMPARE(state->subscribed(), subscribed);
        QCOMPARE(state->isCreator(), isCreator);
        QCOMPARE(state->subscriberCountText(), count);
        QCOMPARE(state->usernameText(), username);
        // Subscribers are members too: only the administrator is listed.
        const QStringList admins = adminIdsOf(*state);
        // Must come before first(), which needs a list that is not empty. For the news channel
        // this means one row although the channel counts 2 subscribers.
        QCOMPARE(admins.size(), 1);
        // Compares two truth values, so a row can expect that the administrator is someone else
        // without knowing that person's id.
        QCOMPARE(admins.first() == fx->me(), adminIsMe);
        QVERIFY(state->admins().first().toMap().value(QStringLiteral("isAdmin")).toBool());
    }

    void withoutUsernameOrMembers_data() {
        QTest::addColumn<bool>("hasUsername");
        QTest::addColumn<bool>("withMembers");
        QTest::newRow("no username, no members") << false << false;
        QTest::newRow("an empty username") << true << true;
    }
    void withoutUsernameOrMembers() {
        QFETCH(bool, hasUsername);
        QFETCH(bool, withMembers);
        // An optional that holds an empty string differs from one without a value. Both must give
        // an empty text and not a lone "@".
        auto state = stateFor(storeLocalChannel(
            hasUsername ? std::optional<QString>(QString()) : std::nullopt, withMembers));
        QVERIFY(ready(*state));
        QCOMPARE(state->usernameText(), QString());
        QVERIFY(state->isCreator());
        // The list is built from the members, so without them it is empty even though myRole is
        // admin.
        QCOMPARE(state->admins().size(), withMembers ? 1 : 0);
        // A known text goes in first, so a copy that should not happen would show as a change,
        // even if it wrote an empty string.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        state->copyUsername();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        QCOMPARE(shownMessage(), QString());
    }

    void copiesTheUsername() {
        auto state = stateFor(fx->chatIdTitled(kNews));
        QVERIFY(ready(*state));
        state->copyUsername();
        // The copied text carries the "@", just as usernameText() shows it.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("@veltro_news"));
        QCOMPARE(shownMessage(), QStringLiteral("Ссылка скопирована"));
    }

    void subscribingKeepsTheScreenAndShowsTheNewRole() {
        const QString chatId = storeOfficial();
        // Puts the router on the channel's page, so the location check at the end can tell whether
        // subscribing moved it.
        router().go(QStringLiteral("/channels/") + chatId);
        auto state = stateFor(chatId);
        QVERIFY(ready(*state));
        QVERIFY(!state->subscribed());
        state->toggleSubscription();
        QVERIFY(state->busy());
        QTRY_VERIFY(!state->busy());
        // Waits separately from busy(), so the new role may reach the state a little after the
        // action ends.
        QTRY_VERIFY(state->subscribed());
        QCOMPARE(state->subscriberCountText(), QStringLiteral("2 подписчика"));
        // The same lookup turns empty once the user unsubscribes, so a value here means that the
        // server counts the user in.
        QVERIFY(fx->onServer(chatId).has_value());
        QCOMPARE(router().location(), QStringLiteral("/channels/") + chatId);
        QCOMPARE(shownMessage(), QString());
    }

    void unsubscribingShowsTheChatList() {
        const QString chatId = fx->chatIdTitled(kNews);
        // Two pages about this channel are open, the chat and its information. Unsubscribing must
        // end on the chat list, not just one page back on the chat.
        router().go(QStringLiteral("/chats/") + chatId);
        router().push(QStringLiteral("/channels/") + chatId);
        auto state = stateFor(chatId);
        QVERIFY(ready(*state));
        state->toggleSubscription();
        QTRY_COMPARE(router().location(), QStringLiteral("/chats"));
        QVERIFY(!fx->onServer(chatId).has_value());
        QCOMPARE(shownMessage(), QString());
    }

    void deletingShowsTheChatList() {
        const QString chatId = fx->chatIdTitled(kNotes);
        router().go(QStringLiteral("/chats/") + chatId);
        router().push(QStringLiteral("/channels/") + chatId);
        auto state = stateFor(chatId);
        QVERIFY(ready(*state));
        state->deleteChannel();
        QTRY_COMPARE(router().location(), QStringLiteral("/chats"));
        // Depth 1 means that neither page of the deleted channel is left to go back to.
        QCOMPARE(router().depth(), 1);
        // The chat may leave the store after the router has moved, hence a wait and not a plain
        // check.
        QTRY_VERIFY(!fx->stored(chatId).has_value());
        QVERIFY(!fx->onServer(chatId).has_value());
        QCOMPARE(shownMessage(), QString());
    }

    void failuresShowTheirMessage_data() {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("failingPath");  // after "/chats/<id>"
        QTest::addColumn<QString>("message");
        QTest::newRow("subscribe") << kOfficial << "toggle"
                                   << "/subscribe"
                                   << "Не удалось выполнить действие";
        QTest::newRow("unsubscribe") << kNews << "toggle"
                                     << "/subscribe"
                                     << "Не удалось выполнить действие";
        // Deleting addresses the chat itself, so nothing follows "/chats/<id>" in the failing
        // path.
        QTest::newRow("delete") << kNotes << "delete"
                                << ""
                                << "Не удалось удалить канал";
    }
    void failuresShowTheirMessage() {
        QFETCH(QString, channel);
        QFETCH(QString, action);
        QFETCH(QString, failingPath);
        QFETCH(QString, message);
        const QString chatId = channel == kOfficial ? storeOfficial() : fx->chatIdTitled(channel);
        router().go(QStringLiteral("/channels/") + chatId);
        auto state = stateFor(chatId);
        QVERIFY(ready(*state));
        // Kept for the comparison after the failure: false for the official channel, true for the
        // other two.
        const bool wasSubscribed = state->subscribed();
        // Armed once the state is ready and the channel is stored, so the single failure is there
        // for the action and is not used up by the loading before it.
        fx->server.faults().failNext(QStringLiteral("/chats/") + chatId + failingPath, 1, 500);
        if (action == QLatin1String("toggle")) state->toggleSubscription();
        if (action == QLatin1String("delete")) state->deleteChannel();
        QTRY_COMPARE(shownMessage(), message);
        QVERIFY(!state->busy());
        QCOMPARE(state->subscribed(), wasSubscribed);
        QVERIFY(fx->stored(chatId).has_value());
        QCOMPARE(router().location(), QStringLiteral("/channels/") + chatId);
    }

    void goneScreenShowsNothing_data() {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<bool>("fails");
        QTest::newRow("unsubscribe") << kNews << false;
        QTest::newRow("failed unsubscribe") << kNews << true;
    }
    void goneScreenShowsNothing() {
        QFETCH(QString, channel);
        QFETCH(bool, fails);
        const QString chatId = fx->chatIdTitled(channel);
        // A page unrelated to the channel: a finished unsubscribe normally moves to the chat list,
        // so staying here shows that the destroyed state no longer steers the router.
        router().go(QStringLiteral("/settings"));
        auto state = stateFor(chatId);
        QVERIFY(ready(*state));
        if (fails)
            fx->server.faults().failNext(
                QStringLiteral("/chats/") + chatId + QStringLiteral("/subscribe"), 1, 500);
        state->toggleSubscription();
        state.reset();
        // On success the server's answer can be watched, which proves that the request was carried
        // out although the state is gone. A failed request leaves nothing to watch, so that row
        // relies on the fixed wait below.
        if (!fails)
            QVERIFY(QTest::qWaitFor([&] { return !fx->onServer(chatId).has_value(); }, 5000));
        QTest::qWait(200);
        QCOMPARE(shownMessage(), QString());
        QCOMPARE(router().location(), QStringLiteral("/settings"));
    }
};

// Creates the GUI application object that the clipboard needs. The test class is declared in this
// .cpp, so its moc output has to be included here, after the class.
QTEST_MAIN(TestChannelInfoState)
#include "test_channel_info_state.moc"
