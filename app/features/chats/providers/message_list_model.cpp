#include "features/chats/providers/message_list_model.h"

#include "features/chats/providers/record_equality.h"

namespace veltro {

MessageListModel::MessageListModel(QString chatId, int limit, QObject* parent)
    : KeyedListModel<Message>(parent), m_chatId(std::move(chatId)), m_limit(limit) {}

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
    };
}

void MessageListModel::setMessages(const QList<Message>& messages) {
    const int before = count();
    apply(messages);
    const bool statusMoved = m_loading || !m_error.isEmpty();
    m_loading = false;
    m_error.clear();
    if (statusMoved) emit statusChanged();
    if (count() != before) emit countChanged();
    emit messagesApplied();
}

void MessageListModel::setError(const QString& error) {
    m_loading = false;
    m_error = error;
    emit statusChanged();
}

bool MessageListModel::same(const Message& a, const Message& b) const {
    return sameMessage(a, b);
}

}  // namespace veltro
