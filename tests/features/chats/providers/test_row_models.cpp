// The chat list and the message windows follow the store by rows: a change reaches a view as
// the inserts, moves, removals and changes of the rows it touched (never a reset), read from the
// store once per turn of the event loop and only for the records it named; each row carries its
// whole record and the kind of tile or bubble it is drawn as, readable from QML.
#include "await_task.h"
#include "features/chats/data/local/in_memory_store.h"
#include "features/chats/data/local/store_watches.h"
#include "features/chats/providers/chat_list_model.h"
#include "features/chats/providers/chats_providers.h"
#include "features/chats/providers/message_list_model.h"
#include "features/chats/providers/unread_providers.h"
#include "main/screen_composition.h"
#include "model_rows_fixture.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace veltro;
using test::awaitTask;
using test::chatWithPreview;
using test::RowSpies;

namespace {

// The in-memory store, counting the reads the watches make.
class CountingStore : public InMemoryStore {
public:
    // Each count goes up when the override is called, so reads made by a test itself are counted
    // along with those of the watches. Tests therefore zero a counter or remember its value before
    // the step they measure, and allow for their own calls afterwards.
    int wholeChatReads = 0, chatReads = 0, windowReads = 0, messageReads = 0, olderReads = 0;

    // A plain function, not a coroutine: the count rises at the call, before the returned task is
    // awaited, and the result is whatever the base class gives. The other overrides follow the
    // same pattern.
    QCoro::Task<QList<Chat>> getChats() override {
        ++wholeChatReads;
        return InMemoryStore::getChats();
    }
    QCoro::Task<QList<Chat>> getChatsById(QList<QString> ids) override {
        ++chatReads;
        return InMemoryStore::getChatsById(std::move(ids));
    }
    QCoro::Task<QList<Message>> getMessageWindow(QString chatId, int limit) override {
        ++windowReads;
        return InMemoryStore::getMessageWindow(std::move(chatId), limit);
    }
    QCoro::Task<QList<Message>> getMessagesBySeq(QString chatId, QList<qint64> seqs) override {
        ++messageReads;
        return InMemoryStore::getMessagesBySeq(std::move(chatId), std::move(seqs));
    }
    QCoro::Task<QList<Message>> getMessagesBefore(QString chatId, qint64 beforeSeq,
                                                  int limit) override {
        ++olderReads;
        return InMemoryStore::getMessagesBefore(std::move(chatId), beforeSeq, limit);
    }
};

// The creation time grows by one second per sequence number, so ordering by time and ordering by
// sequence agree. Two calls with the same arguments give the same record, which lets a test store
// an edit by changing a single field.
Message messageAt(qint64 seq, const QString& chatId = QStringLiteral("c")) {
    Message m;
    m.chatId = chatId;
    m.seq = seq;
    m.senderId = QStringLiteral("someone");
    m.text = QStringLiteral("message %1").arg(seq);
    m.createdAt = DateTime::fromMicros(1'700'000'000'000'000 + seq * 1'000'000);
    return m;
}

// Both ends are included, so 1 and 3 give three messages, and a first above the last gives an
// empty list. The messages belong to the default chat "c".
QList<Message> messagesFrom(qint64 first, qint64 last) {
    QList<Message> messages;
    for (qint64 seq = first; seq <= last; ++seq) messages << messageAt(seq);
    return messages;
}

// Read from row 0 downwards, so a comparison with the result checks the order of the rows as well
// as which messages they hold.
QList<qint64> seqsOf(const MessageListModel& model) {
    QList<qint64> seqs;
    for (int row = 0; row < model.rowCount(); ++row) seqs << model.at(row).seq;
    return seqs;
}

QStringList idsOf(const QList<Chat>& chats) {
    QStringList ids;
    for (const Chat& chat : chats) ids << chat.id;
    return ids;
}

// The item with that name among the visual children of `root`.
QQuickItem* itemNamed(QQuickItem* root, const QString& name) {
    // Depth first: a child is tested before its own children, and the first match wins; the root
    // itself is not tested. The visual tree is walked because a Repeater gives its delegates to
    // its parent item.
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name) return child;
        if (QQuickItem* found = itemNamed(child, name)) return found;
    }
    return nullptr;
}

// Lets the watches read what the last turn changed.
void nextTurns() {
    // Work handled in one pass can queue more for the next, hence several passes. It waits for no
    // condition, which suits checks that something did not happen or happened exactly once.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

}  // namespace

// Every test function gets a new store and new providers from init(), so read counts start at zero
// and no rows carry over from the test before.
class TestRowModels : public QObject {
    Q_OBJECT
    std::unique_ptr<CountingStore> m_store;
    // Declared after the store so that it is destroyed first: the providers were given a bare
    // pointer to the store and do not own it.
    std::unique_ptr<ChatsProviders> m_providers;
    CountingStore& store() { return *m_store; }

private slots:
    void init() {
        m_store = std::make_unique<CountingStore>();
        ChatsProviders::Inputs inputs;
        inputs.localStore = m_store.get();
        m_providers = std::make_unique<ChatsProviders>(std::move(inputs));
    }
    void cleanup() {
        // Same order as the members' destruction: the providers go while the store they point to
        // still exists.
        m_providers.reset();
        m_store.reset();
    }

    void chatListTakesStoreChangesAsRowChanges() {
        awaitTask(store().upsertChats({chatWithPreview("a", 5), chatWithPreview("b", 4, 2),
                                       chatWithPreview("c", 3), chatWithPreview("d", 2, 1),
                                       chatWithPreview("e", 1)}));
        ChatListModel* list = m_providers->chatsList();
        // Checks the model's signals against its rows for as long as it lives, and fails the test
        // when, for example, an insert is announced with the wrong range.
        QAbstractItemModelTester tester(list,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QTRY_COMPARE(list->rowCount(), 5);
        // The first load may read the whole table; from here on the count must show that later
        // changes did not.
        store().wholeChatReads = 0;
        RowSpies spies(list);

        // The bottom chat gets a message: one move to the top, one changed row.
        awaitTask(store().upsertChat(chatWithPreview("e", 9, 4)));
        QTRY_COMPARE(spies.moved.size(), 1);
        // The index kept by the spy is not adjusted by later moves. Row 0 therefore shows that the
        // change was announced at the chat's new place, after the move, and not at its old row 4.
        QCOMPARE(spies.changed.size(), 1);
        QCOMPARE(spies.changed.at(0).at(0).toModelIndex().row(), 0);
        // A new chat, a deleted one, one changed in place.
        awaitTask(store().upsertChat(chatWithPreview("f", 7)));
        awaitTask(store().deleteChat("b"));
        // The insert and the deletion are read before "c" is written, so the in-place change
        // arrives as a batch of its own.
        nextTurns();
        awaitTask(store().upsertChat(chatWithPreview("c", 3, 6)));
        nextTurns();
        // Totals since the spies were made: the two changes are the rows of "e" and "c", and the
        // one move is still that of "e". "c" keeps the value 3 that places it, so it does not
        // move, and "f" goes straight to its place as an insert.
        QCOMPARE(spies.inserted.size(), 1);
        QCOMPARE(spies.removed.size(), 1);
        QCOMPARE(spies.changed.size(), 2);
        QCOMPARE(spies.moved.size(), 1);
        QCOMPARE(spies.reset.size(), 0);
        // The order is now e (9), f (7), a (5), c (3), d (2). The getChats() call here is the
        // test's own and accounts for the single whole read expected below.
        QCOMPARE(idsOf(list->items()), idsOf(awaitTask(store().getChats())));
        // Nothing read the whole table again, and the total followed the changes.
        QCOMPARE(store().wholeChatReads, 1);
        QCOMPARE(m_providers->totalUnread(), totalUnreadOf(awaitTask(store().getChats())));
        // 4 for "e", 6 for "c" and 1 for "d"; the 2 of "b" left with its deletion.
        QCOMPARE(m_providers->totalUnread(), 11);
    }

    void filteredListAndOpenChatsFollowThePatches() {
        awaitTask(store().upsertChats({chatWithPreview("a", 1), chatWithPreview("b", 2)}));
        m_providers->setChatSearchQuery(QStringLiteral("chat b"));
        ChatListModel* filtered = m_providers->filteredChats();
        // The handle is held to the end of the test, so the same open chat has to show the new
        // title without being asked for again.
        auto open = m_providers->chat("a");
        QTRY_COMPARE(filtered->rowCount(), 1);
        RowSpies spies(filtered);

        // The new title makes "a" match the query, and its value 3 against 2 for "b" puts it
        // above, so it must enter the filtered list at row 0 and not at the end.
        Chat renamed = chatWithPreview("a", 3);
        renamed.title = QStringLiteral("Chat b too");
        awaitTask(store().upsertChat(renamed));
        QTRY_COMPARE(filtered->rowCount(), 2);
        QCOMPARE(filtered->at(0).id, QStringLiteral("a"));
        const auto titleOfOpen = [&open] {
            // Two things can be absent: the value before the first read, and the chat inside it.
            // Both give an empty title, so the polling below goes on instead of dereferencing
            // nothing.
            const std::optional<Chat>* chat = open->value();
            return chat && *chat ? (*chat)->title : QString();
        };
        QTRY_COMPARE(titleOfOpen(), QStringLiteral("Chat b too"));
        awaitTask(store().upsertChat(chatWithPreview("b", 2)));
        // The fixture's own title comes back, so "a" no longer matches and has to leave as a
        // removed row. "b" is written again just before it and must stay.
        awaitTask(store().upsertChat(chatWithPreview("a", 3)));
        QTRY_COMPARE(filtered->rowCount(), 1);
        QCOMPARE(filtered->at(0).id, QStringLiteral("b"));
        QCOMPARE(spies.reset.size(), 0);
    }

    // A long list: its top is shown as loading ends, the rest follows in later turns, and a
    // chat the store changes meanwhile keeps its newer record (once).
    void longFirstListIsHandedOverInSlices() {
        // The rest after the top is longer than two slices, so it ends with a partial slice of 10.
        const int total = ChatRowsWatch::kTopChats + int(ChatsProviders::kChatListSlice) * 2 + 10;
        QList<Chat> chats;
        // "chat-0" gets the highest value and so comes first, the last chat gets 1, and each chat
        // has one unread message.
        for (int i = 0; i < total; ++i)
            chats << chatWithPreview(QStringLiteral("chat-%1").arg(i), total - i, 1);
        awaitTask(store().upsertChats(chats));
        ChatListModel* list = m_providers->chatsList();
        QAbstractItemModelTester tester(list,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        int shownAtFirst = -1;
        QString topAtFirst;
        // Records the first moment the list is not loading and ignores later ones. It has to run
        // inside the signal, because by the time a polling check looked, further slices could have
        // raised the count.
        const auto firstShown = [&] {
            if (list->loading() || shownAtFirst >= 0) return;
            shownAtFirst = list->count();
            topAtFirst = list->at(0).id;
        };
        firstShown();  // the store may have answered already
        connect(list, &ChatListModel::statusChanged, list, firstShown);
        QTRY_VERIFY(!list->loading());
        QCOMPARE(shownAtFirst, ChatRowsWatch::kTopChats);
        QCOMPARE(topAtFirst, QStringLiteral("chat-0"));

        // The last chat of the list lies far below the top part. Its new value, total + 5, takes
        // it to row 0, and its older record must then neither replace the new one nor add a second
        // row.
        const QString late = QStringLiteral("chat-%1").arg(total - 1);
        Chat changed = chatWithPreview(late, total + 5, 7);
        changed.title = QStringLiteral("Renamed");
        awaitTask(store().upsertChat(changed));
        QTRY_COMPARE(list->count(), total);
        QCOMPARE(list->at(0).id, late);
        QCOMPARE(list->at(0).title, QStringLiteral("Renamed"));
        // With the former last chat at the top, the one before it closes the list. Together with
        // the count this rules out a duplicate.
        QCOMPARE(list->at(total - 1).id, QStringLiteral("chat-%1").arg(total - 2));
        // One unread message for each of the other total - 1 chats, and 7 for the changed one.
        QCOMPARE(m_providers->totalUnread(), total - 1 + 7);
    }

    void severalChangesInOneTurnGiveOneRefresh() {
        awaitTask(store().upsertChats({chatWithPreview("a", 1), chatWithPreview("b", 2)}));
        awaitTask(store().upsertMessages(messagesFrom(1, 3)));
        ChatListModel* list = m_providers->chatsList();
        auto window = m_providers->chatMessages("c", 50);
        // Both models finish their first load before the spies are made and the counts are taken,
        // so what is measured below comes from the writes alone.
        QTRY_VERIFY(!list->loading() && !window->loading());
        QSignalSpy chatsApplied(list, &ChatListModel::chatsApplied);
        QSignalSpy messagesApplied(window.get(), &MessageListModel::messagesApplied);
        const int chatReads = store().chatReads;
        const int messageReads = store().messageReads;

        // One turn: the in-memory store completes each write at once.
        for (qint64 seq = 4; seq <= 8; ++seq) {
            awaitTask(store().upsertMessage(messageAt(seq)));
            // Odd numbers go to "a" and even ones to "b", so "a" ends at 17 and "b" at 18. With
            // "n" at 30 the final order is n, b, a.
            awaitTask(store().upsertChat(chatWithPreview(seq % 2 ? "a" : "b", 10 + seq, seq)));
        }
        awaitTask(store().upsertChat(chatWithPreview("n", 30)));
        // The event loop has not run since the writes began, so nothing may have been applied yet;
        // an update here would mean the changes are not being gathered.
        QCOMPARE(chatsApplied.size(), 0);
        nextTurns();
        QCOMPARE(chatsApplied.size(), 1);
        QCOMPARE(messagesApplied.size(), 1);
        // One read covers the three chats named by six writes, and likewise one read covers the
        // five new messages.
        QCOMPARE(store().chatReads, chatReads + 1);
        QCOMPARE(store().messageReads, messageReads + 1);
        QCOMPARE(idsOf(list->items()), (QStringList{"n", "b", "a"}));
        QCOMPARE(seqsOf(*window), (QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8}));
    }

    void newMessageInAFullWindowIsOneInsertAndOneRemoval() {
        awaitTask(store().upsertMessages(messagesFrom(1, 5)));
        auto window = m_providers->chatMessages("c", 3);
        QAbstractItemModelTester tester(window.get(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QTRY_COMPARE(seqsOf(*window), (QList<qint64>{3, 4, 5}));
        RowSpies spies(window.get());

        awaitTask(store().upsertMessage(messageAt(6)));
        QTRY_COMPARE(seqsOf(*window), (QList<qint64>{4, 5, 6}));
        // The second argument of both signals is the first row affected. Row 0 goes first, leaving
        // 4 and 5, and 6 is then inserted at row 2; in the opposite order the insert would have
        // been at row 3.
        QCOMPARE(spies.removed.size(), 1);
        QCOMPARE(spies.removed.at(0).at(1).toInt(), 0);
        QCOMPARE(spies.inserted.size(), 1);
        QCOMPARE(spies.inserted.at(0).at(1).toInt(), 2);
        // An older message than a full window holds changes nothing; an edit changes its row.
        Message edited = messageAt(5);
        edited.text = QStringLiteral("edited");
        // Sequence 0 lies below 4, the oldest in the full window, so it gets no row. It shares a
        // turn with the edit, which must still come through.
        awaitTask(store().upsertMessage(messageAt(0)));
        awaitTask(store().upsertMessage(edited));
        nextTurns();
        QCOMPARE(seqsOf(*window), (QList<qint64>{4, 5, 6}));
        QCOMPARE(spies.changed.size(), 1);
        QCOMPARE(spies.changed.at(0).at(0).toModelIndex().row(), 1);
        // The same one insert and one removal as before: neither the old message nor the edit
        // added another.
        QCOMPARE(spies.inserted.size() + spies.removed.size(), 2);
        QCOMPARE(spies.moved.size() + spies.reset.size(), 0);
        // The single window read is the first load; what followed was patched in from the records
        // named.
        QCOMPARE(store().windowReads, 1);
    }

    void olderPageKeepsTheExistingRows() {
        awaitTask(store().upsertMessages(messagesFrom(8, 10)));
        auto window = m_providers->chatMessages("c", 10);
        QTRY_COMPARE(window->rowCount(), 3);
        // Follows the row of message 10. Inserts above shift such an index, while a reset would
        // invalidate it, so it tells whether the row itself was kept.
        const QPersistentModelIndex newest(window->index(2));
        RowSpies spies(window.get());

        // A page of older history, as paging stores it: it goes above the rows already shown.
        awaitTask(store().upsertMessages(messagesFrom(1, 7)));
        // The limit of 10 has room for exactly the 3 rows shown and the 7 older ones, so nothing
        // has to be dropped.
        QTRY_COMPARE(window->rowCount(), 10);
        QCOMPARE(seqsOf(*window), (QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        QCOMPARE(spies.removed.size() + spies.moved.size() + spies.reset.size(), 0);
        QCOMPARE(spies.changed.size(), 0);
        QVERIFY(newest.isValid());
        // Row 2 pushed down by seven inserted rows.
        QCOMPARE(newest.row(), 9);
        QCOMPARE(newest.data(MessageListModel::SeqRole).toLongLong(), 10);
    }

    void rowsLostFromAFullWindowAreRefilledFromOlderMessages() {
        awaitTask(store().upsertMessages(messagesFrom(1, 6)));
        auto window = m_providers->chatMessages("c", 3);
        QTRY_COMPARE(seqsOf(*window), (QList<qint64>{4, 5, 6}));
        RowSpies spies(window.get());

        // Hiding 5 leaves 4 and 6 in a window of three. The missing row is fetched from below with
        // one read of older messages, which brings 3, and the window is not read again.
        awaitTask(store().hideMessageLocally("c", 5));
        QTRY_COMPARE(seqsOf(*window), (QList<qint64>{3, 4, 6}));
        QCOMPARE(store().olderReads, 1);
        QCOMPARE(spies.reset.size(), 0);
        QCOMPARE(store().windowReads, 1);
    }

    void confirmedPendingMessageStaysItsRow() {
        awaitTask(store().upsertMessages(messagesFrom(1, 2)));
        Message sending = messageAt(0);
        // The pending message has a negative number of the size of its creation time in
        // microseconds. Ordered by that number alone it would stand above 1 and 2, yet it has to
        // be the last row.
        sending.seq = -2'000'000'000'000'000;
        sending.createdAt = DateTime::fromMicros(2'000'000'000'000'000);
        sending.status = MessageStatus::pending;
        sending.clientMsgId = QStringLiteral("mine");
        awaitTask(store().upsertMessage(sending));
        auto window = m_providers->chatMessages("c", 50);
        QTRY_COMPARE(window->rowCount(), 3);
        RowSpies spies(window.get());

        // The client id "mine" ties the answer to the pending record. The confirmed time is
        // earlier than the one it was sent with but still later than message 2, so the row stays
        // last.
        awaitTask(
            store().ackMessage("mine", 3, "srv-3", DateTime::fromMicros(1'800'000'000'000'000)));
        // The number goes from negative to 3, yet the row must count as the same one: one change,
        // with no removal and insert that would rebuild its bubble.
        QTRY_COMPARE(spies.changed.size(), 1);
        QCOMPARE(seqsOf(*window), (QList<qint64>{1, 2, 3}));
        QCOMPARE(window->data(window->index(2), MessageListModel::StatusRole).toString(),
                 QStringLiteral("sent"));
        QCOMPARE(
            spies.inserted.size() + spies.removed.size() + spies.moved.size() + spies.reset.size(),
            0);
    }

    // A view chooses each row's delegate by its kind and reads the record's fields.
    void qmlReadsTheRecordAndTheKind() {
        Message photo = messageAt(1);
        photo.kind = MessageKind::photo;
        MessageMedia media;
        media.attachmentId = QStringLiteral("att-1");
        media.caption = QStringLiteral("sunset");
        photo.media = media;
        MessageReaction reaction;
        reaction.emoji = QStringLiteral("👍");
        reaction.count = 2;
        photo.reactions = {reaction};
        awaitTask(store().upsertMessages({photo, messageAt(2)}));
        Chat channel = chatWithPreview("c", 1);
        channel.type = QStringLiteral("channel");
        channel.subscriberCount = 42;
        awaitTask(store().upsertChat(channel));
        auto window = m_providers->chatMessages("c", 50);
        ChatListModel* list = m_providers->chatsList();
        // Both models need their rows before the component is created, because the items are
        // looked up right afterwards without another wait.
        QTRY_VERIFY(window->rowCount() == 2 && list->rowCount() == 1);

        QQmlEngine engine;
        ScreenComposition::prepareEngine(engine);
        QQmlComponent component(&engine);
        component.setData(
            "import QtQuick\n"
            "Item {\n"
            "  property var messages\n"
            "  property var chats\n"
            // One delegate file per kind would be chosen the same way (a DelegateChooser on
            // the role); here the kind names the item.
            "  Repeater {\n"
            "    model: messages\n"
            "    Item { objectName: model.bubbleKind\n"
            "      property string caption: model.record.media ? model.record.media.caption : "
            "\"\"\n"
            "      property int likes: model.record.reactions.length ? "
            "model.record.reactions[0].count : 0\n"
            "      property string body: model.record.text }\n"
            "  }\n"
            "  Repeater {\n"
            "    model: chats\n"
            "    Item { objectName: \"tile\"; property string kind: model.tileKind\n"
            "      property int subscribers: model.record.subscriberCount\n"
            "      property string lastKind: model.record.lastMessageKind }\n"
            "  }\n"
            "}\n",
            QUrl());
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // Initial properties are set before the bindings are first evaluated, so the Repeaters
        // start with their models. The root is declared after the engine and the component and is
        // therefore destroyed before them.
        std::unique_ptr<QObject> root(component.createWithInitialProperties(
            {{"messages", QVariant::fromValue<QObject*>(window.get())},
             {"chats", QVariant::fromValue<QObject*>(list)}}));
        QVERIFY2(root, qPrintable(component.errorString()));
        auto* item = qobject_cast<QQuickItem*>(root.get());
        QVERIFY(item);
        // The photo is found under "media", so the bubble kind is not simply the message kind; the
        // plain message is found under "text".
        QObject* bubble = itemNamed(item, "media");
        QVERIFY(bubble);
        QCOMPARE(bubble->property("caption").toString(), QStringLiteral("sunset"));
        QCOMPARE(bubble->property("likes").toInt(), 2);
        QObject* text = itemNamed(item, "text");
        QVERIFY(text);
        QCOMPARE(text->property("body").toString(), QStringLiteral("message 2"));
        QObject* tile = itemNamed(item, "tile");
        QVERIFY(tile);
        // The tile kind comes from the chat's type, while the subscriber count and the last
        // message's kind are read through the whole record.
        QCOMPARE(tile->property("kind").toString(), QStringLiteral("channel"));
        QCOMPARE(tile->property("subscribers").toInt(), 42);
        QCOMPARE(tile->property("lastKind").toString(), QStringLiteral("text"));
    }
};

// Creating Quick items needs a GUI application, which this macro provides.
QTEST_MAIN(TestRowModels)
#include "test_row_models.moc"
