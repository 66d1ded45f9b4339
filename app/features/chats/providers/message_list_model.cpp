#include "features/chats/providers/message_list_model.h"

#include "features/chats/providers/qml_records.h"
#include "features/chats/providers/record_equality.h"

#include <algorithm>

namespace veltro {

MessageListModel::MessageListModel(QString chatId, int limit, qint64 ceiling, QObject* parent)
    : KeyedListModel<Message>(parent),
      m_chatId(std::move(chatId)),
      m_limit(limit),
      m_ceiling(ceiling) {}

MessageListModel::~MessageListModel() = default;

QString MessageListModel::keyFor(const Message& message) {
    if (message.clientMsgId && !message.clientMsgId->isEmpty()) {
        return QStringLiteral("c:") + *message.clientMsgId;
    }
    return QStringLiteral("s:") + QString::number(message.seq);
}

QVariant MessageListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Message& m = at(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case TextRole:
            return m.text;
        case SeqRole:
            return m.seq;
        case SenderIdRole:
            return m.senderId;
        case KindRole:
            return message_kind::wire(m.kind);
        case CreatedAtRole:
            return m.createdAt.toLocal();
        case StatusRole:
            return statusText(m.status);
        case ClientMsgIdRole:
            return m.clientMsgId ? QVariant(*m.clientMsgId) : QVariant();
        case ServerIdRole:
            return m.serverId ? QVariant(*m.serverId) : QVariant();
        case ReplyToSeqRole:
            return m.replyToSeq ? QVariant(*m.replyToSeq) : QVariant();
        case EditedRole:
            return m.editedAt.has_value();
        case DeletedRole:
            return m.deletedAt.has_value();
        case ReadCountRole:
            return m.readCount;
        case PreviewTextRole:
            return m.previewText();
        case BubbleKindRole:
            return bubbleKindOf(m);
        case RecordRole:
            return QVariant::fromValue(MessageRecord(m));
        default:
            return {};
    }
}

QHash<int, QByteArray> MessageListModel::roleNames() const {
    return {
        {SeqRole, "seq"},
        {SenderIdRole, "senderId"},
        {KindRole, "kind"},
        {TextRole, "text"},
        {CreatedAtRole, "createdAt"},
        {StatusRole, "status"},
        {ClientMsgIdRole, "clientMsgId"},
        {ServerIdRole, "serverId"},
        {ReplyToSeqRole, "replyToSeq"},
        {EditedRole, "edited"},
        {DeletedRole, "deleted"},
        {ReadCountRole, "readCount"},
        {PreviewTextRole, "previewText"},
        {BubbleKindRole, "bubbleKind"},
        {RecordRole, "record"},
    };
}

void MessageListModel::follow(std::unique_ptr<MessageRowsWatch> watch) {
    m_watch = std::move(watch);
    connect(m_watch.get(), &MessageRowsWatch::reset, this, &MessageListModel::setMessages);
    connect(m_watch.get(), &MessageRowsWatch::patched, this, &MessageListModel::applyPatch);
    connect(m_watch.get(), &MessageRowsWatch::olderRead, this, &MessageListModel::addOlder);
    connect(m_watch.get(), &MessageRowsWatch::pageRead, this, &MessageListModel::pageRead);
    connect(m_watch.get(), &MessageRowsWatch::failed, this, &MessageListModel::setError);
    m_watch->start();
}

void MessageListModel::refresh() {
    if (m_watch) m_watch->refresh();
}

bool MessageListModel::readPage(qint64 fromSeq, int count, bool older) {
    if (!m_watch) return false;
    m_watch->readPage(fromSeq, count, older);
    return true;
}

void MessageListModel::setMessages(const QList<Message>& messages) {
    const int countBefore = count();
    apply(messages);
    m_mayHaveOlder = messages.size() >= m_limit;
    finishApplying(countBefore);
}

void MessageListModel::applyPatch(const MessageRowsPatch& patch) {
    const int countBefore = count();
    QSet<qint64> visibleSeqs;
    QSet<QString> visibleKeys;
    for (const Message& message : patch.visible) {
        visibleSeqs.insert(message.seq);
        visibleKeys.insert(keyFor(message));
    }
    // A named seq without a visible message leaves, unless its row goes on under another seq
    // (a pending message the server confirmed keeps its client id, so its key).
    for (const qint64 seq : patch.named) {
        if (visibleSeqs.contains(seq)) continue;
        const int row = rowOfSeq(seq);
        if (row >= 0 && !visibleKeys.contains(keyOf(at(row)))) removeRowRange(row, row);
    }
    placeNewestFirst(patch.visible, false);
    finishApplying(countBefore);
    fillIfShort();
}

void MessageListModel::addOlder(const QList<Message>& older, int asked) {
    m_filling = false;
    const int countBefore = count();
    if (older.size() < asked) m_mayHaveOlder = false;
    placeNewestFirst(older, true);
    finishApplying(countBefore);
    fillIfShort();
}

void MessageListModel::setError(const QString& error) {
    m_loading = false;
    m_filling = false;
    m_error = error;
    emit statusChanged();
}

// Newest first, so that a full window keeps the newest and never makes room for an older one.
void MessageListModel::placeNewestFirst(QList<Message> messages, bool adjoining) {
    std::sort(messages.begin(), messages.end(),
              [this](const Message& a, const Message& b) { return before(b, a); });
    for (const Message& message : messages) place(message, adjoining);
}

void MessageListModel::place(const Message& message, bool adjoining) {
    // Above the ceiling: the window shows it once it reaches the newest end again.
    if (m_ceiling > 0 && (message.seq < 0 || message.seq > m_ceiling)) return;
    const QString key = keyFor(message);
    // Another row at this seq is an older copy stored without the client id: this one replaces it.
    if (const int other = rowOfSeq(message.seq); other >= 0 && keyOf(at(other)) != key) {
        removeRowRange(other, other);
    }
    if (!find(key)) {
        // Older than every row: it belongs to the window only when nothing can lie between
        // (the window holds everything before its newest row, or this is the refill).
        const bool older = count() > 0 && before(message, at(0));
        if (older && (full() || (m_mayHaveOlder && !adjoining))) return;
        if (full()) {
            removeRowRange(0, 0);
            m_mayHaveOlder = true;
        }
    }
    upsertRow(message);
}

int MessageListModel::rowOfSeq(qint64 seq) const {
    if (seq >= 0) {
        // Confirmed rows come first, by seq ascending.
        int low = 0;
        int high = count();
        while (low < high) {
            const int middle = (low + high) / 2;
            const qint64 value = at(middle).seq;
            if (value >= 0 && value < seq) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        return low < count() && at(low).seq == seq ? low : -1;
    }
    // Pending rows are the few at the end.
    for (int row = count() - 1; row >= 0 && at(row).seq < 0; --row) {
        if (at(row).seq == seq) return row;
    }
    return -1;
}

void MessageListModel::fillIfShort() {
    if (!m_watch || m_filling || !m_mayHaveOlder || full()) return;
    if (count() > 0 && at(0).seq > 0) {
        m_filling = true;
        m_watch->readBefore(at(0).seq, m_limit - count());
    } else {
        // Nothing confirmed to read before: the window is read whole.
        m_mayHaveOlder = false;
        m_watch->refresh();
    }
}

void MessageListModel::finishApplying(int countBefore) {
    const bool statusMoved = m_loading || !m_error.isEmpty();
    m_loading = false;
    m_error.clear();
    if (statusMoved) emit statusChanged();
    if (count() != countBefore) emit countChanged();
    emit messagesApplied();
}

bool MessageListModel::same(const Message& a, const Message& b) const {
    return sameMessage(a, b);
}

// Display order: confirmed messages by seq, then pending ones by the time they were written
// (of two in the same instant the higher seq was written first).
bool MessageListModel::before(const Message& a, const Message& b) const {
    const bool aPending = a.seq < 0;
    const bool bPending = b.seq < 0;
    if (aPending != bPending) return bPending;
    if (!aPending) return a.seq < b.seq;
    if (a.createdAt < b.createdAt) return true;
    if (b.createdAt < a.createdAt) return false;
    return a.seq > b.seq;
}

}  // namespace veltro
