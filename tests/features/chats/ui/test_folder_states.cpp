// The folders' state classes: unread badges that follow the chat list's row changes, the
// editor's limits in characters as the user sees them, and its save and delete paths against
// the stand-in server, failures included.
#include "chat_screens_fixture.h"
#include "core/ui/transient_messages.h"
#include "features/chats/providers/chat_list_model.h"
#include "features/chats/providers/folders_provider.h"
#include "features/chats/ui/folders/folder_editor_state.h"
#include "features/chats/ui/folders/folder_list_model.h"
#include "features/chats/ui/folders/folders_state.h"
#include "features/chats/ui/folders/grapheme_limit.h"

#include <QSignalSpy>
#include <QTest>

using namespace veltro;
using namespace veltro::test;

namespace {

// The id doubles as the title, and the chat is a group, so its name does not depend on members.
Chat chatWith(const QString& id, qint64 unread, bool archived = false) {
    Chat chat;
    chat.id = id;
    chat.type = QStringLiteral("group");
    chat.title = id;
    chat.unreadCount = unread;
    chat.archived = archived;
    return chat;
}

Folder folderOf(const QString& id, QList<QString> chatIds) {
    Folder folder;
    folder.id = id;
    folder.name = id;
    folder.chatIds = std::move(chatIds);
    return folder;
}

// Collects the badges in row order, so that a single comparison covers all folders at once.
QList<qint64> badgesOf(const FolderListModel& model) {
    QList<qint64> badges;
    for (int row = 0; row < model.rowCount(); ++row) badges << model.unreadOf(row);
    return badges;
}

}  // namespace

// Tests that need the server call startDemo first. The states they create take raw pointers from
// the fixture, but as locals they are gone before cleanup resets it.
class TestFolderStates : public QObject {
    Q_OBJECT
    std::unique_ptr<ChatScreensFixture> fx;

    // Waits for the chats and then for the folders, because the tests look chats up by title and
    // dereference the folders' value straight away.
    void startDemo() {
        fx = std::make_unique<ChatScreensFixture>();
        QVERIFY(fx->startDemo());
        ChatListModel* list = fx->chats->chatsList();
        QVERIFY(
            QTest::qWaitFor([list] { return !list->loading() && list->rowCount() >= 5; }, 10000));
        FoldersNotifier* folders = fx->chats->folders();
        QVERIFY(QTest::qWaitFor([folders] { return folders->hasValue(); }, 10000));
    }
    // Refreshes before reading, so the answer reflects what the server holds and not merely what
    // the client assumed after its last change.
    QList<Folder> serverFolders() {
        awaitTask(fx->chats->folders()->refresh());
        return *fx->chats->folders()->value();
    }
    // Compares the display name as the current user sees it, because a dialog is called after its
    // peer and not by its stored title. Gives an empty id when no chat matches.
    QString chatIdTitled(const QString& title) {
        for (const Chat& chat : fx->chats->chatsList()->items()) {
            if (chat.displayName(fx->chats->currentUserId()) == title) return chat.id;
        }
        return {};
    }

private slots:
    // Runs after each test and each table row. Tests that never started the demo leave the pointer
    // null, and resetting it then does nothing.
    void cleanup() { fx.reset(); }

    // The cap starts above 99: 99 is still written out, 100 is the first to become "99+".
    void badgeTexts_data() {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << qint64(1) << "1";
        QTest::newRow("99") << qint64(99) << "99";
        QTest::newRow("100") << qint64(100) << "99+";
        QTest::newRow("12345") << qint64(12345) << "99+";
    }
    void badgeTexts() {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QCOMPARE(unreadBadgeText(count), text);
    }

    // Patches of the chat list reach only the folders that hold the changed chats.
    void badgesFollowRowChanges() {
        // The folder model follows this one by pointer. Declared first, it is destroyed last.
        ChatListModel chats;
        chats.setChats({chatWith("a", 3, false), chatWith("b", 5, true), chatWith("c", 7, false)});
        FolderListModel folders;
        folders.follow(&chats);
        // f1 sums 3 and 5 to 8: the archived chat counts, and "gone", not in the list, adds
        // nothing. f3 names "c" twice but counts it once, hence 7 and not 14.
        folders.setFolders({folderOf("f1", {"a", "b", "gone"}), folderOf("f2", {"c"}),
                            folderOf("f3", {"c", "c"})});
        QCOMPARE(badgesOf(folders), (QList<qint64>{8, 7, 7}));

        // The spy starts after the first fill, so it records only what the patch below causes.
        QSignalSpy changed(&folders, &QAbstractItemModel::dataChanged);
        // A patch holds changed chats first and removed ids second. Raising "a" from 3 to 96 gives
        // f1 96 + 5 = 101, and the single signal shows that f2 and f3 were left alone.
        chats.applyPatch({{chatWith("a", 96, false)}, {}});
        QCOMPARE(badgesOf(folders), (QList<qint64>{101, 7, 7}));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(folders.data(folders.index(0), FolderListModel::BadgeTextRole).toString(),
                 QStringLiteral("99+"));
        // A chat that a folder already listed now appears, so f1 grows by 2 to 103. Removing "c"
        // empties the badges of both folders that hold it.
        chats.applyPatch({{chatWith("gone", 2, false)}, {"c"}});
        QCOMPARE(badgesOf(folders), (QList<qint64>{103, 0, 0}));
        // A full replacement drops "a", "b" and "gone" as well, so f1 falls to 0 while "c" returns
        // with 1.
        chats.setChats({chatWith("c", 1, false)});
        QCOMPARE(badgesOf(folders), (QList<qint64>{0, 1, 1}));
        // resetTo is another way to replace the rows, and the badges have to follow it too.
        chats.resetTo({chatWith("a", 1, false)});
        QCOMPARE(badgesOf(folders), (QList<qint64>{1, 0, 0}));
    }

    // An archived chat's unread messages count in its folder but not in "Все".
    void archivedUnreadCountsInItsFolderOnly() {
        startDemo();
        const QString groupId = chatIdTitled(QStringLiteral("Команда Veltro"));
        const QString savedId = chatIdTitled(QStringLiteral("Избранное"));
        const Folder created = awaitTask(fx->chats->folders()->create(QStringLiteral("Работа")));
        awaitTask(fx->chats->folders()->setChats(created.id, {groupId, savedId}));
        FoldersState state(fx->services(), fx->chats.get());
        QTRY_VERIFY(state.hasFolders());

        Chat group = *fx->chats->chatsList()->chatById(groupId);
        Chat saved = *fx->chats->chatsList()->chatById(savedId);
        // The demo's other chats have unread counts of their own. Taking off the share of these
        // two leaves a baseline that stays put while they change.
        const int othersUnread = state.totalUnread() - int(group.unreadCount + saved.unreadCount);
        group.unreadCount = 40;
        group.archived = true;
        saved.unreadCount = 59;
        // The change goes in through the store and reaches the models later, so the first check
        // after it has to wait.
        awaitTask(fx->store->upsertChats({group, saved}));
        QTRY_COMPARE(state.folders()->unreadOf(0), qint64(99));
        QCOMPARE(state.folders()
                     ->data(state.folders()->index(0), FolderListModel::BadgeTextRole)
                     .toString(),
                 QStringLiteral("99"));
        // The folder shows 40 + 59 = 99, but the overall count gains only the 59 of the chat that
        // is not archived.
        QCOMPARE(state.totalUnread(), othersUnread + 59);
        // One more unread message moves the sum to 40 + 60 = 100, just past the cap of the badge
        // text.
        saved.unreadCount = 60;
        awaitTask(fx->store->upsertChat(saved));
        QTRY_COMPARE(state.folders()->unreadOf(0), qint64(100));
        QCOMPARE(state.folders()
                     ->data(state.folders()->index(0), FolderListModel::BadgeTextRole)
                     .toString(),
                 QStringLiteral("99+"));

        QSignalSpy selection(&state, &FoldersState::selectionChanged);
        state.select(created.id);
        QCOMPARE(state.selectedFolderId(), created.id);
        // An empty id means all chats and is stored as no selection at all, not as a folder with
        // an empty id. Each of the two selections gives one signal.
        state.select(QString());
        QCOMPARE(fx->chats->selectedFolder()->selectedId(), std::nullopt);
        QCOMPARE(selection.size(), 2);
    }

    // Limits count graphemes, what a reader sees as one character. The family emoji is four people
    // tied by three joiners, 11 UTF-16 units, yet counts as 1; a cut by units could split it.
    void graphemeLimits_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("kept");
        const QString family = QStringLiteral("👨‍👩‍👧‍👦");
        const QString thumb = QStringLiteral("👍🏽");
        const QString flag = QStringLiteral("🇷🇺");
        QTest::newRow("empty") << QString() << 4 << 0 << QString();
        QTest::newRow("plain") << QStringLiteral("abcdef") << 4 << 6 << QStringLiteral("abcd");
        QTest::newRow("family once") << family << 4 << 1 << family;
        QTest::newRow("five families") << family.repeated(5) << 4 << 5 << family.repeated(4);
        // The skin tone belongs to the thumb, and two regional letters form one flag. That makes
        // five characters, and the cut at 4 drops just the "x".
        QTest::newRow("skin tone and flag") << thumb + flag + thumb + flag + QStringLiteral("x")
                                            << 4 << 5 << thumb + flag + thumb + flag;
        // A letter followed by a combining accent is one character, so a limit of 1 keeps both
        // code points.
        QTest::newRow("accent") << QStringLiteral("e\u0301e\u0301") << 1 << 2
                                << QStringLiteral("e\u0301");
        QTest::newRow("name at 64")
            << QStringLiteral("я").repeated(70) << 64 << 70 << QStringLiteral("я").repeated(64);
    }
    void graphemeLimits() {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(int, count);
        QFETCH(QString, kept);
        QCOMPARE(graphemeCount(text), count);
        QCOMPARE(limitGraphemes(text, limit), kept);
        FolderEditorState editor;
        // The setters cut the text themselves. A row whose limit equals one of the editor's own
        // also goes through that setter; the others test just the free functions.
        if (limit == FolderEditorState::kEmojiLimit) {
            editor.setEmoji(text);
            QCOMPARE(editor.emoji(), kept);
        } else if (limit == FolderEditorState::kNameLimit) {
            editor.setName(text);
            QCOMPARE(editor.name(), kept);
        }
    }

    void createEditAndDelete() {
        startDemo();
        const QString dialogId = chatIdTitled(QStringLiteral("Друг Veltro"));
        FolderEditorState editor(fx->services(), fx->chats.get());
        QSignalSpy closed(&editor, &FolderEditorState::closeRequested);
        QVERIFY(!editor.editing());
        // Only spaces: after trimming no name is left, so save refuses at once with a message and
        // never turns busy.
        editor.setName(QStringLiteral("   "));
        editor.save();
        QVERIFY(!editor.busy());
        QCOMPARE(fx->lastMessage(), QStringLiteral("Введите название папки"));

        // Made without an emoji: none at all.
        editor.setName(QStringLiteral("  Личное "));
        editor.toggle(dialogId);
        editor.save();
        // Saving runs on after the call returns. Busy is set at once, and the request to close
        // comes when the server has answered.
        QVERIFY(editor.busy());
        QTRY_COMPARE(closed.size(), 1);
        QList<Folder> folders = serverFolders();
        QCOMPARE(folders.size(), 1);
        QCOMPARE(folders[0].name, QStringLiteral("Личное"));
        // An emoji never set is stored as absent, not as an empty string.
        QCOMPARE(folders[0].emoji, std::nullopt);
        QCOMPARE(folders[0].chatIds, QList<QString>{dialogId});

        // Edited: a new emoji, then a cleared one; a chat the checklist does not show (archived
        // here) stays in the folder.
        Chat group =
            *fx->chats->chatsList()->chatById(chatIdTitled(QStringLiteral("Команда Veltro")));
        group.archived = true;
        awaitTask(fx->store->upsertChat(group));
        // The edit sheet's checklist comes from the chat list, so the archiving must have arrived
        // there before the sheet is made.
        QTRY_VERIFY(fx->chats->chatsList()->chatById(group.id)->archived);
        FolderEditorState edit(fx->services(), fx->chats.get());
        QSignalSpy editClosed(&edit, &FolderEditorState::closeRequested);
        QVariantMap existing;
        existing[QStringLiteral("id")] = folders[0].id;
        existing[QStringLiteral("name")] = folders[0].name;
        // An invalid QVariant stands for a folder without an emoji.
        existing[QStringLiteral("emoji")] = QVariant();
        existing[QStringLiteral("chatIds")] = QStringList{dialogId, group.id};
        edit.setExisting(existing);
        QVERIFY(edit.editing());
        // The selection is kept by id, apart from the rows shown, so saving does not drop a chat
        // the user cannot see.
        QVERIFY(edit.isSelected(group.id));
        // Without this wait the loop below could pass over an empty model and prove nothing.
        QTRY_VERIFY(edit.chatsModel()->rowCount() > 0);
        for (int row = 0; row < edit.chatsModel()->rowCount(); ++row) {
            QVERIFY(edit.chatsModel()->index(row, 0).data(ChatListModel::ChatIdRole).toString() !=
                    group.id);
        }
        edit.setEmoji(QStringLiteral(" 🏠 "));
        edit.save();
        QTRY_COMPARE(editClosed.size(), 1);
        folders = serverFolders();
        QCOMPARE(folders[0].emoji, QStringLiteral("🏠"));
        // Compared as sets, since the order of chats in the folder does not matter here.
        QCOMPARE(QSet<QString>(folders[0].chatIds.cbegin(), folders[0].chatIds.cend()),
                 (QSet<QString>{dialogId, group.id}));
        // A sheet stays busy once saved, as it closes: the next edit is a new sheet.
        QVERIFY(edit.busy());
        FolderEditorState clear(fx->services(), fx->chats.get());
        QSignalSpy clearClosed(&clear, &FolderEditorState::closeRequested);
        // The map is reused with the emoji just saved, so the new sheet starts from the folder's
        // present state and has something to clear.
        existing[QStringLiteral("emoji")] = *folders[0].emoji;
        clear.setExisting(existing);
        QCOMPARE(clear.emoji(), QStringLiteral("🏠"));
        clear.setEmoji(QString());
        clear.save();
        QTRY_COMPARE(clearClosed.size(), 1);
        // A cleared emoji may come back as absent or as an empty string; both are accepted.
        QVERIFY(serverFolders()[0].emoji.value_or(QString()).isEmpty());

        // Deleted: the selection of that folder goes back to all chats.
        FolderEditorState removal(fx->services(), fx->chats.get());
        QSignalSpy removed(&removal, &FolderEditorState::closeRequested);
        removal.setExisting(existing);
        // The folder is selected first, so that removing it has a selection to undo.
        fx->chats->selectedFolder()->select(folders[0].id);
        removal.remove();
        QTRY_COMPARE(removed.size(), 1);
        QVERIFY(serverFolders().isEmpty());
        QCOMPARE(fx->chats->selectedFolder()->selectedId(), std::nullopt);
    }

    void failedSaveKeepsTheSheetAndMakesNoSecondFolder() {
        startDemo();
        const QString dialogId = chatIdTitled(QStringLiteral("Друг Veltro"));
        FolderEditorState editor(fx->services(), fx->chats.get());
        QSignalSpy closed(&editor, &FolderEditorState::closeRequested);
        editor.setName(QStringLiteral("Работа"));
        editor.setEmoji(QStringLiteral("💼"));
        editor.toggle(dialogId);
        // The next request to this path gets one status 500, which makes the creation itself fail:
        // no folder exists afterwards, and the sheet keeps what was typed.
        fx->server.faults().failNext(QStringLiteral("/folders"), 1, 500);
        editor.save();
        QTRY_VERIFY(!editor.busy());
        QCOMPARE(fx->lastMessage(), QStringLiteral("Не удалось сохранить папку"));
        QCOMPARE(closed.size(), 0);
        QCOMPARE(editor.name(), QStringLiteral("Работа"));
        QVERIFY(serverFolders().isEmpty());

        // The folder is made but its chats fail: the next save fills that folder.
        fx->screens->messages().dismiss();
        bool chatsFailed = false;
        // The path to fail contains the folder's id, known only once the folder is made. So the
        // fault is set when the folder first appears in the list, and the flag keeps it to one
        // time, or the third save would fail as well.
        connect(fx->chats->folders(), &AsyncState::changed, this, [&] {
            const QList<Folder>* now = fx->chats->folders()->value();
            if (chatsFailed || !now || now->isEmpty()) return;
            chatsFailed = true;
            fx->server.faults().failNext(
                QStringLiteral("/folders/") + now->first().id + QStringLiteral("/chats"), 1, 500);
        });
        editor.save();
        QTRY_VERIFY(!editor.busy());
        QVERIFY(chatsFailed);
        QCOMPARE(fx->lastMessage(), QStringLiteral("Не удалось сохранить папку"));
        QCOMPARE(closed.size(), 0);
        // The editor remembers the folder made by the save before. This one fills it with the
        // chats instead of creating another, which is why exactly one folder is found below.
        editor.save();
        QTRY_COMPARE(closed.size(), 1);
        const QList<Folder> folders = serverFolders();
        QCOMPARE(folders.size(), 1);
        QCOMPARE(folders[0].chatIds, QList<QString>{dialogId});
        QCOMPARE(folders[0].emoji, QStringLiteral("💼"));
    }

    void failedDeleteClearsBusyQuietly() {
        startDemo();
        const Folder created = awaitTask(fx->chats->folders()->create(QStringLiteral("Тест")));
        FolderEditorState edit(fx->services(), fx->chats.get());
        QSignalSpy closed(&edit, &FolderEditorState::closeRequested);
        // The map has no emoji and no chat ids; an id and a name are enough to edit a folder.
        edit.setExisting(
            {{QStringLiteral("id"), created.id}, {QStringLiteral("name"), created.name}});
        fx->server.faults().failNext(QStringLiteral("/folders/") + created.id, 1, 500);
        edit.remove();
        QVERIFY(edit.busy());
        QTRY_VERIFY(!edit.busy());
        QCOMPARE(closed.size(), 0);
        // Unlike a failed save, a failed delete shows no message. The sheet stays open, is no
        // longer busy, and the folder is still on the server.
        QCOMPARE(fx->lastMessage(), QString());
        QCOMPARE(serverFolders().size(), 1);
    }
};

QTEST_MAIN(TestFolderStates)
#include "test_folder_states.moc"
