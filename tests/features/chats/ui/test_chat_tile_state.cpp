// The tile's live values and actions against the stand-in server's demo seed: typing before a
// draft, no draft in the open chat, the peer's presence in dialogs only, what a screen reader
// says for the row, and actions that change the store at once.
#include "chat_screens_fixture.h"
#include "core/router/app_router.h"
#include "core/ws/ws_client.h"
#include "features/chats/providers/chat_list_model.h"
#include "features/chats/ui/list/chat_tile_state.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace veltro;
using namespace std::chrono_literals;
using test::awaitTask;

namespace {

// Has the shape of a typing message from the server. The tests emit it on the client's events
// signal, so it takes the path of a received frame without the server having to send one.
QJsonObject typingFrame(const QString& chatId, const QString& userId, const QString& name) {
    return QJsonObject{
        {"type", "typing"},
        {"payload", QJsonObject{{"chatId", chatId}, {"userId", userId}, {"username", name}}}};
}

}  // namespace

// Each test runs a real store, sync service and client against the demo seed. Tiles are made by
// tileOf(); changes reach them through the store or through signals emitted by hand, and QTRY
// checks wait where the change arrives later.
class TestChatTileState : public QObject {
    Q_OBJECT

    std::unique_ptr<test::ChatScreensFixture> fx;

    // Gives the first stored chat of the type, skipping the saved messages chat, which has no peer
    // to test with. If there is none the result is a default Chat with an empty id.
    Chat storedChat(const QString& type) {
        for (const Chat& chat : awaitTask(fx->store->getChats())) {
            if (chat.type == type && !chat.isSavedMessages(fx->chats->currentUserId())) return chat;
        }
        return {};
    }
    // Reads the store afresh on each call, so inside a QTRY macro it sees later writes.
    Chat storedChatById(const QString& id) {
        return awaitTask(fx->store->getChat(id)).value_or(Chat());
    }
    // The tile is given pointers into the fixture, so it must go first. The tests keep tiles as
    // locals, which are destroyed before cleanup() resets fx.
    std::unique_ptr<ChatTileState> tileOf(const Chat& chat) {
        auto tile = std::make_unique<ChatTileState>(fx->chats.get(), &fx->screens->router());
        tile->setCurrentUserId(fx->chats->currentUserId());
        tile->setChat(ChatRecord(chat));
        return tile;
    }

private slots:
    void init() {
        fx = std::make_unique<test::ChatScreensFixture>();
        // Short enough for a test to see the typing sign run out by itself.
        fx->chatsSettings.typingTimeout = 200ms;
        QVERIFY(fx->startDemo());
        // The seeded chats arrive after the start, so wait for them; storedChat() could otherwise
        // find nothing.
        QTRY_VERIFY(fx->chats->chatsList()->count() >= 5);
    }
    void cleanup() { fx.reset(); }

    void typingBeatsDraftAndTheOpenChatShowsNoDraft() {
        const Chat dialog = storedChat(QStringLiteral("dialog"));
        QVERIFY(!dialog.id.isEmpty());
        auto tile = tileOf(dialog);
        QCOMPARE(tile->lineKind(), QStringLiteral("preview"));

        // Waiting for the write does not mean that the tile has heard of it, hence the QTRY that
        // follows.
        awaitTask(fx->store->setDraft(dialog.id, QStringLiteral("недописанное")));
        QTRY_COMPARE(tile->draft(), QStringLiteral("недописанное"));
        QCOMPARE(tile->lineKind(), QStringLiteral("draft"));

        emit fx->chats->wsClient().events(
            typingFrame(dialog.id, QStringLiteral("peer"), QStringLiteral("Друг")));
        QTRY_COMPARE(tile->lineKind(), QStringLiteral("typing"));
        QCOMPARE(tile->typingText(), QStringLiteral("печатает…"));  // no name outside groups
        QTRY_COMPARE(tile->lineKind(), QStringLiteral("draft"));    // the typing sign timed out

        // Selected stands for the open chat. The draft has to vanish within the call, so nothing
        // is waited for.
        tile->setSelected(true);
        QCOMPARE(tile->draft(), QString());
        QCOMPARE(tile->lineKind(), QStringLiteral("preview"));
        // The store changes while the tile is selected. The 50 ms after it give a notification
        // time to arrive, or the next check would prove nothing.
        awaitTask(fx->store->setDraft(dialog.id, QStringLiteral("другое")));
        QTest::qWait(50);
        QCOMPARE(tile->draft(), QString());  // not watched while the chat is open
        tile->setSelected(false);
        // Read at once: deselecting has to fetch the stored draft itself, not wait for the next
        // change.
        QCOMPARE(tile->draft(), QStringLiteral("другое"));
    }

    // The title, the last line as drawn (a draft with its lead) and the unread count.
    void spokenTextReadsTheRowAsDrawn() {
        const Chat dialog = storedChat(QStringLiteral("dialog"));
        auto tile = tileOf(dialog);
        QCOMPARE(tile->spokenText(),
                 QStringLiteral("Друг Veltro, Встречаемся здесь в семь?, 3 непрочитанных"));
        // The spy is set up before the write, so that an early signal is not lost.
        QSignalSpy changed(tile.get(), &ChatTileState::spokenTextChanged);
        awaitTask(fx->store->setDraft(dialog.id, QStringLiteral("недописанное")));
        QTRY_VERIFY(!changed.isEmpty());
        QCOMPARE(tile->spokenText(),
                 QStringLiteral("Друг Veltro, Черновик: недописанное, 3 непрочитанных"));
    }

    void typingInGroupsNamesTheTypist() {
        auto tile = tileOf(storedChat(QStringLiteral("group")));
        emit fx->chats->wsClient().events(
            typingFrame(tile->chat().id(), QStringLiteral("peer"), QStringLiteral("Друг")));
        QTRY_COMPARE(tile->typingText(), QStringLiteral("Друг печатает…"));
        // Another chat's typing reaches only that chat's tile.
        auto other = tileOf(storedChat(QStringLiteral("dialog")));
        // Made after the group's typing frame, so it would show the sign if typing were not kept
        // per chat.
        QCOMPARE(other->typingText(), QString());
    }

    void onlineOnlyForTheDialogsPeer() {
        const Chat dialog = storedChat(QStringLiteral("dialog"));
        // The result of peer() is used unchecked, which needs a dialog with another member.
        const QString peer = dialog.peer(fx->chats->currentUserId())->id;
        auto dialogTile = tileOf(dialog);
        auto groupTile = tileOf(storedChat(QStringLiteral("group")));
        // All the group's members are put online, so the group tile has every chance to light up
        // wrongly.
        PresenceMap everyone;
        for (const User& member : storedChat(QStringLiteral("group")).members) {
            everyone.insert(member.id, Presence{true, std::nullopt});
        }
        // The dialog's peer must be in the group too, or the two tiles would not be tested with
        // the same presence.
        QVERIFY(everyone.contains(peer));
        emit fx->chats->syncService()->presenceChanged(everyone);
        QTRY_VERIFY(dialogTile->online());
        // Checked after the dialog's tile has reacted to the same signal, so the group's tile has
        // had its chance.
        QVERIFY(!groupTile->online());
        // Only the peer goes offline; the others stay online and must not keep the dialog's tile
        // lit.
        everyone[peer].online = false;
        emit fx->chats->syncService()->presenceChanged(everyone);
        QTRY_VERIFY(!dialogTile->online());
    }

    void actionsChangeTheStoreAtOnce_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("pin") << "pin";
        QTest::newRow("mute") << "mute";
        QTest::newRow("archive") << "archive";
    }
    void actionsChangeTheStoreAtOnce() {
        QFETCH(QString, action);
        // Picks the flag that the action in this row changes; whatever is neither pin nor mute
        // reads archived.
        const auto flag = [&](const Chat& chat) {
            return action == QLatin1String("pin")    ? chat.pinned
                   : action == QLatin1String("mute") ? chat.muted
                                                     : chat.archived;
        };
        const Chat before = storedChat(QStringLiteral("group"));
        auto tile = tileOf(before);
        tile->runAction(action);
        // The optimistic write comes before the server's answer.
        QTRY_COMPARE(flag(storedChatById(before.id)), !flag(before));
        // Nothing else here refreshes the tile's record, so it gets the stored one; the second
        // action has to start from the changed flag to turn it back.
        tile->setChat(ChatRecord(storedChatById(before.id)));
        tile->runAction(action);
        QTRY_COMPARE(flag(storedChatById(before.id)), flag(before));
        // Only that flag moved.
        const Chat after = storedChatById(before.id);
        // After two toggles all three flags must be as before, which also catches an action that
        // touches a neighbour's flag.
        QCOMPARE(after.pinned, before.pinned);
        QCOMPARE(after.muted, before.muted);
        QCOMPARE(after.archived, before.archived);
    }

    void markReadOnlyForAChatWithMessages() {
        // A chat without messages whose stored count is stale: marking it read sends nothing.
        Chat empty;
        // This chat is written to the local store alone and has no last message.
        empty.id = QStringLiteral("local-empty");
        empty.type = QStringLiteral("group");
        empty.title = QStringLiteral("Пусто");
        empty.unreadCount = 3;
        awaitTask(fx->store->upsertChat(empty));
        auto emptyTile = tileOf(empty);
        emptyTile->markRead();

        const Chat dialog = storedChat(QStringLiteral("dialog"));
        // Without unread messages the wait for 0 below would pass with nothing done.
        QVERIFY(dialog.unreadCount > 0);
        auto dialogTile = tileOf(dialog);
        dialogTile->runAction(QStringLiteral("mark_read"));
        QTRY_COMPARE(storedChatById(dialog.id).unreadCount, 0);
        // The dialog's read, started later, has gone through by now, so it serves as the wait for
        // the empty chat's.
        QCOMPARE(storedChatById(empty.id).unreadCount, 3);
        // A read still waiting for the server's answer would be listed here, so its absence shows
        // that none was begun.
        QVERIFY(!fx->chats->syncService()->unackedReads().contains(empty.id));
    }

    void openFollowsTheLayout() {
        const Chat dialog = storedChat(QStringLiteral("dialog"));
        auto tile = tileOf(dialog);
        Router& router = fx->screens->router();
        // Back to the list alone, so that the depths below count from 1.
        router.go(QStringLiteral("/chats"));
        tile->open(899);
        QCOMPARE(router.location(), QStringLiteral("/chats/") + dialog.id);
        QCOMPARE(router.depth(), 2);  // pushed over the list
        router.go(QStringLiteral("/chats"));
        // 900 is the first wide width: at 899 the chat goes on top of the list, at 900 it takes
        // the list's place in the stack.
        tile->open(900);
        QCOMPARE(router.location(), QStringLiteral("/chats/") + dialog.id);
        QCOMPARE(router.depth(), 1);  // the content pane switched
    }
};

QTEST_MAIN(TestChatTileState)
#include "test_chat_tile_state.moc"
