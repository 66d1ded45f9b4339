// The chat list's rows over a real store: which chats the folder and the unread filter keep, the
// archive section and its uncapped unread sum, and that changes reach the rows as row patches.
#include "await_task.h"
#include "core/api/api_client.h"
#include "core/data/date_time.h"
#include "core/storage/in_memory_token_storage.h"
#include "features/chats/data/local/in_memory_store.h"
#include "features/chats/providers/chats_providers.h"
#include "features/chats/providers/folders_provider.h"
#include "features/chats/ui/shell/chat_list_state.h"

#include <QSignalSpy>
#include <QTest>

using namespace veltro;
using test::awaitTask;

namespace {

// Builds chats and folders by hand, puts them into an in-memory store and checks the active and
// archived rows that ChatListState derives from them. Store changes reach the rows through the
// providers' chat list and are awaited by polling, while filter and folder changes are compared at
// once. The minutes given to a chat set both its last message's seq and its time, so a larger
// number stands higher in the expected lists. The chosen filter and folder live in the providers,
// which several list states can share one after another.
Chat chatAt(const QString& id, qint64 minutes, qint64 unread = 0, bool archived = false) {
    Chat chat;
    chat.id = id;
    chat.type = QStringLiteral("group");
    chat.title = QStringLiteral("Chat ") + id;
    chat.unreadCount = unread;
    chat.archived = archived;
    LastMessagePreview preview;
    preview.seq = minutes;
    preview.text = QStringLiteral("line %1").arg(minutes);
    preview.createdAt = DateTime::fromMicros(minutes * 60'000'000);
    chat.lastMessage = preview;
    return chat;
}

Folder folderOf(const QString& id, const QStringList& chatIds) {
    Folder folder;
    folder.id = id;
    folder.name = QStringLiteral("Folder ") + id;
    folder.chatIds = chatIds;
    return folder;
}

// Keeps the model's row order, so comparing the result checks the sorting as well as the
// membership.
QStringList idsOf(const ChatListModel& model) {
    QStringList ids;
    for (const Chat& chat : model.items()) ids.append(chat.id);
    return ids;
}

// Signed out, so nothing reaches the network: the store is filled by hand, the folders set
// as if loaded.
struct ListFixture {
    // The store is initialised before the providers receive a pointer to it.
    ListFixture() {
        awaitTask(store.init());
        ChatsProviders::Inputs inputs;
        inputs.localStore = &store;
        inputs.apiClient = std::make_shared<ApiClient>(
            std::make_shared<InMemoryTokenStorage>(),
            ApiClientSettings{QUrl(QStringLiteral("http://127.0.0.1:9"))});
        providers = std::make_unique<ChatsProviders>(inputs);
    }
    // Writes the chats first, then asks for the list, so that its loading finds them. With no
    // chats the count matches from the start, and the loading flag alone tells that the read has
    // finished. Returns false if the list does not settle within the wait.
    bool load(const QList<Chat>& chats) {
        awaitTask(store.upsertChats(chats));
        providers->chatsList();
        return QTest::qWaitFor([this, &chats] {
            return !providers->chatsList()->loading() &&
                   providers->chatsList()->count() == chats.size();
        });
    }
    // The providers hold a pointer to the store, so the store is declared first and destroyed
    // last.
    InMemoryStore store;
    std::unique_ptr<ChatsProviders> providers;
};

}  // namespace

class TestChatListState : public QObject {
    Q_OBJECT

private slots:
    void filtersTheRows_data() {
        QTest::addColumn<QList<Chat>>("chats");
        QTest::addColumn<QList<Folder>>("folders");
        QTest::addColumn<QString>("folder");  // "" for none
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("active");
        QTest::addColumn<QStringList>("archived");
        QTest::addColumn<qint64>("archiveUnread");
        QTest::addColumn<bool>("nothingUnread");

        // The archived chats "a" and "d" have 1000 + 234 = 1234 unread messages, a sum large
        // enough to show that it is not cut at 999. The minutes fall from 50 to 10, so the
        // expected order is the order written here.
        const QList<Chat> mixed{chatAt("a", 50, 1000, true), chatAt("b", 40), chatAt("c", 30, 2),
                                chatAt("d", 20, 234, true), chatAt("e", 10)};
        const QList<Folder> folders{folderOf("work", {"c", "e"}), folderOf("old", {"a", "d"})};
        QTest::newRow("all chats, archive sum uncapped")
            << mixed << folders << ""
            << "all" << QStringList{"b", "c", "e"} << QStringList{"a", "d"} << qint64(1234)
            << false;
        QTest::newRow("unread keeps unread active chats only")
            << mixed << folders << ""
            << "unread" << QStringList{"c"} << QStringList{"a", "d"} << qint64(1234) << false;
        // The 5 unread messages are in the archive, so the active list is empty under the unread
        // filter and nothingUnread is true.
        QTest::newRow("unread with only archived unread chats")
            << QList<Chat>{chatAt("a", 50, 5, true), chatAt("b", 40)} << folders << ""
            << "unread" << QStringList{} << QStringList{"a"} << qint64(5) << true;
        // The folder narrows the active rows alone: "a" and "d" are not in "work", yet they stay
        // in the archive section and in its sum.
        QTest::newRow("folder keeps its active chats")
            << mixed << folders << "work"
            << "all" << QStringList{"c", "e"} << QStringList{"a", "d"} << qint64(1234) << false;
        QTest::newRow("folder and unread together")
            << mixed << folders << "work"
            << "unread" << QStringList{"c"} << QStringList{"a", "d"} << qint64(1234) << false;
        // The active list is empty here as well, but nothingUnread stays false because the filter
        // is "all".
        QTest::newRow("folder of archived chats only")
            << mixed << folders << "old"
            << "all" << QStringList{} << QStringList{"a", "d"} << qint64(1234) << false;
        QTest::newRow("folder that no longer exists filters nothing")
            << mixed << folders << "gone"
            << "all" << QStringList{"b", "c", "e"} << QStringList{"a", "d"} << qint64(1234)
            << false;
        QTest::newRow("folder selected before the folders loaded filters nothing")
            << mixed << QList<Folder>{} << "work"
            << "all" << QStringList{"b", "c", "e"} << QStringList{"a", "d"} << qint64(1234)
            << false;
        // Having no chats is a different state from having none unread, so nothingUnread is false
        // even under the unread filter.
        QTest::newRow("no chats, unread filter and a folder")
            << QList<Chat>{} << folders << "work"
            << "unread" << QStringList{} << QStringList{} << qint64(0) << false;
    }
    void filtersTheRows() {
        QFETCH(QList<Chat>, chats);
        QFETCH(QList<Folder>, folders);
        QFETCH(QString, folder);
        QFETCH(QString, filter);
        QFETCH(QStringList, active);
        QFETCH(QStringList, archived);
        QFETCH(qint64, archiveUnread);
        QFETCH(bool, nothingUnread);
        ListFixture fx;
        QVERIFY(fx.load(chats));
        fx.providers->folders()->setValue(folders);
        // An empty name in the table means that no folder is selected, so select is not called
        // with an empty id.
        if (!folder.isEmpty()) fx.providers->selectedFolder()->select(folder);
        ChatListState state(*fx.providers);
        // The filter is set after the state is built, while the folder was chosen before. The
        // checks below do not wait, so the rows must be right as soon as setFilter returns.
        state.setFilter(filter);

        QCOMPARE(idsOf(*state.activeChats()), active);
        QCOMPARE(idsOf(*state.archivedChats()), archived);
        QCOMPARE(state.archiveUnread(), archiveUnread);
        QCOMPARE(state.nothingUnread(), nothingUnread);
        QCOMPARE(state.noChats(), chats.isEmpty());
        QCOMPARE(state.hasArchived(), !state.archivedChats()->items().isEmpty());
        QVERIFY(!state.archiveExpanded());
    }

    // A new message, a read, archiving and unarchiving move single rows; nothing resets.
    void followsChangesByRows() {
        ListFixture fx;
        QVERIFY(fx.load(
            {chatAt("a", 50, 7, true), chatAt("b", 40), chatAt("c", 30, 2), chatAt("d", 20)}));
        ChatListState state(*fx.providers);
        state.setFilter(QStringLiteral("unread"));
        QCOMPARE(idsOf(*state.activeChats()), QStringList{"c"});
        // The spies are attached once the first rows and the filter are in place, so they count
        // resets from the later changes alone.
        QSignalSpy activeReset(state.activeChats(), &QAbstractItemModel::modelReset);
        QSignalSpy archivedReset(state.archivedChats(), &QAbstractItemModel::modelReset);

        // A new message in "d": it becomes unread and comes first.
        awaitTask(fx.store.upsertChat(chatAt("d", 60, 1)));
        QTRY_COMPARE(idsOf(*state.activeChats()), (QStringList{"d", "c"}));
        // "c" is read: the unread filter lets it go.
        awaitTask(fx.store.upsertChat(chatAt("c", 30, 0)));
        QTRY_COMPARE(idsOf(*state.activeChats()), QStringList{"d"});
        // "d" is archived with its unread message; the archive sum follows.
        Chat archived = chatAt("d", 60, 1, true);
        awaitTask(fx.store.upsertChat(archived));
        // "d" at minute 60 goes above "a" at 50, and the archive sum becomes 7 + 1 = 8.
        QTRY_COMPARE(idsOf(*state.archivedChats()), (QStringList{"d", "a"}));
        QCOMPARE(state.archiveUnread(), qint64(8));
        QVERIFY(state.activeChats()->items().isEmpty());
        QVERIFY(state.nothingUnread());
        // "a" leaves the archive with more unread messages.
        awaitTask(fx.store.upsertChat(chatAt("a", 50, 9)));
        QTRY_COMPARE(idsOf(*state.activeChats()), QStringList{"a"});
        QCOMPARE(idsOf(*state.archivedChats()), QStringList{"d"});
        QCOMPARE(state.archiveUnread(), qint64(1));
        // A deleted archived chat leaves the sum.
        awaitTask(fx.store.deleteChat(QStringLiteral("d")));
        QTRY_VERIFY(state.archivedChats()->items().isEmpty());
        QCOMPARE(state.archiveUnread(), qint64(0));
        QVERIFY(!state.hasArchived());

        // Checked at the end, so the counts cover every change above.
        QCOMPARE(activeReset.count(), 0);
        QCOMPARE(archivedReset.count(), 0);
    }

    // Folder changes are compared without polling: the rows must be refiltered before setValue or
    // select returns.
    void refiltersWhenTheFolderOrItsChatsChange() {
        ListFixture fx;
        QVERIFY(fx.load({chatAt("a", 50), chatAt("b", 40), chatAt("c", 30)}));
        fx.providers->folders()->setValue({folderOf("f", {"a"})});
        ChatListState state(*fx.providers);
        fx.providers->selectedFolder()->select(QStringLiteral("f"));
        QCOMPARE(idsOf(*state.activeChats()), QStringList{"a"});
        fx.providers->folders()->setValue({folderOf("f", {"a", "c"})});
        QCOMPARE(idsOf(*state.activeChats()), (QStringList{"a", "c"}));
        fx.providers->folders()->setValue({});  // the folder was deleted
        // The id "f" is still selected but matches no folder any more, so it filters nothing;
        // clearing the selection afterwards leaves the same three rows.
        QCOMPARE(idsOf(*state.activeChats()), (QStringList{"a", "b", "c"}));
        fx.providers->selectedFolder()->select(std::nullopt);
        QCOMPARE(idsOf(*state.activeChats()), (QStringList{"a", "b", "c"}));
    }

    // The filter belongs to the process; the archive's expansion to one list.
    void filterOutlivesTheListButExpansionDoesNot() {
        ListFixture fx;
        QVERIFY(fx.load({chatAt("a", 50, 0, true), chatAt("b", 40, 1), chatAt("c", 30)}));
        {
            // This state is destroyed at the end of the block, so what the second one finds can
            // come only from the shared providers.
            ChatListState first(*fx.providers);
            first.setFilter(QStringLiteral("unread"));
            first.toggleArchive();
            QVERIFY(first.archiveExpanded());
            first.setFilter(QStringLiteral("nonsense"));  // ignored
            QCOMPARE(first.filter(), QStringLiteral("unread"));
        }
        ChatListState second(*fx.providers);
        QCOMPARE(second.filter(), QStringLiteral("unread"));
        // "a" is archived and "c" has no unread messages, which leaves "b". The new state applied
        // the inherited filter without a call to setFilter.
        QCOMPARE(idsOf(*second.activeChats()), QStringList{"b"});
        QVERIFY(!second.archiveExpanded());
        QCOMPARE(fx.providers->chatFilter(), ChatFilter::Unread);
    }
};

QTEST_MAIN(TestChatListState)
#include "test_chat_list_state.moc"
