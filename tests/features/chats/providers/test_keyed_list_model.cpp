// The list models turn a new list into the smallest row change a view can see.
#include "features/chats/providers/chat_list_model.h"
#include "features/chats/providers/message_list_model.h"

#include <QSignalSpy>
#include <QTest>

using namespace veltro;

namespace {

// Chats named by one letter each; a letter in capitals has a different unread count, so the
// record differs while the key stays.
QList<Chat> chatsOf(const QString& letters) {
    QList<Chat> chats;
    for (const QChar c : letters) {
        Chat chat;
        chat.id = QString(c.toLower());
        chat.title = chat.id;
        // Any number but zero would do: lettersOf() only tests whether the count is set.
        chat.unreadCount = c.isUpper() ? 7 : 0;
        chats << chat;
    }
    return chats;
}

// The reverse of chatsOf(): a chat with unread messages is written as a capital. "aBcd" survives
// the round trip, so one string comparison checks the order and the records together.
QString lettersOf(const ChatListModel& model) {
    QString out;
    for (const Chat& chat : model.items()) {
        out += chat.unreadCount ? chat.id.toUpper() : chat.id;
    }
    return out;
}

// Counts rows as well as signals, because a model may report neighbouring rows in one signal or in
// several and both are equally small changes.
struct Spies {
    explicit Spies(QAbstractItemModel* model)
        : inserted(model, &QAbstractItemModel::rowsInserted),
          moved(model, &QAbstractItemModel::rowsMoved),
          removed(model, &QAbstractItemModel::rowsRemoved),
          changed(model, &QAbstractItemModel::dataChanged),
          reset(model, &QAbstractItemModel::modelReset) {}
    int rowsIn(const QSignalSpy& spy) const {
        int rows = 0;
        // Arguments 1 and 2 are the first and last row, both included: a signal for rows 1 to 3
        // counts as 3.
        for (const auto& args : spy) rows += args.at(2).toInt() - args.at(1).toInt() + 1;
        return rows;
    }
    int changedRows() const {
        int rows = 0;
        for (const auto& args : changed) {
            // dataChanged carries two model indexes, top left and bottom right, instead of row
            // numbers, so the rows are read from those.
            rows += args.at(1).toModelIndex().row() - args.at(0).toModelIndex().row() + 1;
        }
        return rows;
    }
    QSignalSpy inserted, moved, removed, changed, reset;
};

}  // namespace

class TestKeyedListModel : public QObject {
    Q_OBJECT
private slots:
    // Insertions, removals and changes are expected as numbers of rows, moves as a number of
    // signals.
    void appliesTheSmallestChange_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("moves");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("changed");
        QTest::newRow("nothing changes") << "abcd"
                                         << "abcd" << 0 << 0 << 0 << 0;
        QTest::newRow("new chat on top") << "abcd"
                                         << "xabcd" << 1 << 0 << 0 << 0;
        // d goes from row 3 to row 0 and its unread count becomes 7: one move and one change, with
        // nothing removed or inserted.
        QTest::newRow("bottom chat gets a message") << "abcd"
                                                    << "Dabc" << 0 << 1 << 0 << 1;
        // Two rows end up in new places, but moving one past the other is enough.
        QTest::newRow("top chat moves down one") << "abcd"
                                                 << "bacd" << 0 << 1 << 0 << 0;
        QTest::newRow("one record changes in place") << "abcd"
                                                     << "aBcd" << 0 << 0 << 0 << 1;
        // a, c and e go while b and d keep their order, so three rows are removed and nothing
        // moves.
        QTest::newRow("two removed apart") << "abcde"
                                           << "bd" << 0 << 0 << 3 << 0;
        // One of the four rows can stay where it is and the other three move around it.
        QTest::newRow("reversed") << "abcd"
                                  << "dcba" << 0 << 3 << 0 << 0;
        // x and y are new, c and e go, F and A differ in their count. What remains goes from a, b,
        // d, f to f, b, a, d: two rows, such as b and d, keep their order, so two moves suffice.
        QTest::newRow("everything at once") << "abcdef"
                                            << "FxbAyd" << 2 << 2 << 2 << 2;
        // Filling an empty list, like emptying a full one below, must also be reported as rows and
        // not as a reset.
        QTest::newRow("from empty") << ""
                                    << "abc" << 3 << 0 << 0 << 0;
        QTest::newRow("to empty") << "abc"
                                  << "" << 0 << 0 << 3 << 0;
    }
    void appliesTheSmallestChange() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, inserted);
        QFETCH(int, moves);
        QFETCH(int, removed);
        QFETCH(int, changed);
        ChatListModel model;
        // The starting list is set before the spies exist, so its own insertions are not counted.
        model.setChats(chatsOf(before));
        Spies spies(&model);
        model.setChats(chatsOf(after));
        QCOMPARE(lettersOf(model), after);
        QCOMPARE(spies.reset.size(), 0);
        QCOMPARE(spies.rowsIn(spies.inserted), inserted);
        QCOMPARE(spies.moved.size(), moves);
        QCOMPARE(spies.rowsIn(spies.removed), removed);
        QCOMPARE(spies.changedRows(), changed);
    }

    // Every intermediate step a view sees is a consistent list: replaying the signals on a copy
    // of the old list gives the new one.
    void signalsReplayToTheNewList() {
        ChatListModel model;
        model.setChats(chatsOf("abcdefgh"));
        QStringList mirror;
        for (const Chat& c : model.items()) mirror << c.id;
        connect(&model, &QAbstractItemModel::rowsRemoved,
                [&](const QModelIndex&, int f, int l) { mirror.remove(f, l - f + 1); });
        connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int f, int l) {
            // Reads the new rows from the model while the signal is being handled, so they must
            // already stand at these positions at that moment.
            for (int i = f; i <= l; ++i) mirror.insert(i, model.at(i).id);
        });
        connect(&model, &QAbstractItemModel::rowsMoved,
                [&](const QModelIndex&, int f, int, const QModelIndex&, int dest) {
                    // Qt gives the destination as the row before the move, while
                    // QStringList::move() wants the final index. Moving row 0 in front of row 3
                    // therefore means index 2. Only the first row is moved, so this handler
                    // expects one row per signal.
                    mirror.move(f, f < dest ? dest - 1 : dest);
                });
        // Needs all three handlers: d and f go, z and y are new, and some of the remaining letters
        // change their order.
        model.setChats(chatsOf("hzgaceyb"));
        QCOMPARE(mirror.join(QString()), QStringLiteral("hzgaceyb"));
    }

    // With a twice in the new list, a key no longer names one row and rows cannot be matched. The
    // model resets and still shows all four entries.
    void repeatedKeysFallBackToReset() {
        ChatListModel model;
        model.setChats(chatsOf("abc"));
        Spies spies(&model);
        model.setChats(chatsOf("abca"));
        QCOMPARE(spies.reset.size(), 1);
        QCOMPARE(model.rowCount(), 4);
    }

    void confirmedPendingMessageStaysTheSameRow() {
        MessageListModel model(QStringLiteral("c"), 50);
        Message pending;
        pending.chatId = QStringLiteral("c");
        // The sequence number changes from -5 to 2 on confirmation, so only the client id can tell
        // that both records are the same message.
        pending.seq = -5;
        pending.clientMsgId = QStringLiteral("client-1");
        pending.status = MessageStatus::pending;
        pending.text = QStringLiteral("hello");
        Message older = pending;
        older.seq = 1;
        // The copy must lose the client id, or both messages would claim the same identity.
        older.clientMsgId.reset();
        older.status = MessageStatus::sent;
        model.setMessages({older, pending});
        Spies spies(&model);
        Message confirmed = pending;
        confirmed.seq = 2;
        confirmed.status = MessageStatus::sent;
        model.setMessages({older, confirmed});
        QCOMPARE(spies.inserted.size() + spies.removed.size() + spies.moved.size(), 0);
        // The confirmed message stays at row 1 and is only reported as changed.
        QCOMPARE(spies.changedRows(), 1);
        QCOMPARE(model.data(model.index(1), MessageListModel::StatusRole).toString(),
                 QStringLiteral("sent"));
    }
};

QTEST_GUILESS_MAIN(TestKeyedListModel)
#include "test_keyed_list_model.moc"
