#pragma once

#include "features/chats/data/message.h"
#include "features/chats/providers/keyed_list_model.h"

#include <QString>

namespace veltro {

// One chat's window of newest messages in display order. A message is keyed by its client id
// when it has one, so a pending message that the server confirms stays the same row.
class MessageListModel : public KeyedListModel<Message> {
    Q_OBJECT
    Q_PROPERTY(QString chatId READ chatId CONSTANT)
    Q_PROPERTY(int limit READ limit CONSTANT)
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
    };
    Q_ENUM(Role)

    MessageListModel(QString chatId, int limit, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString chatId() const { return m_chatId; }
    int limit() const { return m_limit; }
    bool loading() const { return m_loading; }
    QString error() const { return m_error; }
    int count() const { return rowCount(); }

    void setMessages(const QList<Message>& messages);
    void setError(const QString& error);

    static QString keyFor(const Message& message);

signals:
    void statusChanged();
    void countChanged();
    void messagesApplied();

protected:
    QString keyOf(const Message& message) const override { return keyFor(message); }
    bool same(const Message& a, const Message& b) const override;

private:
    QString m_chatId;
    int m_limit;
    bool m_loading = true;
    QString m_error;
};

}  // namespace veltro
