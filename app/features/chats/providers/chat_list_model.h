#pragma once

#include "features/chats/data/chat.h"
#include "features/chats/providers/keyed_list_model.h"

#include <QString>

namespace veltro {

// The chats a screen lists, in the order given (the store's chat order or a filtered part of
// it). Every new list is applied as the smallest row change; `loading` holds until the first
// list arrives.
class ChatListModel : public KeyedListModel<Chat> {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY statusChanged)
    Q_PROPERTY(QString error READ error NOTIFY statusChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        ChatIdRole = Qt::UserRole + 1,
        TitleRole,  // the display name for the current user
        TypeRole,
        UnreadCountRole,
        PinnedRole,
        MutedRole,
        ArchivedRole,
        AvatarKeyRole,
        LastMessageTextRole,
        LastMessageSenderIdRole,
        LastMessageAtRole,
        LastMessageSeqRole,
        PeerLastReadSeqRole,
    };
    Q_ENUM(Role)

    explicit ChatListModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool loading() const { return m_loading; }
    QString error() const { return m_error; }
    int count() const { return rowCount(); }
    QString currentUserId() const { return m_me; }

    // A new list from the source; ends `loading` and clears a previous error.
    void setChats(const QList<Chat>& chats);
    // The source failed; the rows shown stay.
    void setError(const QString& error);
    // Titles depend on who looks at them (a dialog shows the other member's name).
    void setCurrentUserId(const QString& userId);

signals:
    void statusChanged();
    void countChanged();
    // After every list applied (also when nothing changed).
    void chatsApplied();

protected:
    QString keyOf(const Chat& chat) const override { return chat.id; }
    bool same(const Chat& a, const Chat& b) const override;

private:
    QString m_me;
    bool m_loading = true;
    QString m_error;
};

}  // namespace veltro
