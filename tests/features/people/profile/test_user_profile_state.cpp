// The profile sheet's state over the demo account: what it shows of the given user and of the
// server's fresh copy, its actions (the dialog, calls, mute, block, copy, search, the own
// profile), their failures, the sheet gone while a request waits and second taps while busy.
#include "chat_screens_fixture.h"
#include "core/router/app_router.h"
#include "core/ui/transient_messages.h"
#include "features/chats/data/local/local_store.h"
#include "features/chats/providers/chat_list_model.h"
#include "features/moderation/moderation_providers.h"
#include "features/people/ui/profile/user_profile_state.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace veltro;
using namespace veltro::test;

namespace {

// An empty name stays in the record as an empty string instead of being left out; the "no name"
// row below uses this to see the title fall back to the username.
QVariantMap userRecord(const QString& id, const QString& username, const QString& name) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("username"), username},
            {QStringLiteral("name"), name}};
}

// What a test's call service saw and answers.
struct CallsSeen {
    // The defaults are a call that goes through: access granted and the call started. A test only
    // sets what it wants refused.
    CallPermissionResult permission = CallPermissionResult::Granted;
    bool starts = true;
    // Tells a call stopped by the permission (1) from one that never got as far as asking (0).
    int checks = 0;
    QStringList started;  // "chatId userId peerName video" per start
};

// Both lambdas share one CallsSeen with the test, so the test can set the answers beforehand and
// read what was asked afterwards. The captured pointer lives in the lambda, not in the coroutine's
// frame, so if an await is ever added before `seen` is used, the ProfileCalls object has to
// outlive the wait.
ProfileCalls callsOf(std::shared_ptr<CallsSeen> seen) {
    return {
        [seen](bool) -> QCoro::Task<CallPermissionResult> {
            ++seen->checks;
            co_return seen->permission;
        },
        [seen](QString chatId, QString userId, QString peerName, bool video) -> QCoro::Task<bool> {
            // The attempt is noted before the answer is given, so a call that fails to start is
            // listed too. One arg() call fills all four places at once, so a "%1" inside a name
            // would not be replaced a second time.
            seen->started << QStringLiteral("%1 %2 %3 %4")
                                 .arg(chatId, userId, peerName, video ? "video" : "audio");
            co_return seen->starts;
        }};
}

}  // namespace

// Each test drives a UserProfileState directly, without QML, over a fixture that init() builds and
// cleanup() drops, so accounts, blocks and the router's history start afresh for every data row.
// Results are read where they land: in the sheet's properties and signals, the router, the
// fixture's last message, the local store or the server itself.
class TestUserProfileState : public QObject {
    Q_OBJECT
    std::unique_ptr<ChatScreensFixture> fx;
    server::TestAccount vera;  // a stranger to the demo user: no dialog yet

    // The id is set last, so whatever setting it starts already finds the given user and chat. The
    // sheet works over the fixture's services; as a local of the test it is gone before cleanup()
    // drops them. Resetting the returned pointer plays the sheet being closed.
    std::unique_ptr<UserProfileState> sheetFor(const QString& userId, const QVariant& user = {},
                                               const QString& chatId = {}) {
        auto sheet = std::make_unique<UserProfileState>(fx->services(), fx->chats.get());
        sheet->setUser(user);
        sheet->setChatId(chatId);
        sheet->setUserId(userId);
        return sheet;
    }
    Router& router() { return fx->screens->router(); }
    // The demo user's dialog with the friend (not the saved messages, a dialog with oneself).
    std::optional<Chat> friendDialog() {
        const QString me = fx->chats->currentUserId();
        for (const Chat& chat : fx->chats->chatsList()->items()) {
            // The peer is optional, so it is tested before its id is read. friendId() counts on
            // this: a chat returned from here has a peer, and it dereferences that without asking
            // again.
            const std::optional<User> peer = chat.peer(me);
            if (chat.type == QLatin1String("dialog") && peer && peer->id != me) return chat;
        }
        return std::nullopt;
    }
    // An empty string stands for "no such dialog", here and in dialogWithFriend().
    QString friendId() {
        const auto dialog = friendDialog();
        return dialog ? dialog->peer(fx->chats->currentUserId())->id : QString();
    }
    QString dialogWithFriend() {
        const auto dialog = friendDialog();
        return dialog ? dialog->id : QString();
    }
    // Vera's own profile fields, as she saved them.
    void fillVerasProfile() {
        // "/users/me" is whoever holds the token, so Vera gets a token storage and a client of her
        // own. The demo user's client in the fixture stays signed in as before.
        auto tokens = std::make_shared<InMemoryTokenStorage>();
        awaitTask(tokens->writeTokens(vera.accessToken, vera.refreshToken));
        ApiClient client(tokens, ApiClientSettings{fx->server.origin()});
        const QJsonObject fields{{"name", "Вера Петрова"},
                                 {"bio", "Люблю горы"},
                                 {"phone", "+7 900 000-00-00"},
                                 {"publicEmail", "vera@mail.test"}};
        awaitTask(client.http().patch(QStringLiteral("/users/me"), JsonBody(fields)));
    }

private slots:
    // Runs before every test function and every data row. If a check in here fails, Qt Test does
    // not run the test itself.
    void init() {
        fx = std::make_unique<ChatScreensFixture>();
        QVERIFY(fx->startDemo());
        QVERIFY(fx->waitForTheConnectedSync());
        vera = fx->server.createAccount(QStringLiteral("vera@example.test"), QStringLiteral("vera"),
                                        QStringLiteral("secret-pass"), QStringLiteral("Вера"));
        ChatListModel* list = fx->chats->chatsList();
        // friendDialog() reads the list as it is, without waiting, so the list has to be filled
        // before a test begins. The wait gives up after ten seconds.
        QVERIFY(
            QTest::qWaitFor([list] { return !list->loading() && list->rowCount() >= 5; }, 10000));
        // A known starting place: tests that open something compare the depth and location with
        // what they were here.
        router().go(QStringLiteral("/chats"));
    }
    void cleanup() { fx.reset(); }

    // The old name is compared at once, before the event loop can deliver the server's answer;
    // only the second title is waited for. Once that one has arrived, the other fields are
    // compared without a wait, since they belong to the same copy.
    void showsTheGivenUserThenTheFreshCopy() {
        fillVerasProfile();
        auto sheet = sheetFor(
            vera.id, userRecord(vera.id, QStringLiteral("vera"), QStringLiteral("Старое имя")));
        QCOMPARE(sheet->title(), QStringLiteral("Старое имя"));
        QTRY_COMPARE(sheet->title(), QStringLiteral("Вера Петрова"));
        QCOMPARE(sheet->usernameLine(), QStringLiteral("@vera"));
        QCOMPARE(sheet->bio(), QStringLiteral("Люблю горы"));
        QCOMPARE(sheet->publicEmail(), QStringLiteral("vera@mail.test"));
        QCOMPARE(sheet->phone(), QString());  // the server keeps it to Vera
        QVERIFY(!sheet->ownProfile());
    }

    // The server's copy fails (silently): what the opener gave stays.
    void titleAndUsernameLine_data() {
        QTest::addColumn<QVariant>("given");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("usernameLine");
        QTest::addColumn<QString>("displayName");
        QTest::newRow("name and username") << QVariant(userRecord("x", "vera", "Вера")) << "Вера"
                                           << "@vera"
                                           << "Вера";
        // With no name the username moves up into the title and its own line goes empty, so
        // "@vera" is not shown twice. The display name is the bare "vera", without the at sign.
        QTest::newRow("no name") << QVariant(userRecord("x", "vera", "")) << "@vera"
                                 << ""
                                 << "vera";
        // With neither name nor username, all that is left of the title is the "@" before an empty
        // username.
        QTest::newRow("no user at all") << QVariant() << "@"
                                        << ""
                                        << "";
        // A plain string is not taken for a username: it gives the same result as no user at all.
        QTest::newRow("not a user record") << QVariant(QStringLiteral("vera")) << "@"
                                           << ""
                                           << "";
    }
    void titleAndUsernameLine() {
        QFETCH(QVariant, given);
        QFETCH(QString, title);
        QFETCH(QString, usernameLine);
        QFETCH(QString, displayName);
        // Set before the sheet exists, because the sheet asks for its user as soon as it has the
        // id. The path uses Vera's id, not the "x" of the given record: the request follows
        // setUserId().
        fx->server.faults().failNext(QStringLiteral("/users/") + vera.id, 1, 500,
                                     QStringLiteral("boom"));
        auto sheet = sheetFor(vera.id, given);
        QTest::qWait(200);  // the refresh has failed by now
        QCOMPARE(sheet->title(), title);
        QCOMPARE(sheet->usernameLine(), usernameLine);
        QCOMPARE(sheet->displayName(), displayName);
        QCOMPARE(fx->lastMessage(), QString());
    }

    // No user is given, so the title can only come from the server, and waiting for it puts the
    // later comparisons after the answer. Unlike Vera's phone in the test above, the account's own
    // phone is shown.
    void ownProfileShowsNoPresence() {
        awaitTask(fx->client->http().patch(QStringLiteral("/users/me"),
                                           JsonBody(QJsonObject{{"phone", "+7 911 000-11-22"}})));
        auto sheet = sheetFor(fx->chats->currentUserId());
        QTRY_COMPARE(sheet->title(), QStringLiteral("Демо Пользователь"));
        QCOMPARE(sheet->phone(), QStringLiteral("+7 911 000-11-22"));
        QVERIFY(sheet->ownProfile());
        QCOMPARE(sheet->presenceText(), QString());
        QSignalSpy closes(sheet.get(), &UserProfileState::closeRequested);
        // Closing and moving on both happen within the call, so neither is waited for.
        sheet->editProfile();
        QCOMPARE(closes.size(), 1);
        QCOMPARE(router().location(), QStringLiteral("/settings/profile"));
    }

    // "Написать" for a stranger: the dialog opens by id and title and is not stored.
    void openDialogPushesTheChatWithoutStoringIt() {
        auto sheet =
            sheetFor(vera.id, userRecord(vera.id, QStringLiteral("vera"), QStringLiteral("Вера")));
        QSignalSpy closes(sheet.get(), &UserProfileState::closeRequested);
        const int depth = router().depth();
        sheet->openDialog();
        // The flag is up as soon as openDialog() returns, while the request is still on its way.
        // This is what makes second taps harmless.
        QVERIFY(sheet->busy());
        QTRY_COMPARE(closes.size(), 1);
        QCOMPARE(router().depth(), depth + 1);
        QVERIFY(router().location().startsWith(QStringLiteral("/chats/")));
        // "/chats/" is seven characters long, so "/chats/abc" gives "abc".
        const QString chatId = router().location().mid(7);
        // Inside the shell the chat is an inner page with arguments of its own; otherwise they
        // belong to the whole screen. The test accepts either.
        const QVariantMap arguments =
            router().inShell() ? router().innerArguments() : router().screenArguments();
        QCOMPARE(arguments.value(QStringLiteral("title")).toString(), QStringLiteral("Вера"));
        QCOMPARE(awaitTask(fx->store->getChat(chatId)), std::nullopt);
        QVERIFY(!sheet->busy());
    }

    // The three calls follow each other with no turn of the event loop between them, so the first
    // is surely still busy when the others come. One dialog opened means a depth of exactly one
    // more.
    void secondTapsAreIgnoredWhileBusy() {
        auto sheet = sheetFor(vera.id);
        const int depth = router().depth();
        sheet->openDialog();
        sheet->openDialog();
        sheet->toggleBlock();  // one action at a time, whichever it is
        QTRY_VERIFY(!sheet->busy());
        QCOMPARE(router().depth(), depth + 1);
        // Gives a block request sent by mistake time to reach the server before the list is read.
        QTest::qWait(100);
        auto blocked = ModerationProviders::of(*fx->chats).blockedUsers();
        QTRY_VERIFY(blocked->hasValue());
        QCOMPARE(blocked->value()->size(), 0);
    }

    void sheetGoneWhileTheDialogIsRequested_data() {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("message");
        QTest::newRow("answered: nothing opens") << false << QString();
        QTest::newRow("refused: the failure still shows")
            << true << QStringLiteral("Не удалось открыть диалог");
    }
    // The sheet is destroyed right after the request goes out. A good answer must then not move
    // the user to a chat, while a failure is still told, because the message belongs to the screen
    // and not to the sheet.
    void sheetGoneWhileTheDialogIsRequested() {
        QFETCH(bool, fails);
        QFETCH(QString, message);
        if (fails)
            fx->server.faults().failNext(QStringLiteral("/chats"), 1, 500, QStringLiteral("boom"));
        const QString before = router().location();
        auto sheet = sheetFor(vera.id);
        sheet->openDialog();
        sheet.reset();
        // A fixed wait, because in one of the rows the expected result is that nothing happens,
        // which leaves nothing to wait for.
        QTest::qWait(300);
        QCOMPARE(router().location(), before);
        QCOMPARE(fx->lastMessage(), message);
    }

    // After a failure the sheet is neither closed nor busy, so the same button can be tried again.
    void openDialogFailureLeavesTheSheetOpen() {
        fx->server.faults().failNext(QStringLiteral("/chats"), 1, 500, QStringLiteral("boom"));
        auto sheet = sheetFor(vera.id);
        QSignalSpy closes(sheet.get(), &UserProfileState::closeRequested);
        sheet->openDialog();
        QTRY_COMPARE(fx->lastMessage(), QStringLiteral("Не удалось открыть диалог"));
        QCOMPARE(closes.size(), 0);
        QVERIFY(!sheet->busy());
    }

    // The rows show where the sheet closes: once access is granted, even if the call then fails to
    // start, and not when access is refused. The refusal names the camera only for a video call.
    void calls_data() {
        QTest::addColumn<bool>("withChat");
        QTest::addColumn<bool>("video");
        QTest::addColumn<int>("permission");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("message");
        const int granted = int(CallPermissionResult::Granted);
        const int denied = int(CallPermissionResult::Denied);
        const int never = int(CallPermissionResult::PermanentlyDenied);
        QTest::newRow("started in the known dialog")
            << true << false << granted << true << true << "";
        QTest::newRow("the dialog is found first")
            << false << true << granted << true << true << "";
        QTest::newRow("not started")
            << true << false << granted << false << true
            << "Не удалось начать звонок (нет доступа к камере/микрофону?)";
        QTest::newRow("microphone refused")
            << true << false << denied << true << false << "Для звонка нужен доступ к микрофону";
        QTest::newRow("camera refused for good") << false << true << never << true << false
                                                 << "Для звонка нужен доступ к камере и микрофону";
    }
    void calls() {
        QFETCH(bool, withChat);
        QFETCH(bool, video);
        QFETCH(int, permission);
        QFETCH(bool, starts);
        QFETCH(bool, closes);
        QFETCH(QString, message);
        const QString friendChat = dialogWithFriend();
        QVERIFY(!friendChat.isEmpty());
        auto seen = std::make_shared<CallsSeen>();
        seen->permission = CallPermissionResult(permission);
        seen->starts = starts;
        auto sheet = sheetFor(friendId(), {}, withChat ? friendChat : QString());
        sheet->setCalls(callsOf(seen));
        // The peer's name is passed on to the call, and without a given user it is empty until the
        // server's copy arrives. Calling earlier would not record "Друг Veltro".
        QTRY_COMPARE(sheet->displayName(), QStringLiteral("Друг Veltro"));
        QSignalSpy closed(sheet.get(), &UserProfileState::closeRequested);
        sheet->call(video);
        QTRY_VERIFY(!sheet->busy());
        QCOMPARE(seen->checks, 1);
        QCOMPARE(closed.size(), closes ? 1 : 0);
        // Without a chat id the server's dialog with the user is the one called in.
        const QString expected = QStringLiteral("%1 %2 Друг Veltro %3")
                                     .arg(friendChat, friendId(), video ? "video" : "audio");
        // In these rows the sheet closes exactly when a start was attempted, so `closes` also
        // decides whether a record is expected. The "not started" row has one too.
        QCOMPARE(seen->started, closes ? QStringList{expected} : QStringList());
        QCOMPARE(fx->lastMessage(), message);
    }

    // The order of a call is dialog, permission, start. With no dialog to call in, the user is not
    // even asked for the microphone, hence zero checks.
    void callWithoutADialogThatCannotBeMade() {
        fx->server.faults().failNext(QStringLiteral("/chats"), 1, 500, QStringLiteral("boom"));
        auto seen = std::make_shared<CallsSeen>();
        auto sheet = sheetFor(vera.id);
        sheet->setCalls(callsOf(seen));
        sheet->call(false);
        QTRY_COMPARE(fx->lastMessage(), QStringLiteral("Не удалось открыть диалог"));
        QCOMPARE(seen->checks, 0);
    }

    void blockAndUnblock() {
        auto sheet = sheetFor(vera.id);
        // The value is compared without a retry, so the sheet gets a moment to load first.
        QTest::qWait(100);
        QVERIFY(!sheet->blocked());
        sheet->toggleBlock();
        QTRY_COMPARE(fx->lastMessage(), QStringLiteral("Пользователь заблокирован"));
        QTRY_VERIFY(sheet->blocked());
        // Asks the server instead of the sheet, which shows that the block was really stored.
        QCOMPARE(awaitTask(ModerationProviders::of(*fx->chats).api().listBlocks()).size(), 1);

        // Clears the bar, so the next message checked belongs to the next step.
        fx->screens->messages().dismiss();
        sheet->toggleBlock();
        QTRY_COMPARE(fx->lastMessage(), QStringLiteral("Пользователь разблокирован"));
        QTRY_VERIFY(!sheet->blocked());
        QCOMPARE(awaitTask(ModerationProviders::of(*fx->chats).api().listBlocks()).size(), 0);

        fx->screens->messages().dismiss();
        // The user is unblocked at this point, so the third toggle is a block that the server
        // refuses. The sheet must stay at "not blocked" and not run ahead of the answer.
        fx->server.faults().failNext(QStringLiteral("/blocks"), 1, 500, QStringLiteral("boom"));
        sheet->toggleBlock();
        QTRY_COMPARE(fx->lastMessage(), QStringLiteral("Не удалось выполнить действие"));
        QVERIFY(!sheet->blocked());
    }

    // The block lands and is told even when the sheet was closed meanwhile.
    void blockAfterTheSheetIsGone() {
        auto sheet = sheetFor(vera.id);
        sheet->toggleBlock();
        sheet.reset();
        QTRY_COMPARE(fx->lastMessage(), QStringLiteral("Пользователь заблокирован"));
        QCOMPARE(awaitTask(ModerationProviders::of(*fx->chats).api().listBlocks()).size(), 1);
    }

    void muteFollowsTheStoredChat() {
        const QString chatId = dialogWithFriend();
        auto sheet = sheetFor(friendId(), {}, chatId);
        QTRY_VERIFY(!sheet->muted());
        sheet->toggleMute();
        QTRY_VERIFY(sheet->muted());
        // The sheet follows the chat in the local store, so the store has to hold the change as
        // well, not just the sheet.
        QVERIFY(awaitTask(fx->store->getChat(chatId))->muted);
        sheet->toggleMute();
        QTRY_VERIFY(!sheet->muted());
    }

    // The value goes to the clipboard as it is; the label is used only for the message, so
    // "Телефон" gives "Телефон скопирован".
    void copyPutsTheValueOnTheClipboard() {
        auto sheet = sheetFor(vera.id);
        sheet->copy(QStringLiteral("+7 900 000-00-00"), QStringLiteral("Телефон"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("+7 900 000-00-00"));
        QCOMPARE(fx->lastMessage(), QStringLiteral("Телефон скопирован"));
    }

    // Both signals write into one list, because two separate spies would count them without
    // showing which came first. The connections are direct, so the list is complete when search()
    // returns.
    void searchClosesFirst() {
        auto sheet = sheetFor(vera.id);
        QStringList order;
        connect(sheet.get(), &UserProfileState::closeRequested, this, [&] { order << "close"; });
        connect(sheet.get(), &UserProfileState::searchRequested, this, [&] { order << "search"; });
        sheet->search();
        QCOMPARE(order, (QStringList{"close", "search"}));
    }
};

QTEST_MAIN(TestUserProfileState)
#include "test_user_profile_state.moc"
