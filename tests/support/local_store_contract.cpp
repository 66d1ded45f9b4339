/*
 * Runs one set of Qt Test checks against the `LocalStore` that a factory makes, so that different
 * stores can be held to the same behaviour. `init` gets and initialises a store before each test
 * and `cleanup` drops it afterwards. Tests write through the store, blocking on the tasks with
 * `awaitTask`, then check a direct read or the values a `Recorder` collected from a watch. Watch
 * values may arrive late, so `settle` comes between a write and a check of recorded values. Times
 * of messages and outbox items are compared through `kept`, which lowers them to the precision the
 * store is allowed.
 */
#include "local_store_contract.h"

#include "await_task.h"
#include "features/chats/data/local/store_watches.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QTest>

#include <QCoroTask>

#include <algorithm>
#include <vector>

namespace veltro::test {

namespace {

DateTime at(qint64 micros) {
    return DateTime::fromMicros(micros);
}

// Seq, text and time are tied together: seq 3 gets the text "m3" and a time three seconds after
// the base, so seq order and time order agree. Only a null `text` takes the default; an empty but
// non-null one stays empty.
Message confirmed(const QString& chatId, qint64 seq, const QString& text = QString()) {
    Message message;
    message.chatId = chatId;
    message.seq = seq;
    message.senderId = QStringLiteral("u1");
    message.text = text.isNull() ? QStringLiteral("m%1").arg(seq) : text;
    message.createdAt = at(1'700'000'000'000'000 + seq * 1'000'000);
    message.status = MessageStatus::sent;
    return message;
}

// The seq is the negated creation time, so it cannot meet the positive seqs of confirmed messages.
// Two pending messages of one chat need different `createdMicros`, or they would share a seq. The
// sender is "me", while `confirmed` uses "u1"; the unread counts depend on that difference.
Message pending(const QString& chatId, const QString& clientMsgId, qint64 createdMicros) {
    Message message;
    message.chatId = chatId;
    message.seq = -createdMicros;
    message.senderId = QStringLiteral("me");
    message.text = QStringLiteral("pending ") + clientMsgId;
    message.createdAt = at(createdMicros);
    message.status = MessageStatus::pending;
    message.clientMsgId = clientMsgId;
    return message;
}

// Without `previewMicros` the chat has no last message and so no time to be ordered by. The
// preview's seq is 1 whatever messages the test stores; only its time matters to the chat order.
Chat chat(const QString& id, std::optional<qint64> previewMicros = std::nullopt) {
    Chat result;
    result.id = id;
    result.type = QStringLiteral("group");
    result.title = QStringLiteral("Chat ") + id;
    if (previewMicros) {
        LastMessagePreview preview;
        preview.seq = 1;
        preview.senderId = QStringLiteral("u1");
        preview.text = QStringLiteral("last");
        preview.createdAt = at(*previewMicros);
        result.lastMessage = preview;
    }
    return result;
}

// Fills just what the queue needs; the other fields keep their defaults. `clientMsgId` ties the
// item to its pending message, so a test that wants the two to belong together passes the same id
// to `pending`.
OutboxItem outboxItem(const QString& clientMsgId, qint64 createdMicros,
                      const QString& chatId = QStringLiteral("c1")) {
    OutboxItem item;
    item.clientMsgId = clientMsgId;
    item.chatId = chatId;
    item.content = QStringLiteral("hello");
    item.createdAt = at(createdMicros);
    return item;
}

QList<qint64> seqsOf(const QList<Message>& messages) {
    QList<qint64> seqs;
    for (const Message& message : messages) seqs.append(message.seq);
    return seqs;
}

QList<QString> idsOf(const QList<Chat>& chats) {
    QList<QString> ids;
    for (const Chat& chat : chats) ids.append(chat.id);
    return ids;
}

// Collects what a watch emits.
template <class Watch, class Value>
struct Recorder {
    // Owned here, so the watch and the connections made from it end with the recorder.
    std::unique_ptr<Watch> watch;
    QList<Value> values;
    QList<QString> errors;

    // Both signals are connected before `start`, so the first value cannot be missed. The lambdas
    // hold `this`, so a recorder has to stay where it was constructed.
    explicit Recorder(std::unique_ptr<Watch> w) : watch(std::move(w)) {
        QObject::connect(watch.get(), &Watch::changed,
                         [this](const Value& v) { values.append(v); });
        QObject::connect(watch.get(), &Watch::failed,
                         [this](const QString& e) { errors.append(e); });
        watch->start();
    }
    // Needs at least one recorded value; call `settle` after making the recorder and before the
    // first use.
    const Value& last() const { return values.last(); }
};

using ChatsRecorder = Recorder<ChatsWatch, QList<Chat>>;
using MessagesRecorder = Recorder<MessagesWatch, QList<Message>>;
using DraftsRecorder = Recorder<DraftsWatch, DraftMap>;

}  // namespace

// Each private slot is one test, except `init` and `cleanup`, which Qt Test runs around each of
// them, and the `_data` slots, which supply the rows of the test they are named after. Tests
// expect the factory's store to start empty and must not rely on one another. The class is
// declared in a .cpp file, so the .moc include at the end of the file is needed for its
// meta-object.
class LocalStoreContract : public QObject {
    Q_OBJECT
public:
    LocalStoreContract(LocalStoreFactory factory, LocalStoreAllowances allowances)
        : m_factory(std::move(factory)), m_allowances(allowances) {}

private:
    LocalStoreFactory m_factory;
    // Says how coarsely the store may keep times; `kept` applies it to the expected values.
    LocalStoreAllowances m_allowances;
    // Set from `init` to `cleanup`; `store()` dereferences it without a check, so it is for use
    // inside tests only.
    std::unique_ptr<LocalStore> m_store;

    // A time of a message or an outbox item as the store under test may give it back.
    DateTime kept(DateTime time) const {
        // Rounds down to a whole step, which must not be zero. With a step of 1000, a time ending
        // in 123'456 becomes one ending in 123'000.
        const qint64 step = m_allowances.timeStepMicros;
        const qint64 micros = time.micros();
        // Adding the step before the second modulo keeps the remainder from being negative: for -1
        // and a step of 1000 it is 999, which gives -1000. A plain modulo would give -1 and round
        // up to 0. A step of 1 changes nothing.
        const qint64 remainder = ((micros % step) + step) % step;
        return DateTime::fromMicros(micros - remainder);
    }
    std::optional<DateTime> kept(const std::optional<DateTime>& time) const {
        if (!time) return std::nullopt;
        return kept(*time);
    }

    LocalStore& store() { return *m_store; }
    // Lets the values of watches of an asynchronous store arrive: the watches read once in the
    // turn after a change, and every read queued before this one has answered once it answers.
    void settle() {
        // The first pass lets watches that noticed a change queue their reads. The cursor read
        // then waits behind them, and the last pass delivers what is still posted. The cursor key
        // is only read, so settling leaves no record in the store.
        QCoreApplication::processEvents();
        awaitTask(m_store->getUpdateCursor(QStringLiteral("settle")));
        QCoreApplication::processEvents();
    }

    // What the change signals named since the recorder was made.
    struct NamedChanges {
        explicit NamedChanges(LocalStore& store) {
            QObject::connect(&store, &LocalStore::chatsChanged, &context,
                             [this](const ChangedChats& c) {
                                 // Names add up over all signals since the recorder was made, so
                                 // one check can cover several writes. Once `all` was seen, it
                                 // stays set.
                                 chats.unite(c.ids);
                                 allChats = allChats || c.all;
                             });
            QObject::connect(&store, &LocalStore::messagesChanged, &context,
                             [this](const QString& chatId, const ChangedMessages& c) {
                                 // The chat gets an entry here even if the signal carried no seqs,
                                 // so a test should look at the set and not at whether the key
                                 // exists.
                                 messages[chatId].unite(c.seqs);
                                 if (c.all) allMessagesOf.insert(chatId);
                             });
        }
        QObject context;  // ends the connections with the recorder
        QSet<QString> chats;
        bool allChats = false;
        QHash<QString, QSet<qint64>> messages;
        QSet<QString> allMessagesOf;
    };

private slots:
    // Runs before each test and each data row. The store's own `init` has to finish before any
    // other call, so the tests can start with writes at once.
    void init() {
        m_store = m_factory();
        QVERIFY(m_store);
        awaitTask(m_store->init());
    }
    // The recorders are locals of the test body and are gone by now, so their watches do not
    // outlive the store.
    void cleanup() { m_store.reset(); }

    // --- chats ---

    void chatsAreInChatOrder() {
        // Written in mixed order, so neither the order of insertion nor its reverse can pass for
        // the chat order.
        awaitTask(store().upsertChats({chat("none1"), chat("old", 1000), chat("new", 3000),
                                       chat("none2"), chat("mid", 2000)}));
        const QList<QString> ids = idsOf(awaitTask(store().getChats()));
        // Newest last message first: 3000, 2000, 1000.
        QCOMPARE(ids.mid(0, 3), (QList<QString>{"new", "mid", "old"}));
        QCOMPARE(ids.size(), 5);
        // Chats without a last message come after all the others, but their order among themselves
        // is left open, so only their presence is checked.
        QVERIFY(ids.mid(3).contains("none1") && ids.mid(3).contains("none2"));
    }

    void upsertChatReplacesTheWholeChat() {
        Chat first = chat("c1", 1000);
        first.muted = true;
        first.pinnedSeq = 4;
        awaitTask(store().upsertChat(first));
        // This copy has no last message, no pin and is not muted. A store that merged fields would
        // still show the values of the first write.
        Chat second = chat("c1");
        second.title = QStringLiteral("Renamed");
        awaitTask(store().upsertChat(second));
        const auto stored = awaitTask(store().getChat("c1"));
        QVERIFY(stored);
        QCOMPARE(stored->title, QStringLiteral("Renamed"));
        QVERIFY(!stored->muted);
        QVERIFY(!stored->pinnedSeq);
        QVERIFY(!stored->lastMessage);
        QVERIFY(!awaitTask(store().getChat("missing")));
    }

    // The numbers differ from one another, so a store that swaps two fields fails here. Most
    // values also differ from what an untouched chat would hold, which shows a field that was not
    // written at all.
    void chatFieldsSurviveTheStore() {
        Chat original = chat("c1", 5000);
        User member;
        member.id = QStringLiteral("u1");
        member.name = QStringLiteral("Анна");
        // A name outside Latin script shows whether text keeps its encoding on the way through.
        original.members = {member};
        original.roles = {{QStringLiteral("u1"), QStringLiteral("admin")}};
        original.username = QStringLiteral("news");
        original.subscriberCount = 12;
        original.myRole = QStringLiteral("admin");
        original.createdBy = QStringLiteral("u1");
        original.avatarKey = QStringLiteral("av");
        original.lastSeq = 9;
        original.lastReadSeq = 7;
        original.peerLastReadSeq = 6;
        original.unreadCount = 2;
        original.pinnedSeq = 3;
        original.pinned = true;
        original.archived = true;
        awaitTask(store().upsertChat(original));
        const auto stored = awaitTask(store().getChat("c1"));
        QVERIFY(stored);
        QCOMPARE(stored->members.size(), 1);
        QCOMPARE(stored->members.first().name, QStringLiteral("Анна"));
        QCOMPARE(stored->roleOf("u1"), QStringLiteral("admin"));
        QCOMPARE(stored->username, original.username);
        QCOMPARE(stored->subscriberCount, 12);
        QCOMPARE(stored->myRole, original.myRole);
        QCOMPARE(stored->createdBy, original.createdBy);
        QCOMPARE(stored->avatarKey, original.avatarKey);
        QCOMPARE(stored->lastSeq, 9);
        QCOMPARE(stored->lastReadSeq, 7);
        QCOMPARE(stored->peerLastReadSeq, 6);
        QCOMPARE(stored->unreadCount, 2);
        QCOMPARE(stored->pinnedSeq, original.pinnedSeq);
        // Two of the three flags are set and the third is not, so flags stored in each other's
        // place are noticed.
        QVERIFY(stored->pinned && stored->archived && !stored->muted);
        QVERIFY(stored->lastMessage);
        // The preview's time is compared as it is, without `kept`: the allowance covers the times
        // of messages and outbox items only. The 5000 microseconds used here are a whole number of
        // milliseconds.
        QCOMPARE(stored->lastMessage->createdAt, original.lastMessage->createdAt);
        QCOMPARE(stored->lastMessage->text, QStringLiteral("last"));
    }

    void chatWatchEmitsCurrentThenOncePerWrite() {
        awaitTask(store().upsertChat(chat("a", 1000)));
        // Started after a write: the first value has to show what is already stored and not wait
        // for the next change.
        ChatsRecorder watch(store().watchChats());
        settle();
        QCOMPARE(watch.values.size(), 1);
        QCOMPARE(idsOf(watch.last()), QList<QString>{"a"});

        awaitTask(store().upsertChats({chat("b", 3000), chat("c", 2000)}));
        settle();
        QCOMPARE(watch.values.size(), 2);  // the whole list is one step
        // The times 3000, 2000 and 1000 put the two new chats ahead of "a".
        QCOMPARE(idsOf(watch.last()), (QList<QString>{"b", "c", "a"}));

        // Raising the time of "a" to 4000 moves it from last to first, so a watch must sort again
        // and not just replace the chat in place.
        awaitTask(store().upsertChat(chat("a", 4000)));
        settle();
        QCOMPARE(watch.values.size(), 3);
        QCOMPARE(idsOf(watch.last()), (QList<QString>{"a", "b", "c"}));
        QVERIFY(watch.errors.isEmpty());
    }

    void deleteChatRemovesItsMessagesDraftAndCursor() {
        awaitTask(store().upsertChat(chat("c1", 1000)));
        awaitTask(store().upsertChat(chat("c2", 2000)));
        // Both chats hold a message with seq 1, so a delete that looked at the seq alone would
        // also take the one of "c2".
        awaitTask(
            store().upsertMessages({confirmed("c1", 1), confirmed("c1", 2), confirmed("c2", 1)}));
        awaitTask(store().setDraft("c1", "draft"));
        awaitTask(store().setUpdateCursor("c1", 55));
        // Both watches are open before the delete, so they have to report it as a change; the
        // reads further down check the stored state itself.
        MessagesRecorder messages(store().watchMessages("c1", 50));
        ChatsRecorder chats(store().watchChats());
        settle();

        awaitTask(store().deleteChat("c1"));
        settle();
        QVERIFY(!awaitTask(store().getChat("c1")));
        QCOMPARE(idsOf(chats.last()), QList<QString>{"c2"});
        QVERIFY(messages.last().isEmpty());
        QVERIFY(awaitTask(store().getMessages("c1")).isEmpty());
        QVERIFY(!awaitTask(store().findBySeq("c1", 1)));
        // With its messages gone the chat answers like an unknown one: 0 for the last seq and,
        // below, 0 for the cursor.
        QCOMPARE(awaitTask(store().localLastSeq("c1")), 0);
        QVERIFY(!awaitTask(store().getDraft("c1")));
        QCOMPARE(awaitTask(store().getUpdateCursor("c1")), 0);
        QCOMPARE(awaitTask(store().getMessages("c2")).size(), 1);
    }

    void concurrentChatUpdatesLoseNothing() {
        awaitTask(store().upsertChat(chat("c1", 1000)));
        // Started together, as event handlers of a burst are: each change sees the one before.
        std::vector<QCoro::Task<std::optional<Chat>>> updates;
        // QCoro tasks start when they are called, so all 200 are under way before the first is
        // awaited. If two updates both read 0 and both wrote 1, one would be lost; a final count
        // of exactly 200 shows that read and write are one step.
        for (int i = 0; i < 200; ++i) {
            updates.push_back(store().updateChat("c1", [](const Chat& c) {
                return std::optional<Chat::Changes>({.unreadCount = c.unreadCount + 1});
            }));
        }
        // The tasks are moved into `awaitTask`, which leaves the vector holding spent ones; it
        // must not be used afterwards.
        for (auto& update : updates) awaitTask(std::move(update));
        QCOMPARE(awaitTask(store().getChat("c1"))->unreadCount, 200);
    }

    void updateChatAnswersTheChatAfterwardsAndWritesOnlyChanges() {
        awaitTask(store().upsertChat(chat("c1", 1000)));
        ChatsRecorder chats(store().watchChats());
        settle();
        // The answer is the chat after the change. Fields not named in the changes keep their
        // values, which the title below shows.
        const auto raised = awaitTask(store().updateChat("c1", [](const Chat&) {
            return std::optional<Chat::Changes>({.lastSeq = 9, .pinnedSeq = Change<qint64>(4)});
        }));
        QVERIFY(raised);
        QCOMPARE(raised->lastSeq, 9);
        QCOMPARE(raised->pinnedSeq, std::optional<qint64>(4));
        QCOMPARE(raised->title, QStringLiteral("Chat c1"));
        QCOMPARE(awaitTask(store().getChat("c1"))->lastSeq, 9);
        settle();
        // Counted after `settle`, so a late value of the update before is not taken for one caused
        // by the next call.
        const int values = chats.values.size();
        // A change function that returns no changes still gets the stored chat as the answer, but
        // nothing is written.
        const auto same = awaitTask(
            store().updateChat("c1", [](const Chat&) { return std::optional<Chat::Changes>(); }));
        QCOMPARE(same->lastSeq, 9);
        settle();
        QCOMPARE(chats.values.size(), values);  // no change, no new value
        // For a chat that is not stored the function is not run at all, the answer is empty, and
        // no chat comes into being.
        bool ran = false;
        QVERIFY(!awaitTask(store().updateChat("unknown", [&ran](const Chat&) {
            ran = true;
            return std::optional<Chat::Changes>({.lastSeq = 1});
        })));
        QVERIFY(!ran);
        QVERIFY(!awaitTask(store().getChat("unknown")));
    }

    void mergedChatsSeeTheStoredOnesAndArriveTogether() {
        Chat stored = chat("c1", 1000);
        stored.unreadCount = 4;
        awaitTask(store().upsertChat(stored));
        ChatsRecorder chats(store().watchChats());
        settle();
        // Started together with an update: each sees the other's write.
        auto bump = store().updateChat("c1", [](const Chat& c) {
            return std::optional<Chat::Changes>({.unreadCount = c.unreadCount + 1});
        });
        auto merge = store().mergeChats(
            {chat("c1"), chat("c2")}, [](const Chat& fetched, const std::optional<Chat>& held) {
                // `held` is empty for a chat that is not stored yet. The -1 makes that case
                // visible in the result for "c2".
                return fetched.copyWith(
                    {.unreadCount = held ? held->unreadCount * 10 : qint64(-1)});
            });
        awaitTask(std::move(bump));
        const QList<Chat> written = awaitTask(std::move(merge));
        QCOMPARE(written.size(), 2);
        // The answers come in the order of the list that was passed in.
        QCOMPARE(written[0].unreadCount, 50);
        QCOMPARE(written[1].unreadCount, -1);
        QCOMPARE(awaitTask(store().getChat("c1"))->unreadCount, 50);
        QVERIFY(!awaitTask(store().getChat("c1"))->lastMessage);  // the fetched chat, merged
        QCOMPARE(awaitTask(store().getChat("c2"))->title, QStringLiteral("Chat c2"));
        settle();
        QCOMPARE(idsOf(chats.last()).size(), 2);
    }

    void messageUpdateChangesTheStoredMessageInOneStep() {
        awaitTask(store().upsertMessage(confirmed("c1", 3, "before")));
        // Both updates are started before either is awaited. The second has to see the reaction
        // the first one wrote; working from the message as it was before would drop it.
        auto react = store().updateMessage("c1", 3, [](const Message&) {
            return std::optional<Message::Changes>(
                {.reactions = QList<MessageReaction>{MessageReaction{"x", 1, false}}});
        });
        auto erase = store().updateMessage("c1", 3, [](const Message&) {
            // An empty string is a change of its own here and clears the text, while the reactions
            // are not named and therefore stay.
            return std::optional<Message::Changes>({.text = QString(), .deletedAt = at(5'000'000)});
        });
        awaitTask(std::move(react));
        const auto erased = awaitTask(std::move(erase));
        QVERIFY(erased);
        QCOMPARE(erased->reactions.size(), 1);
        QVERIFY(erased->text.isEmpty());
        const auto stored = awaitTask(store().findBySeq("c1", 3));
        QCOMPARE(stored->reactions.size(), 1);
        QCOMPARE(stored->deletedAt, std::optional<DateTime>(at(5'000'000)));
        // As with chats, a message that is not stored gives an empty answer and its function is
        // not run.
        bool ran = false;
        QVERIFY(!awaitTask(store().updateMessage("c1", 4, [&ran](const Message&) {
            ran = true;
            return std::optional<Message::Changes>();
        })));
        QVERIFY(!ran);
    }

    void incomingMessagesTellWhetherTheyWereStoredAndMoveTheirChat() {
        awaitTask(store().upsertChat(chat("c1", 1000)));
        ChatsRecorder chats(store().watchChats());
        MessagesRecorder window(store().watchMessages("c1", 50));
        settle();
        // The chat change depends on `wasStored`: a message already held does not raise the unread
        // count. `std::max` keeps the last seq from falling when an older message comes after a
        // newer one.
        const IncomingChatChange bump = [](const Chat& c, const Message& m, bool wasStored) {
            return std::optional<Chat::Changes>(
                {.lastSeq = std::max(c.lastSeq, m.seq),
                 .unreadCount = c.unreadCount + (wasStored ? 0 : 1)});
        };
        // The same message twice in one list counts once; a chat the store does not hold
        // gets its message stored and nothing to move.
        const QList<IncomingStored> first = awaitTask(
            store().storeIncomingMessages({confirmed("c1", 5), confirmed("c9", 1),
                                           confirmed("c1", 6), confirmed("c1", 5, "again")},
                                          bump));
        // One answer for each message passed in, in the same order. Each carries the chat as it
        // was right after that message and not the final state: unread 1 with last seq 5, then 2
        // with 6, and again 2 with 6 for the repeated seq 5.
        QCOMPARE(first.size(), 4);
        QCOMPARE(first[0].wasStored, false);
        QCOMPARE(first[0].chat->unreadCount, 1);
        QCOMPARE(first[0].chat->lastSeq, 5);
        // No chat is stored for "c9", so there is none to report, though its message is written.
        // The checks below make sure that no chat was created for it.
        QVERIFY(!first[1].chat);
        QCOMPARE(first[2].chat->unreadCount, 2);
        QCOMPARE(first[2].chat->lastSeq, 6);
        QCOMPARE(first[3].wasStored, true);
        QCOMPARE(first[3].chat->unreadCount, 2);
        settle();
        QCOMPARE(chats.values.size(), 2);  // one step for the whole list
        // The first value is the empty window, the second the whole list.
        QCOMPARE(window.values.size(), 2);
        QCOMPARE(seqsOf(window.last()), (QList<qint64>{5, 6}));
        // The later copy in the list wins, although it did not count as new.
        QCOMPARE(awaitTask(store().findBySeq("c1", 5))->text, QStringLiteral("again"));
        QVERIFY(awaitTask(store().findBySeq("c9", 1)));
        QVERIFY(!awaitTask(store().getChat("c9")));
        const auto stored = awaitTask(store().getChat("c1"));
        QCOMPARE(stored->unreadCount, 2);
        QCOMPARE(stored->lastSeq, 6);
        QCOMPARE(stored->title, QStringLiteral("Chat c1"));

        // An edit of a known message goes the same way: its text is written and the unread count
        // stays at 2.
        const QList<IncomingStored> again =
            awaitTask(store().storeIncomingMessages({confirmed("c1", 6, "edited")}, bump));
        QVERIFY(again[0].wasStored);
        QCOMPARE(awaitTask(store().getChat("c1"))->unreadCount, 2);
        // An empty list is allowed and gives an empty answer.
        QVERIFY(awaitTask(store().storeIncomingMessages({}, bump)).isEmpty());
    }

    // Counts by hand: after position 5 come 6 (deleted), 7 (hidden), 8 (mine), 9 and 10, so 2 are
    // unread. After position 0 the ones left are 1, 2, 3, 5, 9 and 10, so 6.
    void readPositionRecountsTheUnreadMessages_data() {
        QTest::addColumn<qint64>("storedPosition");
        QTest::addColumn<qint64>("seq");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("unread");
        // Messages 1..10 from "u1", except 4 and 8 mine, 6 deleted, 7 hidden, plus a pending one.
        QTest::newRow("raised") << qint64(2) << qint64(5) << qint64(5) << qint64(2);
        QTest::newRow("lower seq keeps the position")
            << qint64(5) << qint64(3) << qint64(5) << qint64(2);
        // A seq of 0 moves nothing but still replaces the stored count.
        QTest::newRow("recount only") << qint64(0) << qint64(0) << qint64(0) << qint64(6);
        QTest::newRow("read to the end") << qint64(1) << qint64(10) << qint64(10) << qint64(0);
        // The position is taken as given even if it lies past the newest stored message, 10; the
        // count is then 0.
        QTest::newRow("beyond the stored") << qint64(0) << qint64(50) << qint64(50) << qint64(0);
    }
    void readPositionRecountsTheUnreadMessages() {
        QFETCH(qint64, storedPosition);
        QFETCH(qint64, seq);
        QFETCH(qint64, position);
        QFETCH(qint64, unread);
        Chat c = chat("c1", 1000);
        c.lastReadSeq = storedPosition;
        // A count that no row expects: subtracting from it would fail, so the number has to come
        // from the messages.
        c.unreadCount = 77;
        awaitTask(store().upsertChat(c));
        QList<Message> messages;
        for (qint64 s = 1; s <= 10; ++s) {
            Message m = confirmed("c1", s);
            if (s == 4 || s == 8) m.senderId = QStringLiteral("me");
            if (s == 6) m.deletedAt = at(1'700'000'100'000'000);
            messages.append(m);
        }
        // Its sender is "u1", so if pending messages were not left out it would look like an
        // unread message from someone else.
        Message mine = pending("c1", "X", 2'000'000'000'000'000);
        mine.senderId = QStringLiteral("u1");  // pending messages never count
        messages.append(mine);
        awaitTask(store().upsertMessages(messages));
        awaitTask(store().hideMessageLocally("c1", 7));
        // The separate count is checked against the expected position first, before anything has
        // moved, so a failure here points to the counting and not to the position.
        QCOMPARE(awaitTask(store().countUnread("c1", position, "me")), unread);

        awaitTask(store().applyReadPosition("c1", seq, "me"));
        const auto after = awaitTask(store().getChat("c1"));
        // The result is the higher of the stored position and `seq`: 5 and 3 give 5.
        QCOMPARE(after->lastReadSeq, position);
        QCOMPARE(after->unreadCount, unread);
        // A read position for a chat that is not stored is ignored and creates no chat.
        awaitTask(store().applyReadPosition("unknown", seq, "me"));
        QVERIFY(!awaitTask(store().getChat("unknown")));
    }

    void newestVisibleSeqSkipsHiddenAndPendingMessages() {
        // 0 means that there is no visible confirmed message. A pending message alone does not
        // change that, and its negative seq is not returned.
        QCOMPARE(awaitTask(store().newestVisibleSeq("c1")), 0);
        awaitTask(store().upsertMessage(pending("c1", "X", 2'000'000'000'000'000)));
        QCOMPARE(awaitTask(store().newestVisibleSeq("c1")), 0);
        awaitTask(
            store().upsertMessages({confirmed("c1", 3), confirmed("c1", 9), confirmed("c1", 12)}));
        QCOMPARE(awaitTask(store().newestVisibleSeq("c1")), 12);
        awaitTask(store().hideMessageLocally("c1", 12));
        // Hiding 12 falls back to the next stored seq, 9, and not to 11: gaps are allowed.
        QCOMPARE(awaitTask(store().newestVisibleSeq("c1")), 9);
    }

    // --- messages ---

    void messagesAreInDisplayOrder() {
        awaitTask(store().upsertMessages(
            {pending("c1", "p2", 2'000'000'000'000'002), confirmed("c1", 3),
             pending("c1", "p1", 2'000'000'000'000'001), confirmed("c1", 1), confirmed("c1", 2)}));
        const QList<Message> messages = awaitTask(store().getMessages("c1"));
        // Confirmed messages come first by seq, then the pending ones by creation time. Sorting by
        // the plain number would put the negative seqs at the front.
        QCOMPARE(seqsOf(messages),
                 (QList<qint64>{1, 2, 3, -2'000'000'000'000'001, -2'000'000'000'000'002}));
        QVERIFY(awaitTask(store().getMessages("other")).isEmpty());
    }

    void pendingOrderFollowsCreationTimeNotSeq() {
        // Two pending messages whose seqs disagree with their creation times.
        Message early = pending("c1", "early", 1'000'000);
        early.seq = -5;
        Message late = pending("c1", "late", 2'000'000);
        late.seq = -9;
        // Written newest first, so the order of insertion cannot pass for the order of creation.
        awaitTask(store().upsertMessages({late, early}));
        const QList<Message> messages = awaitTask(store().getMessages("c1"));
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages.at(0).clientMsgId, std::optional<QString>("early"));
        QCOMPARE(messages.at(1).clientMsgId, std::optional<QString>("late"));
    }

    void windowHoldsTheNewestVisibleMessages() {
        awaitTask(
            store().upsertMessages({confirmed("c1", 1), confirmed("c1", 2), confirmed("c1", 3),
                                    pending("c1", "p", 2'000'000'000'000'000)}));
        MessagesRecorder window(store().watchMessages("c1", 2));
        settle();
        QCOMPARE(window.values.size(), 1);
        // The limit counts confirmed and pending messages together: of four messages the window of
        // 2 holds seq 3 and the pending one.
        QCOMPARE(seqsOf(window.last()), (QList<qint64>{3, -2'000'000'000'000'000}));
        // A limit above the number of messages gives all of them.
        QCOMPARE(seqsOf(awaitTask(store().getMessageWindow("c1", 10))).size(), 4);

        awaitTask(store().hideMessageLocally("c1", 3));
        settle();
        // The hidden message is left out before the limit is applied, so seq 2, which was outside
        // the window, moves in to fill it.
        QCOMPARE(seqsOf(window.last()), (QList<qint64>{2, -2'000'000'000'000'000}));
    }

    void confirmedCopyReplacesPendingInOneStep() {
        const Message draft = pending("c1", "X", 2'000'000'000'000'000);
        awaitTask(store().upsertMessage(draft));
        MessagesRecorder window(store().watchMessages("c1", 50));
        settle();
        QCOMPARE(window.values.size(), 1);

        Message server = confirmed("c1", 9, draft.text);
        // The client id is what links the two copies; their seqs have nothing in common.
        server.clientMsgId = QStringLiteral("X");
        awaitTask(store().upsertMessage(server));
        settle();
        QCOMPARE(window.values.size(), 2);
        QCOMPARE(seqsOf(window.last()), QList<qint64>{9});
        // Each emitted value must hold exactly one copy. Removing the pending message and adding
        // the confirmed one in two visible steps would show an empty or a doubled message in
        // between.
        for (const QList<Message>& value : window.values) QVERIFY(value.size() == 1);
        QCOMPARE(awaitTask(store().getMessages("c1")).size(), 1);
        const auto found = awaitTask(store().findByClientMsgId("X"));
        QVERIFY(found);
        // The client id stays usable after the confirmation and now leads to the confirmed
        // message.
        QCOMPARE(found->seq, 9);
    }

    // Confirmed messages from the server, written together: the pending copies of the own ones
    // go, and no other pending message does.
    void confirmedPageReplacesItsPendingCopies() {
        awaitTask(store().upsertMessages({pending("c1", "X", 2'000'000'000'000'000),
                                          pending("c1", "Y", 2'000'000'000'000'001),
                                          pending("c2", "Z", 2'000'000'000'000'002)}));
        MessagesRecorder window(store().watchMessages("c2", 50));
        settle();
        Message x = confirmed("c1", 7);
        x.clientMsgId = QStringLiteral("X");
        Message z = confirmed("c2", 3);
        z.clientMsgId = QStringLiteral("Z");
        // Its client id has no pending copy, as with a message sent from another device; it is
        // simply stored.
        Message unrelated = confirmed("c1", 9);
        unrelated.clientMsgId = QStringLiteral("W");
        awaitTask(store().upsertMessages({confirmed("c1", 6), x, z, unrelated}));
        settle();
        // "X" is replaced by seq 7 while "Y", whose id is not on the page, keeps its place at the
        // end.
        QCOMPARE(seqsOf(awaitTask(store().getMessages("c1"))),
                 (QList<qint64>{6, 7, 9, -2'000'000'000'000'001}));
        QCOMPARE(seqsOf(window.last()), QList<qint64>{3});
        // The page covers two chats, and the swap in "c2" has to be one step there as well.
        for (const QList<Message>& value : window.values) QVERIFY(value.size() == 1);
        QCOMPARE(awaitTask(store().findByClientMsgId("Y"))->seq, -2'000'000'000'000'001);
    }

    void upsertReplacesTheMessageAtItsSeq() {
        awaitTask(store().upsertMessage(confirmed("c1", 4, "old")));
        // Neither copy has a client id, so chat and seq alone decide that this is the same
        // message.
        awaitTask(store().upsertMessage(confirmed("c1", 4, "new")));
        const QList<Message> messages = awaitTask(store().getMessages("c1"));
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().text, QStringLiteral("new"));
    }

    void upsertMessagesIsOneStepPerChat() {
        MessagesRecorder first(store().watchMessages("c1", 50));
        MessagesRecorder second(store().watchMessages("c2", 50));
        settle();
        // The two chats alternate in the list. A store that wrote in runs of the same chat would
        // emit more often than once for each watch.
        awaitTask(store().upsertMessages(
            {confirmed("c1", 1), confirmed("c2", 1), confirmed("c1", 2), confirmed("c2", 2)}));
        settle();
        // One value for the empty start and one for the write.
        QCOMPARE(first.values.size(), 2);
        QCOMPARE(second.values.size(), 2);
        QCOMPARE(seqsOf(first.last()), (QList<qint64>{1, 2}));
        QCOMPARE(seqsOf(second.last()), (QList<qint64>{1, 2}));
    }

    void hiddenMessageStaysHidden() {
        awaitTask(store().upsertMessages({confirmed("c1", 1), confirmed("c1", 2)}));
        awaitTask(store().hideMessageLocally("c1", 2));
        QCOMPARE(seqsOf(awaitTask(store().getMessages("c1"))), QList<qint64>{1});
        // Looking a message up by its seq still finds a hidden one; only the lists leave it out.
        const auto found = awaitTask(store().findBySeq("c1", 2));
        QVERIFY(found);
        QVERIFY(found->hiddenLocally);
        // Unlike `newestVisibleSeq`, the last stored seq counts hidden messages, so it still says
        // that seq 2 is held.
        QCOMPARE(awaitTask(store().localLastSeq("c1")), 2);

        // The copy from the server knows nothing of the local flag. The new text is taken over,
        // but the message must not come back into view.
        awaitTask(store().upsertMessage(confirmed("c1", 2, "edited")));
        QCOMPARE(seqsOf(awaitTask(store().getMessages("c1"))), QList<qint64>{1});
        QVERIFY(awaitTask(store().findBySeq("c1", 2))->hiddenLocally);
        QCOMPARE(awaitTask(store().findBySeq("c1", 2))->text, QStringLiteral("edited"));

        awaitTask(store().hideMessageLocally("c1", 77));  // not stored: nothing happens
        QCOMPARE(awaitTask(store().getMessages("c1")).size(), 1);
    }

    void seqBoundsIgnorePendingMessages() {
        awaitTask(store().upsertMessage(pending("c1", "p", 2'000'000'000'000'000)));
        // A chat with only pending messages answers 0, the same as an unknown chat, so callers
        // cannot tell the two apart by this.
        QCOMPARE(awaitTask(store().localLastSeq("c1")), 0);
        QCOMPARE(awaitTask(store().localFirstSeq("c1")), 0);
        QCOMPARE(awaitTask(store().localLastSeq("none")), 0);
        awaitTask(
            store().upsertMessages({confirmed("c1", 5), confirmed("c1", 3), confirmed("c1", 8)}));
        awaitTask(store().hideMessageLocally("c1", 3));
        QCOMPARE(awaitTask(store().localLastSeq("c1")), 8);
        // The first seq is hidden and counts all the same.
        QCOMPARE(awaitTask(store().localFirstSeq("c1")), 3);
    }

    void syncPositionsOfManyChats() {
        awaitTask(store().upsertMessage(pending("c1", "p", 2'000'000'000'000'000)));
        awaitTask(
            store().upsertMessages({confirmed("c1", 5), confirmed("c1", 8), confirmed("c2", 2)}));
        awaitTask(store().hideMessageLocally("c1", 8));
        awaitTask(store().setUpdateCursor("c2", 70));
        awaitTask(store().setUpdateCursor("c3", 90));
        awaitTask(store().upsertMessage(pending("c4", "q", 2'000'000'000'000'001)));
        // The id contains a quote, a backslash, a non-ASCII letter and a line break, so a store
        // that passes the ids on as text has to escape them properly.
        const QString odd = QStringLiteral("\"quoted\\ \u00e9\n");
        awaitTask(store().upsertMessage(confirmed(odd, 4)));
        const QHash<QString, SyncPosition> positions =
            awaitTask(store().syncPositions({"c1", "c2", "c3", "c4", "none", odd}));
        // Each pair holds the last stored seq and the update cursor. "c1" keeps 8 although it is
        // hidden, and "c3" appears with a cursor alone. "c4", which has only a pending message,
        // and "none" are left out.
        const QHash<QString, SyncPosition> expected{{"c1", SyncPosition{8, 0}},
                                                    {"c2", SyncPosition{2, 70}},
                                                    {"c3", SyncPosition{0, 90}},
                                                    {odd, SyncPosition{4, 0}}};
        QCOMPARE(positions, expected);
        QVERIFY(awaitTask(store().syncPositions({})).isEmpty());
    }

    void findsByClientIdAndPollId() {
        // It lies in another chat than the pending message: both lookups search the whole store
        // and take no chat id.
        Message poll = confirmed("c2", 4);
        poll.kind = MessageKind::poll;
        PollData data;
        data.pollId = QStringLiteral("poll-1");
        data.question = QStringLiteral("Q?");
        data.options = {PollOption{"o1", 0, "Yes", 2}};
        poll.poll = data;
        poll.text = data.question;
        awaitTask(store().upsertMessages({pending("c1", "X", 2'000'000'000'000'000), poll}));

        const auto byClient = awaitTask(store().findByClientMsgId("X"));
        QVERIFY(byClient);
        QCOMPARE(byClient->chatId, QStringLiteral("c1"));
        QVERIFY(!awaitTask(store().findByClientMsgId("Y")));

        const auto byPoll = awaitTask(store().findByPollId("poll-1"));
        QVERIFY(byPoll);
        QCOMPARE(byPoll->seq, 4);
        // The poll comes back with its options and counts, not just as a message with the right
        // seq.
        QCOMPARE(byPoll->poll->options.first().count, 2);
        QVERIFY(!awaitTask(store().findByPollId("poll-2")));
    }

    void readCountsApplyToStoredMessages() {
        awaitTask(
            store().upsertMessages({confirmed("c1", 1), confirmed("c1", 2), confirmed("c1", 3)}));
        // Seq 2 is not in the map and keeps its count of 0. Seq 99 is not stored, and a count for
        // it must not create a message.
        awaitTask(store().applyReadCounts("c1", {{1, 4}, {3, 2}, {99, 7}}));
        QCOMPARE(awaitTask(store().findBySeq("c1", 1))->readCount, 4);
        QCOMPARE(awaitTask(store().findBySeq("c1", 2))->readCount, 0);
        QCOMPARE(awaitTask(store().findBySeq("c1", 3))->readCount, 2);
        QVERIFY(!awaitTask(store().findBySeq("c1", 99)));

        MessagesRecorder window(store().watchMessages("c1", 50));
        settle();
        awaitTask(store().applyReadCounts("c1", {}));
        settle();
        QCOMPARE(window.values.size(), 1);  // an empty map changes nothing
    }

    void removePendingMessageRemovesOnlyThePendingCopy() {
        awaitTask(store().upsertMessages(
            {confirmed("c1", 1), pending("c1", "X", 2'000'000'000'000'000)}));
        awaitTask(store().removePendingMessage("X"));
        QCOMPARE(seqsOf(awaitTask(store().getMessages("c1"))), QList<qint64>{1});
        QVERIFY(!awaitTask(store().findByClientMsgId("X")));
        // An id that is not pending is ignored.
        awaitTask(store().removePendingMessage("unknown"));
        QCOMPARE(awaitTask(store().getMessages("c1")).size(), 1);
    }

    void ackTurnsPendingIntoConfirmedInOneStep() {
        // The draft is filled well beyond plain text, because the acknowledgement brings only a
        // seq, a server id and a time; the rest has to be carried over from the pending message.
        Message draft = pending("c1", "X", 2'000'000'000'000'000);
        draft.kind = MessageKind::photo;
        draft.text = QStringLiteral("caption");
        MessageMedia media;
        media.attachmentId = QStringLiteral("att");
        media.caption = QStringLiteral("caption");
        media.width = 640;
        draft.media = media;
        draft.replyToSeq = 2;
        draft.reactions = {MessageReaction{"👍", 1, true}};
        awaitTask(store().upsertMessages({confirmed("c1", 1), draft}));
        MessagesRecorder window(store().watchMessages("c1", 50));
        settle();

        // This lies before the draft's own creation time, so keeping the local time would be
        // noticed.
        const DateTime serverTime = at(1'800'000'000'000'000);
        awaitTask(store().ackMessage("X", 10, "srv-10", serverTime));
        settle();
        // One value before and one after: no window may show both copies, or neither.
        QCOMPARE(window.values.size(), 2);
        QCOMPARE(seqsOf(window.last()), (QList<qint64>{1, 10}));
        // Seq, status, server id and time are the new ones. The client id, sender, kind, text,
        // media, reply and reactions below are those of the draft.
        const auto acked = awaitTask(store().findBySeq("c1", 10));
        QVERIFY(acked);
        QCOMPARE(acked->status, MessageStatus::sent);
        QCOMPARE(acked->serverId, std::optional<QString>("srv-10"));
        QCOMPARE(acked->createdAt, kept(serverTime));
        QCOMPARE(acked->clientMsgId, std::optional<QString>("X"));
        QCOMPARE(acked->kind, MessageKind::photo);
        QCOMPARE(acked->text, QStringLiteral("caption"));
        QCOMPARE(acked->senderId, QStringLiteral("me"));
        QCOMPARE(acked->replyToSeq, std::optional<qint64>(2));
        QVERIFY(acked->media);
        QCOMPARE(acked->media->attachmentId, std::optional<QString>("att"));
        QCOMPARE(acked->media->width, std::optional<qint64>(640));
        QCOMPARE(acked->reactions.size(), 1);
        QCOMPARE(acked->reactions.first().emoji, QStringLiteral("👍"));
    }

    void ackOfAnUnknownClientIdChangesNothing() {
        awaitTask(store().upsertMessage(pending("c1", "X", 2'000'000'000'000'000)));
        MessagesRecorder window(store().watchMessages("c1", 50));
        settle();
        // An acknowledgement for an unknown id must not create a message at seq 10.
        awaitTask(store().ackMessage("Y", 10, "srv", at(1)));
        settle();
        QCOMPARE(seqsOf(awaitTask(store().getMessages("c1"))),
                 QList<qint64>{-2'000'000'000'000'000});
        QVERIFY(!awaitTask(store().findBySeq("c1", 10)));
        // Only the content of the last value is checked, so a store may emit the unchanged window
        // once more.
        QCOMPARE(window.last().size(), 1);
        QCOMPARE(window.last().first().clientMsgId, std::optional<QString>("X"));
    }

    // An acknowledgement may not take a seq that another message of the chat holds: that
    // message stays as it was, and so does the pending one.
    void ackWithAnotherMessagesSeqChangesNothing() {
        // Two kinds of holder are tried: seq 5 belongs to a message without a client id and seq 10
        // to one with a different id. The comparison has to treat a missing id as "not mine" too.
        Message other = confirmed("c1", 10, "someone else's");
        other.clientMsgId = QStringLiteral("Z");
        awaitTask(store().upsertMessages(
            {confirmed("c1", 5), other, pending("c1", "X", 2'000'000'000'000'000)}));
        awaitTask(store().ackMessage("X", 5, "srv-5", at(1)));
        awaitTask(store().ackMessage("X", 10, "srv-10", at(1)));
        QCOMPARE(seqsOf(awaitTask(store().getMessages("c1"))),
                 (QList<qint64>{5, 10, -2'000'000'000'000'000}));
        QCOMPARE(awaitTask(store().findBySeq("c1", 5))->text, QStringLiteral("m5"));
        QCOMPARE(awaitTask(store().findBySeq("c1", 10))->clientMsgId, std::optional<QString>("Z"));
        // The message can still be acknowledged later with a free seq, which is what happens next
        // with 11.
        QCOMPARE(awaitTask(store().findByClientMsgId("X"))->status, MessageStatus::pending);
        // Its own seq again (a repeated acknowledgement) is no conflict.
        awaitTask(store().ackMessage("X", 11, "srv-11", at(1)));
        // The holder of seq 11 now has the client id "X" itself, so this call finds its own
        // message.
        awaitTask(store().ackMessage("X", 11, "srv-11", at(1)));
        QCOMPARE(awaitTask(store().findBySeq("c1", 11))->clientMsgId, std::optional<QString>("X"));
    }

    void queueMessageWritesTheMessageAndItsItem() {
        MessagesRecorder window(store().watchMessages("c1", 50));
        settle();
        const Message draft = pending("c1", "X", 2'000'000'000'000'000);
        awaitTask(store().queueMessage(draft, outboxItem("X", 2'000'000'000'000'000)));
        settle();
        // Watching messages gives one new value; the outbox item does not add another.
        QCOMPARE(window.values.size(), 2);
        QCOMPARE(seqsOf(window.last()), QList<qint64>{-2'000'000'000'000'000});
        const QList<OutboxItem> queued = awaitTask(store().pendingOutbox());
        QCOMPARE(queued.size(), 1);
        // Message and item are found under the same client id. A pending message without its item
        // would later count as orphaned, see `orphanedPendingMessagesFail`.
        QCOMPARE(queued.first().clientMsgId, QStringLiteral("X"));
    }

    // Pending messages without an outbox item, written before the cut-off, become failed; the
    // rest is untouched.
    void orphanedPendingMessagesFail() {
        // The offsets from this time are whole thousands of microseconds, so a store that keeps
        // milliseconds still puts every message on the same side of the cut-off.
        const qint64 t = 2'000'000'000'000'000;
        Message refused = pending("c2", "F", t);
        refused.status = MessageStatus::failed;
        // With the cut-off at t + 2'000, "orphan" and "orphan2" fail. "queued" is old enough but
        // has an item, and "late" was written at t + 5'000. `refused` has failed already.
        awaitTask(store().upsertMessages(
            {confirmed("c1", 1), pending("c1", "orphan", t), pending("c1", "queued", t + 1'000),
             pending("c1", "late", t + 5'000), pending("c2", "orphan2", t + 1'000), refused}));
        awaitTask(store().enqueueOutbox(outboxItem("queued", t + 1'000)));
        MessagesRecorder window(store().watchMessages("c1", 50));
        settle();

        // The answer counts only messages whose status changed, over all chats: one in "c1" and
        // one in "c2". The one that had failed before is not included.
        QCOMPARE(awaitTask(store().failOrphanedPendingMessages(at(t + 2'000))), 2);
        settle();
        const auto statusOf = [this](const QString& id) {
            return awaitTask(store().findByClientMsgId(id))->status;
        };
        QCOMPARE(statusOf("orphan"), MessageStatus::failed);
        QCOMPARE(statusOf("orphan2"), MessageStatus::failed);
        QCOMPARE(statusOf("queued"), MessageStatus::pending);
        QCOMPARE(statusOf("late"), MessageStatus::pending);
        QCOMPARE(statusOf("F"), MessageStatus::failed);
        QCOMPARE(awaitTask(store().findBySeq("c1", 1))->status, MessageStatus::sent);
        // The change in "c1" arrives as a single new value.
        QCOMPARE(window.values.size(), 2);
        // Running it again finds nothing left to change, so repeating the call does no harm.
        QCOMPARE(awaitTask(store().failOrphanedPendingMessages(at(t + 2'000))), 0);
    }

    void clearConfirmedKeepsPendingMessages() {
        awaitTask(store().upsertMessages(
            {confirmed("c1", 1), confirmed("c1", 2), pending("c1", "X", 2'000'000'000'000'000)}));
        // A hidden message is a confirmed one too. It has to go with the rest, flag and all, which
        // the lookup by seq below checks.
        awaitTask(store().hideMessageLocally("c1", 2));
        awaitTask(store().clearConfirmedMessages("c1"));
        QCOMPARE(seqsOf(awaitTask(store().getMessages("c1"))),
                 QList<qint64>{-2'000'000'000'000'000});
        QVERIFY(!awaitTask(store().findBySeq("c1", 2)));
        // With no confirmed message left, the last seq is 0 again although the pending message
        // remains.
        QCOMPARE(awaitTask(store().localLastSeq("c1")), 0);
    }

    void messageContentSurvivesTheStore_data() {
        // The number picks the case in the `switch` of the test itself, so a new row needs a new
        // case there.
        QTest::addColumn<int>("variant");
        QTest::newRow("text with mentions and link") << 0;
        QTest::newRow("forwarded text") << 1;
        QTest::newRow("file with media") << 2;
        QTest::newRow("poll") << 3;
        QTest::newRow("location") << 4;
        QTest::newRow("call") << 5;
        QTest::newRow("system") << 6;
        QTest::newRow("plain text that looks like JSON") << 7;
    }
    void messageContentSurvivesTheStore() {
        QFETCH(int, variant);
        Message message = confirmed("c1", 7);
        message.serverId = QStringLiteral("srv-7");
        // The time has a part finer than a millisecond. A store with a step of 1000 gives back
        // 123'000 at the end and passes through `kept`.
        message.editedAt = at(1'700'000'000'123'456);
        message.readCount = 3;
        message.reactions = {MessageReaction{"🔥", 2, false}, MessageReaction{"👍", 1, true}};
        switch (variant) {
            case 0:
                message.mentions = {QStringLiteral("anna")};
                message.linkPreview = LinkPreview{"https://example.org", "Title", {}, {}, "Site"};
                break;
            case 1:
                message.forwardedFrom = ForwardInfo{"c9", "u9", "Борис", 41};
                break;
            case 2:
                message.kind = MessageKind::file;
                // The text is the same as the caption in the media, so it comes out alike
                // whichever of the two the store keeps.
                message.text = QStringLiteral("see attached");
                message.media = MessageMedia{
                    "att", "see attached", "application/pdf", {}, {}, 1234, {}, {}, "report.pdf",
                    {}};
                message.replyToSeq = 3;
                break;
            case 3: {
                message.kind = MessageKind::poll;
                PollData poll{"p1",
                              "Где встречаемся?",
                              {PollOption{"o1", 0, "Тут", 1}},
                              true,
                              false,
                              at(1'700'000'100'000'000),
                              {"o1"},
                              1};
                message.poll = poll;
                // The text of a poll repeats its question; `findsByClientIdAndPollId` builds its
                // poll the same way.
                message.text = poll.question;
                break;
            }
            case 4:
                message.kind = MessageKind::location;
                // `confirmed` set the text "m7"; it is cleared because this kind carries its
                // content in `location`.
                message.text = QString();
                message.location = LocationData{55.0, 37.5, true, at(1'700'000'900'000'000), {}};
                break;
            case 5:
                message.kind = MessageKind::call;
                message.text = QString();
                message.call = CallData{"call-1", true, "missed", 61000};
                break;
            case 6:
                message.kind = MessageKind::system;
                message.text = QString();
                message.systemEvent = SystemEventData{"title_changed", "u1", {}, "Новое"};
                break;
            case 7:
                // What the user typed has the shape of structured content. It has to come back as
                // the same text and not be read as a message "x" with mentions.
                message.text = QStringLiteral(R"({"text":"x","mentions":["y"]})");
                break;
        }
        awaitTask(store().upsertMessage(message));
        const auto stored = awaitTask(store().findBySeq("c1", 7));
        QVERIFY(stored);
        QCOMPARE(stored->kind, message.kind);
        QCOMPARE(stored->text, message.text);
        QCOMPARE(stored->senderId, message.senderId);
        QCOMPARE(stored->createdAt, kept(message.createdAt));
        QCOMPARE(stored->serverId, message.serverId);
        QCOMPARE(stored->editedAt, kept(message.editedAt));
        QCOMPARE(stored->replyToSeq, message.replyToSeq);
        QCOMPARE(stored->readCount, 3);
        // The encoded lists are compared, which covers emoji, count, own flag and order in one
        // check.
        QCOMPARE(MessageReaction::encodeList(stored->reactions),
                 MessageReaction::encodeList(message.reactions));
        // Compares the whole content in its stored form, so the mentions, media, poll, location,
        // call and system data of the variants need no checks of their own.
        QCOMPARE(Message::contentForStore(*stored), Message::contentForStore(message));
    }

    // --- update cursors ---

    void updateCursorDefaultsToZero() {
        // 0 stands for "no cursor yet", so a caller needs no separate test for a missing one.
        QCOMPARE(awaitTask(store().getUpdateCursor("c1")), 0);
        // This value does not fit into 32 bits.
        awaitTask(store().setUpdateCursor("c1", 1'700'000'000'123));
        QCOMPARE(awaitTask(store().getUpdateCursor("c1")), 1'700'000'000'123);
        // A lower cursor overwrites a higher one: the store keeps what it is given, and not going
        // backwards is up to the caller.
        awaitTask(store().setUpdateCursor("c1", 5));
        QCOMPARE(awaitTask(store().getUpdateCursor("c1")), 5);
    }

    // --- outbox ---

    void pendingOutboxListsPendingItemsOldestFirst() {
        // Queued out of order, so the list has to be sorted by creation time.
        awaitTask(store().enqueueOutbox(outboxItem("b", 2000)));
        awaitTask(store().enqueueOutbox(outboxItem("a", 1000)));
        awaitTask(store().enqueueOutbox(outboxItem("c", 3000)));
        // A failed item leaves the pending list but stays stored, with its time: set back to
        // pending, it takes its old place at the front.
        awaitTask(store().setOutboxStatus("a", "failed"));
        auto ids = [this] {
            QList<QString> result;
            for (const OutboxItem& item : awaitTask(store().pendingOutbox()))
                result.append(item.clientMsgId);
            return result;
        };
        QCOMPARE(ids(), (QList<QString>{"b", "c"}));
        awaitTask(store().setOutboxStatus("a", "pending"));
        QCOMPARE(ids(), (QList<QString>{"a", "b", "c"}));
        awaitTask(store().removeOutbox("b"));
        QCOMPARE(ids(), (QList<QString>{"a", "c"}));
        awaitTask(store().setOutboxStatus("zzz", "failed"));  // not queued: nothing
        awaitTask(store().setOutboxAttachment("zzz", "att"));
        QCOMPARE(ids(), (QList<QString>{"a", "c"}));
    }

    void outboxItemFieldsSurviveAndEnqueueReplaces() {
        // Each optional field that the test compares later gets a value, and the numbers differ,
        // so a lost or swapped one is noticed.
        OutboxItem item = outboxItem("m1", 1000);
        item.kind = QStringLiteral("photo");
        item.content = QStringLiteral("caption");
        item.replyToSeq = 4;
        item.localPath = QStringLiteral("/tmp/img.jpg");
        item.thumbPath = QStringLiteral("/tmp/thumb.jpg");
        item.mime = QStringLiteral("image/jpeg");
        item.width = 800;
        item.height = 600;
        item.size = 12345;
        item.thumbSize = 321;
        // Only the sender's id and name are given; the other two parts stay absent, so a partly
        // filled value has to survive as well.
        item.forwardedFrom = ForwardInfo{{}, "u7", "Вера", {}};
        item.mediaGroupId = QStringLiteral("album");
        awaitTask(store().enqueueOutbox(item));
        // Set on an item already in the queue: the attachment id is added and the other fields
        // have to stay as they were.
        awaitTask(store().setOutboxAttachment("m1", "att-1"));
        QList<OutboxItem> items = awaitTask(store().pendingOutbox());
        QCOMPARE(items.size(), 1);
        // Refers into `items`, which is assigned anew further down, so it must not be used after
        // that.
        const OutboxItem& stored = items.first();
        QCOMPARE(stored.chatId, item.chatId);
        QCOMPARE(stored.kind, item.kind);
        QCOMPARE(stored.content, item.content);
        QCOMPARE(stored.replyToSeq, item.replyToSeq);
        QCOMPARE(stored.createdAt, kept(item.createdAt));
        QCOMPARE(stored.localPath, item.localPath);
        QCOMPARE(stored.thumbPath, item.thumbPath);
        QCOMPARE(stored.mime, item.mime);
        QCOMPARE(stored.width, item.width);
        QCOMPARE(stored.height, item.height);
        QCOMPARE(stored.size, item.size);
        QCOMPARE(stored.thumbSize, item.thumbSize);
        QCOMPARE(stored.attachmentId, std::optional<QString>("att-1"));
        QVERIFY(stored.forwardedFrom);
        QCOMPARE(stored.forwardedFrom->senderId, QStringLiteral("u7"));
        QCOMPARE(stored.forwardedFrom->senderName, QStringLiteral("Вера"));
        QCOMPARE(stored.mediaGroupId, item.mediaGroupId);

        // The same client id as before, so this takes the place of the queued item and does not
        // become a second one.
        OutboxItem replacement = outboxItem("m1", 5000);
        replacement.content = QStringLiteral("replaced");
        awaitTask(store().enqueueOutbox(replacement));
        items = awaitTask(store().pendingOutbox());
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().content, QStringLiteral("replaced"));
    }

    // --- drafts ---

    void blankDraftsAreDeletedOthersKeptUntrimmed() {
        DraftsRecorder drafts(store().watchDrafts());
        settle();
        QCOMPARE(drafts.values.size(), 1);
        // With no drafts at all the watch still emits once, with an empty map.
        QVERIFY(drafts.last().isEmpty());

        awaitTask(store().setDraft("c1", " hi "));
        settle();
        // The spaces around the text belong to the draft and are kept.
        QCOMPARE(awaitTask(store().getDraft("c1")), std::optional<QString>(" hi "));
        QCOMPARE(drafts.last().value("c1"), QStringLiteral(" hi "));

        // Spaces, a tab and a line break only: this counts as blank, and the draft is removed, not
        // stored as empty.
        awaitTask(store().setDraft("c1", QStringLiteral(" \t\n ")));
        settle();
        QVERIFY(!awaitTask(store().getDraft("c1")));
        QVERIFY(drafts.last().isEmpty());
        // The start, the text and the removal give at least three values. Unlike the chat and
        // message watches, more are allowed here.
        QVERIFY(drafts.values.size() >= 3);
    }

    // --- media paths ---

    void mediaPathsReplaceBothPaths() {
        QVERIFY(!awaitTask(store().getMediaLocal("att")));
        awaitTask(store().putMediaLocal("att", MediaLocalPaths{"/a/file.jpg", "/a/thumb.jpg"}));
        auto paths = awaitTask(store().getMediaLocal("att"));
        QVERIFY(paths);
        QCOMPARE(paths->thumbPath, std::optional<QString>("/a/thumb.jpg"));
        // Both paths are written each time: leaving the thumbnail out removes the old one instead
        // of keeping "/a/thumb.jpg".
        awaitTask(store().putMediaLocal("att", MediaLocalPaths{"/b/file.jpg", {}}));
        paths = awaitTask(store().getMediaLocal("att"));
        QCOMPARE(paths->localPath, std::optional<QString>("/b/file.jpg"));
        QVERIFY(!paths->thumbPath);
        awaitTask(
            store().putMediaLocal(MediaLocalPaths::pendingKey("X"), MediaLocalPaths{"/c", {}}));
        // Stored under `pendingKey("X")` and read with the spelled-out key, which fixes the form
        // of the key as "c:" and the client id.
        QVERIFY(awaitTask(store().getMediaLocal("c:X")));
    }

    // --- what the change signals name ---

    // Row watches read back only what a change named: a store that names too little leaves a
    // row stale, so every write names each chat and message it wrote or removed.
    void changeSignalsNameEveryRecordWritten() {
        awaitTask(store().upsertChats({chat("a", 1000), chat("b", 2000), chat("c", 3000)}));
        awaitTask(
            store().upsertMessages({confirmed("c1", 1), confirmed("c1", 2), confirmed("c1", 3)}));
        // This one and `orphan` have different creation times and so different seqs, which lets
        // the checks below tell their old places apart.
        const Message sending = pending("c1", "X", 2'000'000'000'000'000);
        awaitTask(store().queueMessage(sending, outboxItem("X", 2'000'000'000'000'000)));
        const Message orphan = pending("c1", "Y", 1'000'000'000'000'000);
        awaitTask(store().upsertMessage(orphan));
        {
            // Each block has a recorder of its own, so earlier writes do not mix in. There is no
            // `settle`: the signals have to be out by the time the write's task is done.
            NamedChanges named(store());
            awaitTask(store().upsertChats({chat("a", 4000), chat("b", 5000)}));
            awaitTask(store().updateChat(
                "c", [](const Chat&) { return std::optional<Chat::Changes>({.unreadCount = 3}); }));
            QCOMPARE(named.chats, (QSet<QString>{"a", "b", "c"}));
            // Naming everything would also make watches correct, but they would have to read the
            // whole list again for a change to one chat.
            QVERIFY(!named.allChats);
        }
        {
            NamedChanges named(store());
            awaitTask(store().ackMessage("X", 4, "srv-4", at(1'700'000'000'000'000)));
            // The message moved from its negative seq to 4, so both are named: the old row has to
            // go and the new one has to appear.
            QCOMPARE(named.messages.value("c1"), (QSet<qint64>{sending.seq, 4}));
        }
        {
            NamedChanges named(store());
            Message fromServer = confirmed("c1", 5);
            fromServer.clientMsgId = QStringLiteral("Y");
            awaitTask(store().upsertMessage(fromServer));
            // A confirmed copy that replaces a pending one moves it in the same way, so the seq of
            // the removed copy is named too.
            QCOMPARE(named.messages.value("c1"), (QSet<qint64>{orphan.seq, 5}));
        }
        {
            NamedChanges named(store());
            awaitTask(store().hideMessageLocally("c1", 2));
            awaitTask(store().applyReadCounts("c1", {{1, 7}, {3, 2}}));
            awaitTask(store().updateMessage("c1", 3, [](const Message&) {
                return std::optional<Message::Changes>({.text = QStringLiteral("edited")});
            }));
            // Three different kinds of write, hiding, read counts and an update, add up to these
            // seqs.
            QCOMPARE(named.messages.value("c1"), (QSet<qint64>{1, 2, 3}));
            QVERIFY(named.allMessagesOf.isEmpty());
        }
        {
            NamedChanges named(store());
            const Message later = pending("c1", "Z", 2'100'000'000'000'000);
            awaitTask(store().upsertMessage(later));
            awaitTask(store().removePendingMessage("Z"));
            // Written and then removed under the same seq, so the set holds it once.
            QCOMPARE(named.messages.value("c1"), QSet<qint64>{later.seq});
        }
        {
            NamedChanges named(store());
            awaitTask(store().deleteChat("a"));
            // After a removal of many messages at once it is enough to name the whole chat,
            // without its seqs.
            QVERIFY(named.chats.contains("a"));
            QVERIFY(named.allMessagesOf.contains("a"));
            awaitTask(store().clearConfirmedMessages("c1"));
            QVERIFY(named.allMessagesOf.contains("c1"));
        }
    }

    // The reads behind the row watches answer what those names stand for now.
    void namedRecordsReadBack() {
        awaitTask(store().upsertChats({chat("a", 1000), chat("b", 2000)}));
        // An id that is not stored is left out. The order of the answer is not part of the
        // contract, hence the sort before comparing.
        QList<QString> ids = idsOf(awaitTask(store().getChatsById({"b", "missing", "a"})));
        std::sort(ids.begin(), ids.end());
        QCOMPARE(ids, (QList<QString>{"a", "b"}));

        const Message sending = pending("c1", "X", 2'000'000'000'000'000);
        awaitTask(
            store().upsertMessages({confirmed("c1", 1), confirmed("c1", 2), confirmed("c1", 3),
                                    confirmed("c1", 4), confirmed("c2", 1), sending}));
        awaitTask(store().hideMessageLocally("c1", 3));
        // Seq 3 is hidden and 9 is not stored, so both are missing from the answer. That is how a
        // row watch learns that a named row has gone. A pending message is found by its negative
        // seq.
        QList<qint64> seqs =
            seqsOf(awaitTask(store().getMessagesBySeq("c1", {3, 4, 9, sending.seq})));
        std::sort(seqs.begin(), seqs.end());
        QCOMPARE(seqs, (QList<qint64>{sending.seq, 4}));
        // Before seq 5: the newest two visible confirmed ones, oldest first.
        QCOMPARE(seqsOf(awaitTask(store().getMessagesBefore("c1", 5, 2))), (QList<qint64>{2, 4}));
        // The bound itself is not included: before seq 2 there is only 1.
        QCOMPARE(seqsOf(awaitTask(store().getMessagesBefore("c1", 2, 10))), QList<qint64>{1});
        QVERIFY(awaitTask(store().getMessagesBefore("c1", 1, 10)).isEmpty());
        // After seq 1: the oldest two visible confirmed ones, oldest first.
        QCOMPARE(seqsOf(awaitTask(store().getMessagesAfter("c1", 1, 2))), (QList<qint64>{2, 4}));
        // Seq 3 is hidden, and the pending message does not count as coming after, so only 4 is
        // left.
        QCOMPARE(seqsOf(awaitTask(store().getMessagesAfter("c1", 2, 10))), QList<qint64>{4});
        QVERIFY(awaitTask(store().getMessagesAfter("c1", 4, 10)).isEmpty());
    }

    // --- clearing ---

    void clearAllEmptiesEveryWatch() {
        // One record of each kind is written first, so that a table forgotten by `clearAll` shows
        // up below.
        awaitTask(store().upsertChat(chat("c1", 1000)));
        awaitTask(store().upsertMessages(
            {confirmed("c1", 1), pending("c1", "X", 2'000'000'000'000'000)}));
        awaitTask(store().setDraft("c1", "text"));
        awaitTask(store().enqueueOutbox(outboxItem("X", 1000)));
        awaitTask(store().putMediaLocal("att", MediaLocalPaths{"/a", {}}));
        awaitTask(store().setUpdateCursor("c1", 9));
        // The watches are open before the clearing and have to empty on their own, without being
        // started again.
        ChatsRecorder chats(store().watchChats());
        MessagesRecorder messages(store().watchMessages("c1", 50));
        DraftsRecorder drafts(store().watchDrafts());
        settle();

        awaitTask(store().clearAll());
        settle();
        QVERIFY(chats.last().isEmpty());
        QVERIFY(messages.last().isEmpty());
        QVERIFY(drafts.last().isEmpty());
        QVERIFY(awaitTask(store().pendingOutbox()).isEmpty());
        QVERIFY(!awaitTask(store().getMediaLocal("att")));
        QCOMPARE(awaitTask(store().getUpdateCursor("c1")), 0);
        QVERIFY(!awaitTask(store().findByClientMsgId("X")));

        // The same watch goes on after the clearing and shows only the new message.
        awaitTask(store().upsertMessage(confirmed("c1", 5)));
        settle();
        QCOMPARE(seqsOf(messages.last()), QList<qint64>{5});
    }
};

// Returns the result of `QTest::qExec`, which is 0 when all tests passed. The arguments go to Qt
// Test, so single tests can be chosen by name. No application object is created here; the caller
// needs one, since `settle` runs its event loop.
int runLocalStoreContract(LocalStoreFactory factory, int argc, char** argv,
                          LocalStoreAllowances allowances) {
    LocalStoreContract contract(std::move(factory), allowances);
    return QTest::qExec(&contract, argc, argv);
}

}  // namespace veltro::test

#include "local_store_contract.moc"
