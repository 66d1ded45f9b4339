// The moderation providers and screen states over the demo account: one API per set of chat
// providers, the shared blocked list and its reloads, the blocked users screen and the report
// sheet (one report per message it is given), with their failures and a screen gone while a
// request waits.
#include "chat_screens_fixture.h"
#include "core/ui/transient_messages.h"
#include "features/admin/admin_api.h"
#include "features/chats/providers/chat_list_model.h"
#include "features/moderation/moderation_providers.h"
#include "features/moderation/ui/blocked_users_state.h"
#include "features/moderation/ui/report_sheet_state.h"
#include "friend_client.h"
#include "wait_connected.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

using namespace veltro;
using namespace veltro::test;

namespace {

// Reads the maps that the screen state hands to QML. An entry without an id would give an empty
// string, which then fails the comparison.
QStringList idsOf(const QVariantList& users) {
    QStringList ids;
    for (const QVariant& user : users) ids << user.toMap().value(QStringLiteral("id")).toString();
    return ids;
}

}  // namespace

class TestModerationStates : public QObject {
    Q_OBJECT
    std::unique_ptr<ChatScreensFixture> fx;
    // Has a name, unlike oleg, whose empty one makes the screen fall back to his username. Neither
    // of them signs in; they exist to be blocked or reported.
    server::TestAccount vera;
    server::TestAccount oleg;

    // Looked up on each call, as init() replaces the fixture and its chat providers for every
    // test.
    ModerationProviders& moderation() { return ModerationProviders::of(*fx->chats); }
    // Goes straight to the API, past the shared list. A list already loaded keeps its old content
    // until something invalidates it, and the reload tests rely on that.
    void block(const QString& userId) { awaitTask(moderation().api().block(userId)); }

private slots:
    void init() {
        fx = std::make_unique<ChatScreensFixture>();
        QVERIFY(fx->startDemo());
        vera = fx->server.createAccount(QStringLiteral("vera@example.test"), QStringLiteral("vera"),
                                        QStringLiteral("secret-pass"), QStringLiteral("Вера"));
        oleg = fx->server.createAccount(QStringLiteral("oleg@example.test"), QStringLiteral("oleg"),
                                        QStringLiteral("secret-pass"), QString());
    }
    void cleanup() { fx.reset(); }

    // Each engine's screens reach the API of the providers installed on it, not whichever was
    // asked for first.
    void apiFollowsTheEnginesProviders() {
        // The second set of providers shares the store and the sign-in with the fixture but has
        // its own client, so its moderation API must be a separate object.
        ChatsProviders::Inputs inputs;
        inputs.localStore = fx->store.get();
        inputs.apiClient =
            std::make_shared<ApiClient>(fx->tokens, ApiClientSettings{fx->server.origin()});
        inputs.authController = fx->auth.get();
        // Declared before the engines so that it is destroyed after them; the second engine has
        // these providers installed.
        ChatsProviders other(inputs);
        QQmlEngine first;
        QQmlEngine second;
        ChatsProviders::install(first, *fx->chats);
        ChatsProviders::install(second, other);
        QObject inFirst;
        QObject inSecond;
        // A plain C++ object belongs to no QML engine. Giving it the root context ties it to one,
        // which is how forObject can tell the two apart.
        QQmlEngine::setContextForObject(&inFirst, first.rootContext());
        QQmlEngine::setContextForObject(&inSecond, second.rootContext());
        // Addresses are compared, since the point is which object is reached and not what it
        // contains.
        QCOMPARE(&ModerationApi::forObject(&inFirst), &moderation().api());
        QCOMPARE(&ModerationApi::forObject(&inSecond), &ModerationProviders::of(other).api());
        QVERIFY(&ModerationApi::forObject(&inFirst) != &ModerationApi::forObject(&inSecond));
    }

    void blockedListIsSharedAndReleased() {
        block(vera.id);
        auto first = moderation().blockedUsers();
        auto second = moderation().blockedUsers();
        QCOMPARE(first.get(), second.get());
        QTRY_VERIFY(first->hasValue());
        QCOMPARE(first->value()->size(), 1);

        // Let go by every holder: the next one asks the server again.
        block(oleg.id);
        // Both holders have to let go. With either pointer still alive, the next request would get
        // the same list with its old single entry.
        first.reset();
        second.reset();
        auto later = moderation().blockedUsers();
        // Checked before the event loop runs: a loading state proves that this is a new list and
        // not the earlier value handed out again.
        QVERIFY(later->isLoading());
        QTRY_VERIFY(later->hasValue());
        QCOMPARE(later->value()->size(), 2);
    }

    // A reload keeps the list until its answer; only the newest of overlapping reloads is written.
    void reloadKeepsTheListAndTheNewestAnswerWins() {
        block(vera.id);
        auto list = moderation().blockedUsers();
        QTRY_VERIFY(list->hasValue());
        // Created after the first load, so it counts only what the reloads change.
        QSignalSpy changes(list.get(), &AsyncState::changed);
        block(oleg.id);
        // Set after block(oleg.id), because that call also requests /blocks and would have used up
        // the single failure meant for the first reload.
        fx->server.faults().failNext(QStringLiteral("/blocks"), 1, 500, QStringLiteral("boom"));
        moderation().invalidateBlockedUsers();  // fails, but is overtaken
        moderation().invalidateBlockedUsers();
        // Both reloads are under way but no answer has been handled, so the old list of one is
        // still readable.
        QVERIFY(list->hasValue());
        QCOMPARE(list->value()->size(), 1);
        // The macro evaluates this repeatedly. The -1 avoids dereferencing a missing value and can
        // never equal the expected 2.
        QTRY_COMPARE(list->hasValue() ? list->value()->size() : -1, 2);
        // Leaves time for a late failure of the overtaken reload to do harm before the value is
        // checked again.
        QTest::qWait(100);
        QVERIFY(list->hasValue());
        // One change for two reloads: neither starting them nor the failed answer was signalled,
        // only the newest result.
        QCOMPARE(changes.size(), 1);
    }

    void screenShowsEachStateOfTheList() {
        BlockedUsersState screen(fx->services(), fx->chats.get());
        // Read before the event loop has run, so the first request cannot have been answered yet.
        QCOMPARE(screen.status(), QStringLiteral("loading"));
        QTRY_COMPARE(screen.status(), QStringLiteral("empty"));

        block(vera.id);
        block(oleg.id);
        // Has to follow the two blocks, which would otherwise take the failure intended for
        // retry().
        fx->server.faults().failNext(QStringLiteral("/blocks"), 1, 500, QStringLiteral("boom"));
        screen.retry();
        QTRY_COMPARE(screen.status(), QStringLiteral("failed"));
        screen.retry();
        QTRY_COMPARE(screen.status(), QStringLiteral("list"));
        // Newest block first: vera was blocked before oleg, so oleg leads.
        QCOMPARE(idsOf(screen.users()), (QStringList{oleg.id, vera.id}));
        const QVariantMap nameless = screen.users().first().toMap();
        QCOMPARE(nameless.value(QStringLiteral("displayName")).toString(), QStringLiteral("oleg"));
        // A user without an avatar reaches QML as an empty string, not as a missing value the
        // screen would have to handle.
        QCOMPARE(nameless.value(QStringLiteral("avatarKey")).toString(), QString());
    }

    void unblockFromTheScreen() {
        block(vera.id);
        block(oleg.id);
        BlockedUsersState screen(fx->services(), fx->chats.get());
        QTRY_COMPARE(screen.status(), QStringLiteral("list"));

        screen.unblock(vera.id);
        QTRY_COMPARE(fx->lastMessage(), QStringLiteral("Пользователь разблокирован"));
        // Polled as well, because the message and the refreshed list need not arrive together.
        QTRY_COMPARE(idsOf(screen.users()), QStringList{oleg.id});

        fx->screens->messages().dismiss();
        // An unblock requests /blocks/ followed by the user id, so the fault names that path and
        // not the one of the list.
        fx->server.faults().failNext(QStringLiteral("/blocks/") + oleg.id, 1, 500,
                                     QStringLiteral("boom"));
        screen.unblock(oleg.id);
        QTRY_COMPARE(fx->lastMessage(), QStringLiteral("Не удалось разблокировать"));
        // A failed unblock leaves the entry in place, so the user can try again.
        QCOMPARE(idsOf(screen.users()), QStringList{oleg.id});
    }

    // The screen closed while the unblock waits: no message, but the list others hold reloads.
    void unblockAfterTheScreenIsGone() {
        block(vera.id);
        // Keeps the shared list alive once the screen is gone; without another holder there would
        // be nothing left to observe reloading.
        auto held = moderation().blockedUsers();
        QTRY_VERIFY(held->hasValue());
        auto screen = std::make_unique<BlockedUsersState>(fx->services(), fx->chats.get());
        screen->unblock(vera.id);
        // Destroyed before control returns to the event loop, so the answer is certain to arrive
        // after the screen has gone.
        screen.reset();
        QTRY_COMPARE(held->hasValue() ? held->value()->size() : -1, 0);
        // The absence of a message cannot be polled for, so the test waits a little and then
        // checks that none was shown.
        QTest::qWait(100);
        QCOMPARE(fx->lastMessage(), QString());
    }

    void reportSheetSends_data() {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("message");
        QTest::newRow("sent") << false << QStringLiteral("Жалоба отправлена");
        QTest::newRow("refused") << true << QStringLiteral("Не удалось отправить жалобу");
    }

    void reportSheetSends() {
        QFETCH(bool, fails);
        QFETCH(QString, message);
        // Only the "refused" row sets the fault; in the other the report reaches the server
        // normally.
        if (fails)
            fx->server.faults().failNext(QStringLiteral("/reports"), 1, 500,
                                         QStringLiteral("boom"));
        ReportSheetState sheet(fx->services(), fx->chats.get());
        // Set by name, as QML does. Qt turns an unknown name into a dynamic property without
        // complaint, so these strings must match the declared ones.
        sheet.setProperty("targetType", QStringLiteral("user"));
        sheet.setProperty("targetUserId", vera.id);
        // Pins the number of reasons and their order: csam has to stay third.
        QCOMPARE(sheet.reasons().size(), 5);
        QCOMPARE(sheet.reasons().at(2).toMap().value(QStringLiteral("code")).toString(),
                 QStringLiteral("csam"));
        QSignalSpy ended(&sheet, &ReportSheetState::ended);
        sheet.send(QStringLiteral("spam"), QStringLiteral("  "));
        // The sheet ends exactly once in both rows, so a failed report closes it too and only the
        // message differs.
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(fx->lastMessage(), message);
    }

    // Several messages given (an album's photos): each is reported, with the same reason.
    void reportSheetReportsEachMessage() {
        FriendClient buddy(fx->server);
        // The friend's socket has to be connected before anything is sent over it.
        QVERIFY(waitConnected(*buddy.ws));
        const QString me = fx->chats->currentUserId();
        QString dialog;
        // Stores the id as a side effect, so it can be polled until the chat list contains the
        // dialog.
        const auto dialogFound = [&] {
            for (const Chat& chat : fx->chats->chatsList()->items())
                if (chat.displayName(me) == QStringLiteral("Друг Veltro")) dialog = chat.id;
            return !dialog.isEmpty();
        };
        QTRY_VERIFY_WITH_TIMEOUT(dialogFound(), 10000);
        buddy.send(dialog, QStringLiteral("первое"));
        buddy.send(dialog, QStringLiteral("второе"));
        QStringList serverIds;
        // Polled until both messages are stored with server ids. The list is cleared each time, or
        // a poll that found one followed by one that found two would leave three.
        const auto bothStored = [&] {
            serverIds.clear();
            for (const Message& m : awaitTask(fx->store->getMessages(dialog))) {
                const bool ours =
                    m.text == QStringLiteral("первое") || m.text == QStringLiteral("второе");
                if (ours && m.serverId) serverIds << *m.serverId;
            }
            return serverIds.size() == 2;
        };
        QTRY_VERIFY_WITH_TIMEOUT(bothStored(), 10000);
        ReportSheetState sheet(fx->services(), fx->chats.get());
        sheet.setProperty("targetType", QStringLiteral("message"));
        sheet.setProperty("targetMessageIds", serverIds);
        QSignalSpy ended(&sheet, &ReportSheetState::ended);
        sheet.send(QStringLiteral("spam"), QString());
        // Two messages are reported but the sheet ends once, after the whole batch.
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(fx->lastMessage(), QStringLiteral("Жалоба отправлена"));
        QStringList reported;
        for (const AdminReport& report : awaitTask(AdminApi(fx->client).reports())) {
            QCOMPARE(report.reason, QStringLiteral("spam"));
            reported << report.targetMessageId.value_or(QString());
        }
        // Sorted on both sides because the order of the reports does not matter here. Equal lists
        // also rule out a message reported twice or left out.
        reported.sort();
        serverIds.sort();
        QCOMPARE(reported, serverIds);
    }

    // The caller's screen went away while the report was sent: the result still shows.
    void reportResultShowsAfterTheSheetIsGone() {
        auto sheet = std::make_unique<ReportSheetState>(fx->services(), fx->chats.get());
        sheet->setProperty("targetType", QStringLiteral("user"));
        sheet->setProperty("targetUserId", vera.id);
        sheet->send(QStringLiteral("abuse"), QStringLiteral("грубит"));
        // Destroyed with the request still waiting. Unlike the blocked users screen, which stays
        // silent once closed, the sheet still has to announce the result.
        sheet.reset();
        QTRY_COMPARE(fx->lastMessage(), QStringLiteral("Жалоба отправлена"));
    }
};

// These tests create QML engines and screen states, so they run with the full application object.
QTEST_MAIN(TestModerationStates)
#include "test_moderation_states.moc"
