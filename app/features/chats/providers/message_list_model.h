#pragma once

#include "features/chats/data/local/store_watches.h"
#include "features/chats/data/message.h"
#include "features/chats/providers/keyed_list_model.h"

#include <QString>

#include <memory>

namespace veltro {

// One chat's window of its newest `limit` messages in display order. A message is keyed by its
// client id when it has one, so a pending message that the server confirms stays the same row.
// Following the store's row watch, a change costs the messages it named: a new message is one
// inserted row (and, in a full window, the oldest row leaving), a changed one one row changed,
// a message older than a full window nothing; rows lost from a full window are refilled from
// the messages before the oldest row. With a `ceiling` above 0 the window ends at that seq
// instead of the newest end: it holds the newest `limit` confirmed messages up to it, and
// messages above it (new ones, pending ones) stay out. Each row carries its whole record
// ("record", a MessageRecord) and the kind of bubble it is drawn as ("bubbleKind").
class MessageListModel : public KeyedListModel<Message> {
    Q_OBJECT
    Q_PROPERTY(QString chatId READ chatId CONSTANT)
    Q_PROPERTY(int limit READ limit CONSTANT)
    Q_PROPERTY(qint64 ceiling READ ceiling CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY statusChanged)
    Q_PROPERTY(QString error READ error NOTIFY statusChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        SeqRole = Qt::UserRole + 1,
        SenderIdRole,
        KindRole,
        TextRole,
        CreatedAtRole,
        StatusRole,  // "pending", "sent" or "failed"
        ClientMsgIdRole,
        ServerIdRole,
        ReplyToSeqRole,
        EditedRole,
        DeletedRole,
        ReadCountRole,
        PreviewTextRole,
        BubbleKindRole,  // see bubbleKindOf
        RecordRole,      // the whole message as a MessageRecord
    };
    Q_ENUM(Role)

    MessageListModel(QString chatId, int limit, qint64 ceiling = 0, QObject* parent = nullptr);
    ~MessageListModel() override;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString chatId() const { return m_chatId; }
    int limit() const { return m_limit; }
    qint64 ceiling() const { return m_ceiling; }
    bool loading() const { return m_loading; }
    QString error() const { return m_error; }
    int count() const { return rowCount(); }

    // Keeps the rows in step with `watch` from now on (the model owns it) and starts it.
    void follow(std::unique_ptr<MessageRowsWatch> watch);
    // Reads the whole window again from the watch followed.
    void refresh();
    // Reads a page of stored messages next to `fromSeq` from the watch followed (see
    // MessageRowsWatch::readPage); they arrive as pageRead. False without a watch.
    bool readPage(qint64 fromSeq, int count, bool older);

    // The whole window, applied as the smallest row change.
    void setMessages(const QList<Message>& messages);
    // Messages the store changed: each visible one takes its place when it belongs to the
    // window, each other named one leaves.
    void applyPatch(const MessageRowsPatch& patch);
    // Messages before the oldest row, read to refill the window; `asked` of them were wanted.
    void addOlder(const QList<Message>& older, int asked);
    void setError(const QString& error);

    static QString keyFor(const Message& message);

signals:
    void statusChanged();
    void countChanged();
    void messagesApplied();
    void pageRead(const QList<veltro::Message>& page, int asked, bool older);

protected:
    QString keyOf(const Message& message) const override { return keyFor(message); }
    bool same(const Message& a, const Message& b) const override;
    bool before(const Message& a, const Message& b) const override;

private:
    bool full() const { return count() >= m_limit; }
    // Row of the message with that seq, or -1.
    int rowOfSeq(qint64 seq) const;
    // Takes a stored message into the window when it belongs there; `adjoining` messages are
    // the ones read directly before the oldest row.
    void place(const Message& message, bool adjoining);
    void placeNewestFirst(QList<Message> messages, bool adjoining);
    // Asks for the messages before the oldest row when rows were lost from a full window.
    void fillIfShort();
    void finishApplying(int countBefore);

    QString m_chatId;
    int m_limit;
    qint64 m_ceiling;
    bool m_loading = true;
    QString m_error;
    std::unique_ptr<MessageRowsWatch> m_watch;
    bool m_mayHaveOlder = false;  // the store may hold visible messages older than the rows
    bool m_filling = false;       // a read of older messages is on its way
};

}  // namespace veltro
