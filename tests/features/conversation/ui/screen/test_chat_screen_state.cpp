// The chat screen's state against the stand-in server's demo seed: a chat that arrives after
// the screen opened, closing exactly the removed chat's page, blocking the peer (confirmed,
// dismissed, refused, or answered after the screen went), a message the server refuses, calls
// through the permission check, the pinned message and who may unpin it, the unread count of the
// other chats and the back rule.
#include "chat_screens_fixture.h"
#include "core/router/app_router.h"
#include "core/ui/transient_messages.h"
#include "features/chats/data/sync_service.h"
#include "features/chats/providers/chat_list_model.h"
#include "features/chats/providers/qml_records.h"
#include "features/conversation/ui/screen/chat_screen_state.h"
#include "features/moderation/moderation_api.h"
#include "friend_client.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QTest>

using namespace veltro;
using test::awaitTask;

namespace {

// A block request that ends when the test says so.
struct PendingBlock : QObject {
    Q_OBJECT
public:
    // Filled before the coroutine suspends, so a test can read it right after the call that
    // started the request.
    QStringList asked;
    // Read only when the coroutine resumes, so it has to be set before finish() is called.
    bool fail = false;
    void finish() { emit finished(); }
    // The task starts at once, notes the id and then stays suspended until finish() emits the
    // signal. The id is taken by value because the coroutine outlives the call that made it.
    QCoro::Task<void> block(QString userId) {
        asked.append(userId);
        co_await qCoro(this, &PendingBlock::finished);
        // The exception is kept in the task and rethrown where the state awaits it, which is how
        // the refused row reaches the state's failure path.
        if (fail) throw std::runtime_error("refused");
    }
signals:
    void finished();
};

// A call service that answers as the test set it.
struct ScriptedCalls {
    // The defaults describe a call that succeeds. init() goes back to them with calls = {}, so a
    // test sets only what differs.
    CallPermissionResult permission = CallPermissionResult::Granted;
    bool starts = true;
    // One entry per permission check, so an empty list proves that no check was made and a list of
    // one that it was not repeated.
    QList<bool> checkedVideo;
    QStringList started;  // "chatId userId name video"
};

}  // namespace

class TestChatScreenState : public QObject {
    Q_OBJECT

    std::unique_ptr<test::ChatScreensFixture> fx;
    // A member, not a local of the test, because the service lambdas reach it through this and a
    // pending request must survive the screen state that started it.
    PendingBlock blocks;
    ScriptedCalls calls;

    Router& router() { return fx->screens->router(); }
    QString me() { return fx->chats->currentUserId(); }
    // Returns a copy of the chat as the list holds it now, so a test calls again when it needs
    // later values. The name is resolved for the signed-in user, which is how a dialog is found
    // under its peer's name. Without a match the result is an empty Chat, not a failure.
    Chat chatTitled(const QString& title) {
        for (const Chat& chat : fx->chats->chatsList()->items())
            if (chat.displayName(me()) == title) return chat;
        return {};
    }
    // Gives the state services that answer from blocks and calls. The lambdas capture this and
    // read the script when they run, so a test may change it after the state has been built.
    ChatPeerServices scriptedServices() {
        ChatPeerServices services;
        services.block = [this](QString userId) { return blocks.block(std::move(userId)); };
        // A coroutine lambda reaches its captures through the lambda object, which could be gone
        // after a suspension. This body never suspends, so it has finished before the call
        // returns. The same holds for startCall below.
        services.checkCallPermissions = [this](bool video) -> QCoro::Task<CallPermissionResult> {
            calls.checkedVideo.append(video);
            co_return calls.permission;
        };
        services.startCall = [this](QString chatId, QString userId, QString name,
                                    bool video) -> QCoro::Task<bool> {
            // The three strings go in with one arg() call and leave %4 for the flag, which prints
            // as 1 for video and 0 for audio.
            calls.started.append(
                QStringLiteral("%1 %2 %3 %4").arg(chatId, userId, name).arg(video));
            co_return calls.starts;
        };
        return services;
    }
    // Does not wait for the chat, so it also serves the tests where the chat is missing or does
    // not matter. openedAt() is the variant that waits.
    std::unique_ptr<ChatScreenState> screenOf(const QString& chatId, const QVariant& title = {}) {
        auto state =
            std::make_unique<ChatScreenState>(fx->services(), fx->chats.get(), scriptedServices());
        // The title goes in before the id, so the state already has its fallback when it starts
        // looking for the chat.
        state->setRouteTitle(title);
        state->setChatId(chatId);
        return state;
    }
    std::unique_ptr<ChatScreenState> openedAt(const Chat& chat) {
        auto state = screenOf(chat.id);
        // QTRY_VERIFY leaves the function with a plain return when it fails, which does not
        // compile in a function that returns a value. The lambda called on the spot gives it a
        // void one. After a timeout the failure is recorded, but the caller still gets a state
        // without a chat.
        [&] { QTRY_VERIFY(state->hasChat()); }();
        return state;
    }

private slots:
    // Each data row gets a fresh fixture, so a chat deleted, blocked or pinned in one row cannot
    // affect the next.
    void init() {
        // PendingBlock is a QObject and cannot be assigned, so its fields are reset one by one,
        // unlike calls.
        blocks.asked.clear();
        blocks.fail = false;
        calls = {};
        fx = std::make_unique<test::ChatScreensFixture>();
        QVERIFY(fx->startDemo());
        // The tests look chats up by title straight away, so all five seeded chats must be listed
        // first. The first sync gets ten seconds instead of the default five.
        QTRY_COMPARE_WITH_TIMEOUT(fx->chats->chatsList()->count(), 5, 10000);
        // Puts every test on the same starting page, which the depth and location checks rely on.
        router().go(QStringLiteral("/chats"));
    }
    // The screen states are locals of the test functions and hold a plain pointer to fx->chats.
    // They are gone by the time this runs, so the fixture goes last.
    void cleanup() { fx.reset(); }

    void chatArrivingLateReplacesTheRouteTitle_data() {
        QTest::addColumn<QVariant>("routeTitle");
        QTest::addColumn<QString>("shownFirst");
        QTest::newRow("with the route's title")
            << QVariant(QStringLiteral("Из поиска")) << "Из поиска";
        // A QVariant holding nullptr is what a QML null arrives as. It must count as no title and
        // give the general word for a chat, not an empty header.
        QTest::newRow("without one") << QVariant::fromValue(nullptr) << "Чат";
        // U+202E reverses the text after it and U+2069 closes an isolate. Both must be dropped, so
        // the expected title is the same as in the first row.
        QTest::newRow("without its direction controls")
            << QVariant(QStringLiteral("Из\u202E поиска\u2069")) << "Из поиска";
    }
    void chatArrivingLateReplacesTheRouteTitle() {
        QFETCH(QVariant, routeTitle);
        QFETCH(QString, shownFirst);
        // No seeded chat has this id, so the state has only the route's title to show.
        auto state = screenOf(QStringLiteral("later"), routeTitle);
        QTest::qWait(50);  // the store has answered: no such chat
        QVERIFY(!state->hasChat());
        QCOMPARE(state->title(), shownFirst);
        QVERIFY(state->peer() == std::nullopt);
        QCOMPARE(state->menuEntries().size(), 1);  // search alone: no peer actions
        QCOMPARE(state->titleTarget(), QString());

        // A copy of the friend's dialog under the missing id. It brings a peer along, which is
        // what the peer actions and the title target need.
        Chat arriving = chatTitled(QStringLiteral("Друг Veltro"));
        arriving.id = QStringLiteral("later");
        awaitTask(fx->store->upsertChat(arriving));
        QTRY_COMPARE(state->title(), QStringLiteral("Друг Veltro"));
        QVERIFY(state->peer().has_value());
        QCOMPARE(state->titleTarget(), QStringLiteral("dialog"));
        // From one entry to six: search is joined by the entries that need a peer, which are the
        // profile, the two calls, the report and the block.
        QCOMPARE(state->menuEntries().size(), 6);
    }

    // Pages from the bottom; the screen's chat is "X", the others are chats that stay.
    void removalClosesExactlyThisScreensPage_data() {
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("over the list: popped")
            << QStringList{"/chats", "X"} << QStringList{"/chats"};
        // The depth is 1 before and after, so in this row only the location shows that the page
        // was replaced by the list.
        QTest::newRow("alone: the chat list") << QStringList{"X"} << QStringList{"/chats"};
        QTest::newRow("over another chat: back to it") << QStringList{"Y", "X"} << QStringList{"Y"};
        // The user is looking at Y, so X stays in the stack beneath it and the depth remains 2.
        QTest::newRow("another page on top: left alone")
            << QStringList{"X", "Y"} << QStringList{"X", "Y"};
        // The chat's information page over it leaves with it.
        QTest::newRow("its information over it: both closed")
            << QStringList{"/chats", "X", "X info"} << QStringList{"/chats"};
        // This path is not one of the symbolic names, so location() passes it on unchanged. It is
        // an information page like "X info" but of another chat, so the page type alone must not
        // be enough to close it.
        QTest::newRow("another chat's information on top: left alone")
            << QStringList{"X", "/groups/other"} << QStringList{"X", "/groups/other"};
    }
    void removalClosesExactlyThisScreensPage() {
        QFETCH(QStringList, pages);
        QFETCH(QStringList, after);
        const QString x = chatTitled(QStringLiteral("Команда Veltro")).id;
        const QString y = chatTitled(QStringLiteral("Друг Veltro")).id;
        // Turns the symbolic names of the rows into real paths and returns anything else as it is.
        // The same mapping builds the stack and the expected top page, so the rows need no ids.
        const auto location = [&](const QString& page) {
            return page == QLatin1String("X")        ? QStringLiteral("/chats/") + x
                   : page == QLatin1String("Y")      ? QStringLiteral("/chats/") + y
                   : page == QLatin1String("X info") ? QStringLiteral("/groups/") + x
                                                     : page;
        };
        // go() starts a new stack and push() adds to it, so the depth equals the number of pages
        // in the row.
        router().go(location(pages.first()));
        for (int i = 1; i < pages.size(); ++i) router().push(location(pages.at(i)));
        // Only X gets a screen state. The other pages exist just as router entries, and the state
        // has to decide from the router alone.
        auto state = openedAt(chatTitled(QStringLiteral("Команда Veltro")));

        awaitTask(fx->store->deleteChat(x));
        QTRY_VERIFY(!state->hasChat());
        // In the rows where nothing may close, a retrying check would pass at once. The pause
        // gives a wrong close time to happen before the stack is compared.
        QTest::qWait(20);
        // Depth and top page together pin the result: "/chats", "X", "X info" must go from depth 3
        // to depth 1 at "/chats".
        QCOMPARE(router().depth(), after.size());
        QCOMPARE(router().location(), location(after.last()));
    }

    void blockingThePeer_data() {
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("screenGone");
        QTest::addColumn<QString>("message");
        QTest::newRow("confirmed") << true << false << false << "Пользователь заблокирован";
        QTest::newRow("dismissed: nothing is sent") << false << false << false << "";
        QTest::newRow("refused by the server")
            << true << true << false << "Не удалось заблокировать";
        // The request has been sent and cannot be taken back, but its answer finds no screen and
        // must show nothing.
        QTest::newRow("the screen went meanwhile") << true << false << true << "";
    }
    // Choosing the entry only emits the question. The request starts in answerBlock(true) and
    // stays open until blocks.finish(), which lets the test look at the busy state in between and
    // destroy the screen while the request is running.
    void blockingThePeer() {
        QFETCH(bool, confirmed);
        QFETCH(bool, fails);
        QFETCH(bool, screenGone);
        QFETCH(QString, message);
        const Chat dialog = chatTitled(QStringLiteral("Друг Veltro"));
        auto state = openedAt(dialog);
        const QString peer = state->peerId();
        QVERIFY(!peer.isEmpty());
        QSignalSpy asked(state.get(), &ChatScreenState::blockConfirmationRequested);
        state->chooseMenu(QStringLiteral("block"));
        // Compared without a wait, so the question has to be emitted within chooseMenu() itself.
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.at(0).at(0).toString(), QStringLiteral("Заблокировать Друг Veltro?"));
        QCOMPARE(asked.at(0).at(1).toString(),
                 QStringLiteral("Вы больше не будете получать сообщения от этого пользователя."));

        blocks.fail = fails;
        state->answerBlock(confirmed);
        if (!confirmed) {
            // Proves something absent: a request sent by mistake a little later would still be
            // caught here.
            QTest::qWait(20);
            QVERIFY(blocks.asked.isEmpty());
            QVERIFY(state->blockedUserIds().isEmpty());
            return;
        }
        // No wait here either: answerBlock() runs as far as the request before it returns.
        QCOMPARE(blocks.asked, QStringList{peer});
        QVERIFY(state->busy());
        // Destroys the state while its coroutine is suspended. When finish() resumes it, the code
        // after the await must not touch the destroyed state.
        if (screenGone) state.reset();
        blocks.finish();
        QTest::qWait(20);
        QCOMPARE(fx->lastMessage(), message);
        if (state) {
            // The peer joins the blocked ids only once the server has agreed. A refusal leaves the
            // list empty, and busy ends in both cases, or the screen would stay locked.
            QCOMPARE(state->blockedUserIds(), fails ? QStringList() : QStringList{peer});
            QVERIFY(!state->busy());
        }
    }

    // The friend blocked the demo, so the server refuses what the demo sends them, a queued
    // text as a location sent at once: the screen of that chat says so (the message alone would
    // only turn red), the screen of another chat not.
    void refusedMessageSaysItWasNotSent_data() {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("location");
        QTest::addColumn<QString>("message");
        const QString notSent = QStringLiteral("Не удалось отправить сообщение");
        QTest::newRow("a text, in its chat") << "Друг Veltro" << false << notSent;
        QTest::newRow("a location, in its chat") << "Друг Veltro" << true << notSent;
        // The message still goes to the friend's dialog. Only the open screen differs, so it must
        // stay silent about a failure elsewhere.
        QTest::newRow("a text, another chat shown") << "Команда Veltro" << false << "";
    }
    void refusedMessageSaysItWasNotSent() {
        QFETCH(QString, shown);
        QFETCH(bool, location);
        QFETCH(QString, message);
        // A second client on the same server, signed in as the friend. The block is therefore a
        // real one and the refusal comes from the server, not from a script.
        test::FriendClient buddy(fx->server);
        awaitTask(ModerationApi(buddy.api).block(me()));
        const Chat dialog = chatTitled(QStringLiteral("Друг Veltro"));
        auto state = openedAt(chatTitled(shown));
        const std::shared_ptr<SyncService> sync = fx->chats->syncService();
        if (location) {
            awaitTask(sync->sendLocation(dialog.id, 55.75, 37.61));
        } else {
            awaitTask(sync->sendText(dialog.id, QStringLiteral("Ты здесь?")));
        }
        const MessageKind kind = location ? MessageKind::location : MessageKind::text;
        // Looks for the user's own message of this kind with a negative seq, which a refused
        // message keeps. It reads the store on each call and returns false while there is no such
        // message, so QTRY_VERIFY can poll it.
        const auto failedInDialog = [&] {
            for (const Message& stored : awaitTask(fx->store->getMessages(dialog.id)))
                if (stored.kind == kind && stored.senderId == me() && stored.seq < 0)
                    return stored.status == MessageStatus::failed;
            return false;
        };
        // The failure has to be in the store first. In the row with another chat the expected text
        // is empty, and without this wait the last check would pass before the server had refused
        // anything.
        QTRY_VERIFY(failedInDialog());
        QTest::qWait(20);
        QCOMPARE(fx->lastMessage(), message);
    }

    void callsGoThroughThePermissionCheck_data() {
        QTest::addColumn<bool>("video");
        // The enum travels through the table as an int and is cast back in the test.
        QTest::addColumn<int>("permission");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<bool>("startAsked");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("refused");  // -1 none, 0 denied, 1 permanently
        const int granted = int(CallPermissionResult::Granted);
        const int denied = int(CallPermissionResult::Denied);
        const int never = int(CallPermissionResult::PermanentlyDenied);
        const QString failed =
            QStringLiteral("Не удалось начать звонок (нет доступа к камере/микрофону?)");
        QTest::newRow("audio started") << false << granted << true << true << "" << -1;
        QTest::newRow("video started") << true << granted << true << true << "" << -1;
        // The permission is there and the start is asked for, but the service answers false. This
        // is the one row that expects the failure text.
        QTest::newRow("granted but not started")
            << false << granted << false << true << failed << -1;
        // A refusal is reported by the signal, not by a message, so the text stays empty and the
        // start is never asked for.
        QTest::newRow("denied") << true << denied << true << false << "" << 0;
        QTest::newRow("permanently denied") << false << never << true << false << "" << 1;
    }
    void callsGoThroughThePermissionCheck() {
        QFETCH(bool, video);
        QFETCH(int, permission);
        QFETCH(bool, starts);
        QFETCH(bool, startAsked);
        QFETCH(QString, message);
        QFETCH(int, refused);
        // The scripted lambdas read these values when they are called, so they must be set before
        // the menu entry is chosen.
        calls.permission = CallPermissionResult(permission);
        calls.starts = starts;
        const Chat dialog = chatTitled(QStringLiteral("Друг Veltro"));
        auto state = openedAt(dialog);
        QSignalSpy refusals(state.get(), &ChatScreenState::callPermissionRefused);
        state->chooseMenu(video ? QStringLiteral("call_video") : QStringLiteral("call_audio"));
        // Compares the whole list: exactly one check, made for the kind of call that was chosen.
        QTRY_COMPARE(calls.checkedVideo, QList<bool>{video});
        // The check is recorded before its answer is handled. The pause lets the start, the
        // message or the refusal follow.
        QTest::qWait(20);
        // Same format as the scripted startCall writes, so a video call ends in 1 and an audio
        // call in 0.
        const QString expectedStart =
            QStringLiteral("%1 %2 Друг Veltro %3").arg(dialog.id, state->peerId()).arg(video);
        QCOMPARE(calls.started, startAsked ? QStringList{expectedStart} : QStringList());
        QCOMPARE(fx->lastMessage(), message);
        // -1 expects no signal. 0 and 1 expect one signal whose first argument tells whether the
        // refusal is permanent and whose second repeats the kind of call.
        QCOMPARE(refusals.count(), refused < 0 ? 0 : 1);
        if (refused >= 0) {
            QCOMPARE(refusals.at(0).at(0).toBool(), refused == 1);
            QCOMPARE(refusals.at(0).at(1).toBool(), video);
        }
    }

    // The session's own call service stands in until calls land: granted, never started.
    void theCallStandInExplainsTheFailedStart() {
        const Chat dialog = chatTitled(QStringLiteral("Друг Veltro"));
        ChatPeerServices stub;
        // Plain lambdas that hand the service's own task on, so they are not coroutines
        // themselves. The block service stays unset, because this test never blocks anyone.
        stub.checkCallPermissions = [](bool video) {
            return CallService::forObject(nullptr).checkCallPermissions(video);
        };
        stub.startCall = [](QString chatId, QString userId, QString name, bool video) {
            return CallService::forObject(nullptr).startCall(chatId, userId, name, video);
        };
        ChatScreenState state(fx->services(), fx->chats.get(), stub);
        state.setChatId(dialog.id);
        QTRY_VERIFY(state.hasChat());
        // Skips the menu and asks for a video call directly. The check grants it, the start
        // answers false, and the user must see the same text as in the scripted "granted but not
        // started" row.
        state.startCall(true);
        QTRY_COMPARE(fx->lastMessage(),
                     QStringLiteral("Не удалось начать звонок (нет доступа к камере/микрофону?)"));
    }

    void peerActionsNeedAPeer() {
        auto group = openedAt(chatTitled(QStringLiteral("Команда Veltro")));
        QSignalSpy groupAsked(group.get(), &ChatScreenState::blockConfirmationRequested);
        // Called directly instead of through the menu, so what is tested is the guard in the
        // handlers themselves and not which entries a group offers.
        group->onPeerMenu(QStringLiteral("block"));
        group->startCall(false);
        QTest::qWait(20);
        QCOMPARE(groupAsked.count(), 0);
        // Without a peer the call has to stop before the permission check, or the user would be
        // asked for the microphone for nothing.
        QVERIFY(calls.checkedVideo.isEmpty());

        auto dialog = openedAt(chatTitled(QStringLiteral("Друг Veltro")));
        QSignalSpy reports(dialog.get(), &ChatScreenState::reportRequested);
        QSignalSpy asked(dialog.get(), &ChatScreenState::blockConfirmationRequested);
        dialog->onPeerMenu(QStringLiteral("report"));
        // An id that is neither report nor block. It must be ignored, so the counts below stay at
        // one report and no block question.
        dialog->onPeerMenu(QStringLiteral("mute"));
        QCOMPARE(reports.count(), 1);
        QCOMPARE(reports.at(0).at(0).toString(), dialog->peerId());
        QCOMPARE(asked.count(), 0);
    }

    void titleOpensTheChatsPageOrThePeersProfile() {
        const Chat group = chatTitled(QStringLiteral("Команда Veltro"));
        const Chat news = chatTitled(QStringLiteral("Новости Veltro"));
        router().push(QStringLiteral("/chats/") + group.id);
        auto groupScreen = openedAt(group);
        // The menu entry here and openTitleTarget() below must lead to the same kind of page:
        // "/groups/" for a group and "/channels/" for a channel.
        groupScreen->chooseMenu(QStringLiteral("profile"));
        QCOMPARE(router().location(), QStringLiteral("/groups/") + group.id);
        auto newsScreen = openedAt(news);
        newsScreen->openTitleTarget();
        QCOMPARE(router().location(), QStringLiteral("/channels/") + news.id);

        const Chat dialog = chatTitled(QStringLiteral("Друг Veltro"));
        auto dialogScreen = openedAt(dialog);
        QSignalSpy profiles(dialogScreen.get(), &ChatScreenState::profileRequested);
        // Taken after the two pages above were pushed, so an unchanged value shows that a dialog's
        // title opens no route. The profile is requested by signal instead.
        const int depth = router().depth();
        dialogScreen->openTitleTarget();
        QCOMPARE(router().depth(), depth);
        QCOMPARE(profiles.count(), 1);
        QCOMPARE(profiles.at(0).at(0).toMap().value(QStringLiteral("name")).toString(),
                 QStringLiteral("Друг Veltro"));
        // The request carries the peer's record, the peer's id, the chat's id and a flag that is
        // true when the profile is opened from the dialog's title.
        QCOMPARE(profiles.at(0).at(1).toString(), dialogScreen->peerId());
        QCOMPARE(profiles.at(0).at(2).toString(), dialog.id);
        QCOMPARE(profiles.at(0).at(3).toBool(), true);

        // A member's profile from a bubble: by id, without the chat; never the user's own.
        QSignalSpy memberProfiles(groupScreen.get(), &ChatScreenState::profileRequested);
        groupScreen->openProfile(me());
        QCOMPARE(memberProfiles.count(), 0);
        groupScreen->openProfile(dialogScreen->peerId());
        QCOMPARE(memberProfiles.count(), 1);
        QCOMPARE(memberProfiles.at(0).at(1).toString(), dialogScreen->peerId());
        QCOMPARE(memberProfiles.at(0).at(2).toString(), QString());
        QCOMPARE(memberProfiles.at(0).at(3).toBool(), false);
    }

    void pinnedMessageAndWhoMayUnpin() {
        // The demo user only reads the news channel; the pinned post is its first one.
        auto news = openedAt(chatTitled(QStringLiteral("Новости Veltro")));
        // The number comes with the chat itself, while the message behind it is loaded separately.
        // That is why only the message is waited for.
        QCOMPARE(news->pinnedSeq(), qint64(1));
        QTRY_VERIFY(!news->pinnedMessage().isNull());
        QCOMPARE(news->pinnedPreview(), QStringLiteral("Вышла версия 1.1: папки чатов и опросы."));
        QVERIFY(!news->canPin());
        // canPin() being false is not enough. A direct call without the right must leave the pin
        // in place too, and the pause gives a wrong unpin time to arrive.
        news->unpin();
        QTest::qWait(50);
        QCOMPARE(news->pinnedSeq(), qint64(1));

        // The group's administrator pins and unpins.
        const Chat group = chatTitled(QStringLiteral("Команда Veltro"));
        auto screen = openedAt(group);
        QVERIFY(screen->canPin());
        // Zero means that nothing is pinned.
        QCOMPARE(screen->pinnedSeq(), qint64(0));
        awaitTask(fx->chats->syncService()->pinMessage(group.id, 2));
        QTRY_COMPARE(screen->pinnedSeq(), qint64(2));
        // Waited for on its own, because the text may come later than the number it belongs to.
        QTRY_COMPARE(screen->pinnedPreview(),
                     QStringLiteral("Всем привет! Здесь обсуждаем релиз."));
        screen->unpin();
        QTRY_COMPARE(screen->pinnedSeq(), qint64(0));
    }

    void whoMayPin_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("myRole");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("may");
        // The rule in short: without a loaded chat nobody may pin, in a dialog a plain member may,
        // and in a group or channel it takes an administrator.
        QTest::newRow("no chat") << "dialog"
                                 << "" << false << false;
        QTest::newRow("dialog") << "dialog"
                                << "member" << true << true;
        QTest::newRow("group administrator") << "group"
                                             << "admin" << true << true;
        QTest::newRow("group member") << "group"
                                      << "member" << true << false;
        QTest::newRow("channel administrator") << "channel"
                                               << "admin" << true << true;
        QTest::newRow("channel subscriber") << "channel"
                                            << "member" << true << false;
    }
    void whoMayPin() {
        QFETCH(QString, type);
        QFETCH(QString, myRole);
        QFETCH(bool, loaded);
        Chat chat;
        chat.type = type;
        // The role is stored both in the map under the user's id and in myRole, so the two sources
        // agree whichever one the rule reads.
        chat.roles.insert(QStringLiteral("me"), myRole);
        chat.myRole = myRole;
        // A static function of the chat and the user's id, so the rows need neither a screen nor a
        // seeded chat.
        QTEST(ChatScreenState::canPinIn(loaded ? std::optional(chat) : std::nullopt,
                                        QStringLiteral("me")),
              "may");
    }

    void unreadOfTheOtherChats() {
        const Chat group = chatTitled(QStringLiteral("Команда Veltro"));
        const Chat dialog = chatTitled(QStringLiteral("Друг Veltro"));
        auto state = openedAt(dialog);
        // Works the expected sum out from the list, independently of the state. It has no filter
        // for archived chats, so they are part of the sum.
        const auto othersOf = [&](const QString& chatId) {
            qint64 sum = 0;
            for (const Chat& chat : fx->chats->chatsList()->items())
                if (chat.id != chatId) sum += chat.unreadCount;
            return int(sum);
        };
        // With no unread messages in the dialog, leaving it out of the sum would prove nothing.
        QVERIFY(dialog.unreadCount > 0);
        QCOMPARE(state->otherChatsUnread(), othersOf(dialog.id));
        // Archived chats count too; this chat's own unread never does.
        const int before = state->otherChatsUnread();
        // With 5 unread elsewhere, 2 of them in the group, setting the group to 7 must give 5 - 2
        // + 7 = 10. The group copy above still holds the old count, which makes this sum possible.
        awaitTask(fx->store->upsertChat(group.copyWith({.unreadCount = 7, .archived = true})));
        // The state's sum is compared without a retry below, so the list must have taken the
        // change over first.
        QTRY_COMPARE(fx->chats->chatsList()->chatById(group.id)->unreadCount, qint64(7));
        QVERIFY(fx->chats->chatsList()->chatById(group.id)->archived);
        QCOMPARE(state->otherChatsUnread(), before - int(group.unreadCount) + 7);
        // Reads the dialog again so that the write builds on its current values. The 40 must not
        // show up in the sum, which stays the same as before.
        awaitTask(fx->store->upsertChat(
            chatTitled(QStringLiteral("Друг Veltro")).copyWith({.unreadCount = 40})));
        QTRY_COMPARE(fx->chats->chatsList()->chatById(dialog.id)->unreadCount, qint64(40));
        QCOMPARE(state->otherChatsUnread(), before - int(group.unreadCount) + 7);
    }

    void backRule_data() {
        QTest::addColumn<bool>("selection");
        QTest::addColumn<bool>("search");
        QTest::addColumn<bool>("emoji");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<QString>("closed");
        QTest::newRow("nothing open: the screen is left") << false << false << false << false << "";
        // Each row from here closes one layer more in advance, so together they fix the order:
        // selection, search, emoji panel. One press closes one layer.
        QTest::newRow("selection first") << true << true << true << true << "selection";
        QTest::newRow("then the search") << false << true << true << true << "search";
        QTest::newRow("then the emoji panel") << false << false << true << true << "emoji";
    }
    void backRule() {
        QFETCH(bool, selection);
        QFETCH(bool, search);
        QFETCH(bool, emoji);
        QFETCH(QString, closed);
        // The rule depends only on the three flags, so there is no need to wait for the chat.
        auto state = screenOf(chatTitled(QStringLiteral("Команда Veltro")).id);
        state->setSelectionActive(selection);
        state->setSearchOpen(search);
        state->setEmojiOpen(emoji);
        QSignalSpy clearSelection(state.get(), &ChatScreenState::clearSelectionRequested);
        QSignalSpy closeSearch(state.get(), &ChatScreenState::closeSearchRequested);
        QTEST(state->handleBack(), "handled");
        // Selection and search are only asked to close by signal, since their owners hold them.
        // The emoji panel is closed by the state itself and therefore shows in emojiOpen().
        QCOMPARE(clearSelection.count(), closed == QLatin1String("selection") ? 1 : 0);
        QCOMPARE(closeSearch.count(), closed == QLatin1String("search") ? 1 : 0);
        QCOMPARE(state->emojiOpen(), emoji && closed != QLatin1String("emoji"));
    }

    void headerBackLeavesThePage() {
        const Chat group = chatTitled(QStringLiteral("Команда Veltro"));
        router().push(QStringLiteral("/chats/") + group.id);
        auto state = openedAt(group);
        state->back();
        QCOMPARE(router().location(), QStringLiteral("/chats"));
        // Now the chat is the only page and there is nothing to pop, so back() has to put the list
        // in its place. The depth of 1 shows that the chat is not left underneath.
        router().go(QStringLiteral("/chats/") + group.id);
        state->back();
        QCOMPARE(router().location(), QStringLiteral("/chats"));
        QCOMPARE(router().depth(), 1);
    }
};

// PendingBlock and the test class declare Q_OBJECT in a .cpp file, so the moc output has to be
// included here, after both, or their signals and slots would not link.
QTEST_MAIN(TestChatScreenState)
#include "test_chat_screen_state.moc"
