// The contact list's provider and screen state against the stand-in server with the demo seed:
// the list kept while the same user is signed in, reloaded after a removal or a change of user,
// opening a dialog over the list, removing a contact, and the failures of each.
#include "chat_screens_fixture.h"
#include "core/router/app_router.h"
#include "features/chats/data/chats_api.h"
#include "features/contacts/data/contacts_api.h"
#include "features/contacts/providers/contacts_providers.h"
#include "features/contacts/ui/contacts_screen_state.h"

#include <QTest>

using namespace veltro;
using namespace veltro::test;

// Exercises the contacts screen state together with the provider behind it, which outlives any one
// screen. Several tests destroy and recreate screens on purpose: what the next screen shows tells
// whether the provider kept its answer, asked again or was refreshed by work begun earlier. Each
// test starts with the contacts route on top of the chats route, so an opened dialog becomes the
// third entry. Queued server faults cause the failures and also reveal a request that shouldn't
// have been sent.
class TestContactsStates : public QObject {
    Q_OBJECT
    std::unique_ptr<ChatScreensFixture> fx;

    std::unique_ptr<ContactsScreenState> newScreen() {
        return std::make_unique<ContactsScreenState>(fx->services(), fx->chats.get());
    }
    static QStringList titlesOf(const ContactsScreenState& screen) {
        QStringList titles;
        for (const QVariant& contact : screen.contacts())
            titles << contact.toMap().value("title").toString();
        return titles;
    }
    // Empty when there are no contacts, as value(0) on an empty list gives an invalid variant, so
    // it is of use only once the screen is ready.
    static QString firstId(const ContactsScreenState& screen) {
        return screen.contacts().value(0).toMap().value("id").toString();
    }
    // Asks the server through a ContactsApi of its own, past the list the provider keeps, to see
    // what really changed there.
    QStringList serverContacts() {
        QStringList names;
        for (const User& user : awaitTask(ContactsApi(fx->client).list())) names << user.name;
        return names;
    }
    // The local store is written by the screens alone here: the synchronisation never starts.
    std::optional<Chat> storedChat(const QString& chatId) {
        return awaitTask(fx->store->getChat(chatId));
    }

private slots:
    void init() {
        fx = std::make_unique<ChatScreensFixture>();
        QVERIFY(fx->startDemo());
        fx->screens->router().go(QStringLiteral("/chats"));
        fx->screens->router().push(QStringLiteral("/contacts"));
    }
    void cleanup() { fx.reset(); }

    void theListIsKeptUntilARemovalOrAnotherUser() {
        auto first = newScreen();
        QCOMPARE(first->status(), QStringLiteral("loading"));
        QTRY_COMPARE(first->status(), QStringLiteral("ready"));
        QCOMPARE(titlesOf(*first), QStringList{QStringLiteral("Друг Veltro")});
        QCOMPARE(first->contacts().value(0).toMap().value("username").toString(),
                 QStringLiteral("friend"));

        // Reopened: the kept answer at once, without a request (which would take the failure).
        fx->server.faults().failNext(QStringLiteral("/contacts"), 1, 500);
        // The first screen goes before the second is made, so the answer must have been kept
        // outside the screens.
        first.reset();
        auto reopened = newScreen();
        QCOMPARE(reopened->status(), QStringLiteral("ready"));
        QCOMPARE(titlesOf(*reopened), QStringList{QStringLiteral("Друг Veltro")});

        // Invalidated: asked again, and this time the failure shows.
        ContactsProviders::of(*fx->chats).invalidate();
        QCOMPARE(reopened->status(), QStringLiteral("loading"));
        // This request takes the failure queued earlier, which confirms that reopening the screen
        // sent none.
        QTRY_COMPARE(reopened->status(), QStringLiteral("error"));

        // Another user signed in: that user's contacts.
        awaitTask(fx->auth->logout());
        awaitTask(
            fx->auth->login(ChatScreensFixture::kFriendLogin, fx->serverOptions.friendPassword));
        // The same screen moves from error to ready by itself: a change of user replaces whatever
        // was there, a failure included.
        QTRY_COMPARE(reopened->status(), QStringLiteral("ready"));
        QCOMPARE(titlesOf(*reopened), QStringList{QStringLiteral("Демо Пользователь")});
    }

    void aFailedLoadIsAskedAgainByTheNextScreen() {
        fx->server.faults().failNext(QStringLiteral("/contacts"), 1, 503);
        auto failed = newScreen();
        QTRY_COMPARE(failed->status(), QStringLiteral("error"));
        QVERIFY(failed->contacts().isEmpty());
        // A failure isn't kept the way an answer is, so the next screen asks again. The single
        // fault is used up by then and the load succeeds.
        failed.reset();
        auto next = newScreen();
        QTRY_COMPARE(next->status(), QStringLiteral("ready"));
        QCOMPARE(titlesOf(*next), QStringList{QStringLiteral("Друг Veltro")});
    }

    void openingADialogStoresItAndKeepsTheListBelow() {
        auto screen = newScreen();
        QTRY_COMPARE(screen->status(), QStringLiteral("ready"));
        const QString friendId = firstId(*screen);
        const auto stranger =
            fx->server.createAccount(QStringLiteral("zoe@example.test"), QStringLiteral("zoe_q"),
                                     QStringLiteral("secret-pass"), QStringLiteral("Зоя"));
        Router& router = fx->screens->router();
        screen->openDialog(friendId);
        screen->openDialog(stranger.id);  // ignored while the first runs
        // Set before openDialog() returns, so the stranger's opening is turned away at once; the
        // title checked below confirms whose dialog opened.
        QVERIFY(screen->busy());
        QTRY_VERIFY(!screen->busy());
        // Chats, contacts and the dialog on top make 3. The list stays in the stack, which is why
        // pop() leads back to it.
        QCOMPARE(router.depth(), 3);
        QVERIFY(router.location().startsWith(QStringLiteral("/chats/")));
        const QString chatId = router.location().mid(7);
        QCOMPARE(router.innerArguments().value("title").toString(), QStringLiteral("Друг Veltro"));
        const std::optional<Chat> stored = storedChat(chatId);
        QVERIFY(stored);
        QCOMPARE(stored->type, QStringLiteral("dialog"));
        router.pop();
        QCOMPARE(router.location(), QStringLiteral("/contacts"));
        QCOMPARE(fx->lastMessage(), QString());
    }

    void aFailedOpeningTellsAndStaysOnTheList() {
        auto screen = newScreen();
        QTRY_COMPARE(screen->status(), QStringLiteral("ready"));
        fx->server.faults().failNext(QStringLiteral("/chats"), 1, 500);
        screen->openDialog(firstId(*screen));
        QTRY_VERIFY(!screen->busy());
        QCOMPARE(fx->lastMessage(), QStringLiteral("Не удалось открыть диалог"));
        // Nothing is pushed on a failure, and the list loaded before stays as it was.
        QCOMPARE(fx->screens->router().location(), QStringLiteral("/contacts"));
        QCOMPARE(titlesOf(*screen), QStringList{QStringLiteral("Друг Veltro")});
    }

    void anOpeningThatOutlivesItsScreenDoesNothing() {
        auto gone = newScreen();
        QTRY_COMPARE(gone->status(), QStringLiteral("ready"));
        const QString friendId = firstId(*gone);
        const auto stranger =
            fx->server.createAccount(QStringLiteral("zoe@example.test"), QStringLiteral("zoe_q"),
                                     QStringLiteral("secret-pass"), QStringLiteral("Зоя"));
        // The gone screen's request is sent first; once the later one has been answered and
        // opened, the first has had its answer too.
        gone->openDialog(friendId);
        // Destroys the screen with its request under way. The answer must then neither store a
        // dialog nor open one.
        gone.reset();
        auto control = newScreen();
        control->openDialog(stranger.id);
        QTRY_VERIFY(!control->busy());
        // Leaves a little time for a late effect of the first request, which would otherwise go
        // unseen.
        QTest::qWait(100);
        Router& router = fx->screens->router();
        // Two entries from init() and the control's chat make 3.
        QCOMPARE(router.depth(), 3);
        const QString controlChat = router.location().mid(7);
        QVERIFY(storedChat(controlChat));
        QList<Chat> stored = awaitTask(fx->store->getChats());
        QCOMPARE(stored.size(), 1);  // the control's dialog alone
        QCOMPARE(fx->lastMessage(), QString());
    }

    void removingReloadsTheList() {
        auto screen = newScreen();
        QTRY_COMPARE(screen->status(), QStringLiteral("ready"));
        QStringList statuses;
        // Records the status at each change, because the loading in between may be over before a
        // poll could catch it. Connected ahead of remove() so that the first change is included.
        connect(screen.get(), &ContactsScreenState::contactsChanged, this,
                [&] { statuses << screen->status(); });
        screen->remove(firstId(*screen));
        // Right after remove() the status may still be ready with the old list. Asking for an
        // empty list as well makes sure the reload has come in.
        QTRY_VERIFY(screen->status() == QLatin1String("ready") && screen->contacts().isEmpty());
        // The spinner showed while the list was fetched again.
        QCOMPARE(statuses.first(), QStringLiteral("loading"));
        QVERIFY(serverContacts().isEmpty());
        QCOMPARE(fx->lastMessage(), QString());
    }

    void aFailedRemovalTellsAndKeepsTheList() {
        auto screen = newScreen();
        QTRY_COMPARE(screen->status(), QStringLiteral("ready"));
        const QString friendId = firstId(*screen);
        // The fault names this contact's own path, so it is the removal that fails.
        fx->server.faults().failNext(QStringLiteral("/contacts/") + friendId, 1, 500);
        screen->remove(friendId);
        // The message marks the end of the attempt, so the checks below see the settled state.
        QTRY_COMPARE(fx->lastMessage(), QStringLiteral("Не удалось удалить контакт"));
        QCOMPARE(screen->status(), QStringLiteral("ready"));
        QCOMPARE(titlesOf(*screen), QStringList{QStringLiteral("Друг Veltro")});
        QCOMPARE(serverContacts(), QStringList{QStringLiteral("Друг Veltro")});
    }

    void aRemovalThatOutlivesItsScreenStillRefreshesTheList() {
        auto screen = newScreen();
        QTRY_COMPARE(screen->status(), QStringLiteral("ready"));
        screen->remove(firstId(*screen));
        // The removal is on its way when its screen goes. It must still finish and have the kept
        // list fetched again.
        screen.reset();
        auto reopened = newScreen();
        // The new screen may show the old list for a moment, so waiting for ready alone wouldn't
        // do.
        QTRY_VERIFY(reopened->status() == QLatin1String("ready") && reopened->contacts().isEmpty());
        QVERIFY(serverContacts().isEmpty());
        QCOMPARE(fx->lastMessage(), QString());
    }
};

QTEST_MAIN(TestContactsStates)
#include "test_contacts_states.moc"
