// The global search's state classes against the stand-in server with the demo seed: the three
// sections, who is left out of the people found, one request per distinct text, and opening
// what was found, with its failures.
#include "chat_screens_fixture.h"
#include "core/router/app_router.h"
#include "core/ui/transient_messages.h"
#include "features/chats/providers/chat_list_model.h"
#include "features/chats/ui/search/chat_search_field_state.h"
#include "features/chats/ui/search/found_chat_opener.h"
#include "features/chats/ui/search/search_results_state.h"

#include <QTest>

using namespace veltro;
using namespace veltro::test;

namespace {

// Drives the search state objects directly, without QML, and reads their models, status strings
// and effect on the router. The chats section follows the shared query in the chats provider,
// while channels and people follow the text given to SearchResultsState, so a test sets whichever
// it looks at. The fixture is new for each test and its chats have loaded before the test begins,
// as known people are recognised by the user's dialogs. Queued server faults serve two ends: they
// cause failures, and one that is still waiting shows that no request was sent.
QStringList titlesOf(const ChatListModel& model) {
    QStringList titles;
    for (int row = 0; row < model.rowCount(); ++row) {
        titles << model.data(model.index(row), ChatListModel::TitleRole).toString();
    }
    return titles;
}

// Takes one field of each hit, in the order of the hits. A hit without the field gives an empty
// string, so the result is as long as the input.
QStringList valuesOf(const QVariantList& hits, const QString& field) {
    QStringList values;
    for (const QVariant& hit : hits) values << hit.toMap().value(field).toString();
    return values;
}

}  // namespace

class TestSearchStates : public QObject {
    Q_OBJECT
    std::unique_ptr<ChatScreensFixture> fx;

    // The two server sections load separately, so both must have left loading. An error counts as
    // done too, which lets the failure tests wait on the same condition.
    bool searchDone(const SearchResultsState& search) {
        return search.channelsStatus() != QLatin1String("loading") &&
               search.usersStatus() != QLatin1String("loading");
    }
    // The demo account's chats as the store has them after the first synchronisation.
    bool chatsLoaded() {
        // Asking for five rows as well keeps a list that is still empty from passing as loaded.
        ChatListModel* list = fx->chats->chatsList();
        return QTest::qWaitFor([list] { return !list->loading() && list->rowCount() >= 5; }, 10000);
    }

private slots:
    // Qt Test calls this before each test and each data row, so faults, accounts and stored chats
    // don't carry over.
    void init() {
        fx = std::make_unique<ChatScreensFixture>();
        QVERIFY(fx->startDemo());
        QVERIFY(chatsLoaded());
    }
    void cleanup() { fx.reset(); }

    void sectionsLeaveOutMeAndKnownPeers() {
        // A stranger without a name, and the friend the demo user already has a dialog with.
        const auto stranger = fx->server.createAccount(QStringLiteral("zoe@example.test"),
                                                       QStringLiteral("veltro_zoe"),
                                                       QStringLiteral("secret-pass"), QString());
        // Two inputs are set: the shared query feeds the chats section, setQuery() the two
        // sections asked of the server. The upper case checks that neither search depends on case.
        fx->chats->setChatSearchQuery(QStringLiteral("VELTRO"));
        SearchResultsState search(fx->services(), fx->chats.get());
        search.setCurrentUserId(fx->chats->currentUserId());
        search.setQuery(QStringLiteral("VELTRO"));
        QTRY_VERIFY(searchDone(search));
        QCOMPARE(titlesOf(*search.chatsModel()).size(), 3);
        QVERIFY(titlesOf(*search.chatsModel()).contains(QStringLiteral("Друг Veltro")));
        QCOMPARE(search.channelsStatus(), QStringLiteral("ready"));
        QCOMPARE(valuesOf(search.channels(), QStringLiteral("username")),
                 QStringList{QStringLiteral("veltro_news")});
        QCOMPARE(search.channels().first().toMap().value(QStringLiteral("subscriberCount")).toInt(),
                 2);
        QCOMPARE(search.usersStatus(), QStringLiteral("ready"));
        // The friend is missing here because the user already has a dialog with them, which the
        // chats section above offers instead. The stranger is the one hit left.
        QCOMPARE(valuesOf(search.users(), QStringLiteral("id")), QStringList{stranger.id});
        // A missing name stays empty and isn't filled in from the username.
        QCOMPARE(search.users().first().toMap().value(QStringLiteral("name")).toString(),
                 QString());

        // The user is never among the people found.
        search.setQuery(QStringLiteral("demo"));
        QTRY_VERIFY(searchDone(search));
        // A section with nobody left in it is still ready; an empty result is not an error.
        QCOMPARE(search.usersStatus(), QStringLiteral("ready"));
        QVERIFY(search.users().isEmpty());
    }

    // Only a dialog makes its other member a known peer: someone the user meets in a channel or
    // a group is still found.
    void onlyDialogsHidePeople_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("found");
        QTest::newRow("dialog") << "dialog" << false;
        QTest::newRow("channel") << "channel" << true;
        QTest::newRow("group") << "group" << true;
    }
    void onlyDialogsHidePeople() {
        QFETCH(QString, type);
        QFETCH(bool, found);
        const auto person = fx->server.createAccount(
            QStringLiteral("max@example.test"), QStringLiteral("veltro_max"),
            QStringLiteral("secret-pass"), QStringLiteral("Макс"));
        const QString me = fx->chats->currentUserId();
        // A chat holding the user and the person, written straight to the local store. The three
        // rows differ in its type, which alone decides whether the person is found.
        Chat shared;
        shared.id = QStringLiteral("shared-") + type;
        shared.type = type;
        shared.title = QStringLiteral("Общий");
        shared.members = {User{.id = me},
                          User{.id = person.id, .username = QStringLiteral("veltro_max")}};
        awaitTask(fx->store->upsertChat(shared));
        ChatListModel* list = fx->chats->chatsList();
        // The list picks the stored chat up asynchronously. A search made earlier could miss it
        // and find the person even in the dialog row.
        QTRY_VERIFY(list->rowOfKey(shared.id) >= 0);
        SearchResultsState search(fx->services(), fx->chats.get());
        search.setCurrentUserId(me);
        search.setQuery(QStringLiteral("veltro_max"));
        QTRY_VERIFY(searchDone(search));
        QCOMPARE(search.usersStatus(), QStringLiteral("ready"));
        QCOMPARE(valuesOf(search.users(), QStringLiteral("id")),
                 found ? QStringList{person.id} : QStringList{});
    }

    void chatsAreFoundInAnyCaseArchivedToo() {
        ChatListModel* list = fx->chats->chatsList();
        Chat group;
        // Copies the last group in the list. The copy is then archived and stored under the same
        // id, so it takes the place of the unarchived one.
        for (const Chat& chat : list->items()) {
            if (chat.isGroup()) group = chat;
        }
        QVERIFY(!group.id.isEmpty());
        group.archived = true;
        awaitTask(fx->store->upsertChat(group));
        SearchResultsState search(fx->services(), fx->chats.get());
        // Neither a current user nor setQuery() is needed here, as the chats section goes by the
        // shared query. The upper-case Cyrillic text has to match Избранное, which folding ASCII
        // letters alone would miss.
        fx->chats->setChatSearchQuery(QStringLiteral("ИЗБРАННОЕ"));
        QTRY_COMPARE(titlesOf(*search.chatsModel()), QStringList{QStringLiteral("Избранное")});
        fx->chats->setChatSearchQuery(QStringLiteral("КОМАНДА"));
        QTRY_COMPARE(titlesOf(*search.chatsModel()), QStringList{QStringLiteral("Команда Veltro")});
    }

    void eachTextIsSearchedOnceAndFailuresShow() {
        SearchResultsState search(fx->services(), fx->chats.get());
        search.setCurrentUserId(fx->chats->currentUserId());
        // A text of spaces asks nothing: the failures below are still waiting afterwards.
        fx->server.faults().failNext(QStringLiteral("/users/search"), 1, 500);
        // One failure now waits on each of the two searches, to be used up by the next request to
        // its path.
        fx->server.faults().failNext(QStringLiteral("/channels/search"), 1, 500);
        search.setQuery(QStringLiteral("   "));
        // Compared at once, without waiting: a blank text is settled within setQuery().
        QCOMPARE(search.channelsStatus(), QStringLiteral("ready"));
        QVERIFY(search.users().isEmpty());
        search.setQuery(QStringLiteral("fri"));
        QTRY_VERIFY(searchDone(search));
        QCOMPARE(search.usersStatus(), QStringLiteral("error"));
        QCOMPARE(search.channelsStatus(), QStringLiteral("error"));
        QVERIFY(search.channels().isEmpty());

        search.setQuery(QStringLiteral("news"));
        QTRY_VERIFY(searchDone(search));
        QCOMPARE(valuesOf(search.channels(), QStringLiteral("username")),
                 QStringList{QStringLiteral("veltro_news")});
        search.setQuery(QStringLiteral("new"));
        QTRY_VERIFY(searchDone(search));
        // Back to a text searched before: its answer at once, without a request (which would
        // take the failure waiting now).
        fx->server.faults().failNext(QStringLiteral("/channels/search"), 1, 500);
        search.setQuery(QStringLiteral("news"));
        // No wait here either: the kept answer must be in place as soon as setQuery() returns.
        QCOMPARE(search.channelsStatus(), QStringLiteral("ready"));
        QCOMPARE(valuesOf(search.channels(), QStringLiteral("username")),
                 QStringList{QStringLiteral("veltro_news")});
        // A failed text is asked again.
        search.setQuery(QStringLiteral("fri"));
        QTRY_VERIFY(searchDone(search));
        QCOMPARE(search.channelsStatus(), QStringLiteral("error"));  // took the waiting failure
        // Another text in between makes the next fri a change again. By then no failure is left,
        // so the third attempt succeeds in both sections.
        search.setQuery(QStringLiteral("friend"));
        QTRY_VERIFY(searchDone(search));
        search.setQuery(QStringLiteral("fri"));
        QTRY_VERIFY(searchDone(search));
        QCOMPARE(search.channelsStatus(), QStringLiteral("ready"));
        QCOMPARE(search.usersStatus(), QStringLiteral("ready"));
    }

    void searchFieldFollowsTheSharedText() {
        ChatSearchFieldState field(fx->services(), fx->chats.get());
        QSignalSpy changes(&field, &ChatSearchFieldState::textChanged);
        field.setText(QStringLiteral("  Др "));
        QCOMPARE(fx->chats->chatSearchQuery(), QStringLiteral("  Др "));  // untrimmed
        fx->chats->setChatSearchQuery(QString());
        QCOMPARE(field.text(), QString());
        // One signal for the text set through the field and one for the clearing from outside,
        // which the field has to pick up by itself.
        QCOMPARE(changes.size(), 2);
    }

    void openingAFoundPersonStoresTheDialogAndClearsTheSearch_data() {
        QTest::addColumn<bool>("wide");
        QTest::newRow("wide") << true;
        QTest::newRow("narrow") << false;
    }
    void openingAFoundPersonStoresTheDialogAndClearsTheSearch() {
        QFETCH(bool, wide);
        const auto stranger =
            fx->server.createAccount(QStringLiteral("zoe@example.test"), QStringLiteral("zoe_q"),
                                     QStringLiteral("secret-pass"), QStringLiteral("Зоя"));
        Router& router = fx->screens->router();
        router.go(QStringLiteral("/chats"));
        fx->chats->setChatSearchQuery(QStringLiteral("zoe"));
        FoundChatOpener opener(fx->services(), fx->chats.get());
        opener.setWide(wide);
        opener.openDialog(stranger.id);
        opener.openDialog(stranger.id);  // ignored while the first runs
        // busy() is set within openDialog() itself, so a second tap is turned away even before the
        // event loop has run.
        QVERIFY(opener.busy());
        QTRY_VERIFY(!opener.busy());
        QVERIFY(router.location().startsWith(QStringLiteral("/chats/")));
        // Drops the seven characters of /chats/, so /chats/abc leaves abc.
        const QString chatId = router.location().mid(7);
        const std::optional<Chat> stored = awaitTask(fx->store->getChat(chatId));
        QVERIFY(stored);
        // A dialog is shown under its other member's name, which ties the stored chat to the
        // person who was tapped.
        QCOMPARE(stored->displayName(fx->chats->currentUserId()), QStringLiteral("Зоя"));
        QCOMPARE(fx->chats->chatSearchQuery(), QString());
        QCOMPARE(router.depth(), wide ? 1 : 2);
        QCOMPARE(fx->lastMessage(), QString());
    }

    void failedOpeningsTellAndKeepTheSearch_data() {
        QTest::addColumn<bool>("person");
        QTest::addColumn<QString>("message");
        QTest::newRow("person") << true << "Не удалось создать диалог";
        QTest::newRow("channel") << false << "Не удалось открыть канал";
    }
    void failedOpeningsTellAndKeepTheSearch() {
        QFETCH(bool, person);
        QFETCH(QString, message);
        Router& router = fx->screens->router();
        router.go(QStringLiteral("/chats"));
        fx->chats->setChatSearchQuery(QStringLiteral("zo"));
        FoundChatOpener opener(fx->services(), fx->chats.get());
        // The dialog needs a failure queued on its request; the channel fails by itself because
        // the server has none of that name.
        if (person) {
            fx->server.faults().failNext(QStringLiteral("/chats"), 1, 500);
            opener.openDialog(QStringLiteral("12345"));
        } else {
            opener.openChannel(QStringLiteral("no_such_channel"));
        }
        QTRY_VERIFY(!opener.busy());
        QCOMPARE(fx->lastMessage(), message);
        // A successful opening clears the text, a failed one leaves it, so the user can try again
        // from the same results.
        QCOMPARE(fx->chats->chatSearchQuery(), QStringLiteral("zo"));
        QCOMPARE(router.location(), QStringLiteral("/chats"));
    }

    void theOfficialChannelOpensWithoutTouchingTheSearch() {
        Router& router = fx->screens->router();
        router.go(QStringLiteral("/chats"));
        fx->chats->setChatSearchQuery(QStringLiteral("x"));
        FoundChatOpener opener(fx->services(), fx->chats.get());
        opener.setWide(true);
        // With false as the second argument, a successful opening leaves the search text as it
        // was, while openDialog() clears it.
        opener.openChannel(QStringLiteral("lumora_official"), false);
        QTRY_VERIFY(!opener.busy());
        QCOMPARE(fx->lastMessage(), QString());
        const std::optional<Chat> stored = awaitTask(fx->store->getChat(router.location().mid(7)));
        QVERIFY(stored);
        QCOMPARE(stored->username.value_or(QString()), QStringLiteral("lumora_official"));
        QCOMPARE(fx->chats->chatSearchQuery(), QStringLiteral("x"));
    }

    void aGoneTileOpensNothing() {
        Router& router = fx->screens->router();
        router.go(QStringLiteral("/chats"));
        fx->chats->setChatSearchQuery(QStringLiteral("lum"));
        // Held by pointer so that it can be destroyed while its request is still on the way.
        auto opener = std::make_unique<FoundChatOpener>(fx->services(), fx->chats.get());
        opener->openChannel(QStringLiteral("lumora_official"));
        // No event loop runs between the call and this line, so the answer can arrive only after
        // the opener is gone.
        opener.reset();
        // The channel is still stored; nothing is opened and the search stays.
        ChatListModel* list = fx->chats->chatsList();
        const auto hasOfficial = [list] {
            const QList<Chat> chats = list->items();
            return std::any_of(chats.cbegin(), chats.cend(), [](const Chat& chat) {
                return chat.username == QStringLiteral("lumora_official");
            });
        };
        QTRY_VERIFY(hasOfficial());
        // Checked only once the chat is stored; before that, an unchanged route would prove
        // nothing.
        QCOMPARE(router.location(), QStringLiteral("/chats"));
        QCOMPARE(fx->chats->chatSearchQuery(), QStringLiteral("lum"));
    }
};

QTEST_MAIN(TestSearchStates)
#include "test_search_states.moc"
