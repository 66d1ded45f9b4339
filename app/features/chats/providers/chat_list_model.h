#pragma once

#include "features/chats/data/chat.h"
#include "features/chats/data/local/store_watches.h"
#include "features/chats/providers/keyed_list_model.h"

#include <QString>

namespace veltro {

// The chats a screen lists, in chat order (the store's list or a filtered part of it). A whole
// new list is applied as the smallest row change, a patch of a few chats as changes of their
// rows only; `loading` holds until the first list arrives. Each row carries its whole record
// ("record", a ChatRecord) and the kind of tile it is drawn as ("tileKind").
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
        TileKindRole,  // see tileKindOf
        RecordRole,    // the whole chat as a ChatRecord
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
    // The same with records another model holds already (shared, not copied).
    void setRows(const QList<Row>& rows);
    // As setRows, as one reset of every row: for a list that is not the previous one changed
    // (another search), where working out the row changes costs more than drawing anew.
    void replaceRows(const QList<Row>& rows);
    // Some chats changed at the source: each stored one takes its place in chat order, each
    // removed one leaves. Ends `loading` like setChats.
    void applyPatch(const ChatRowsPatch& patch);
    // The chat with that id, or null.
    const Chat* chatById(const QString& chatId) const { return find(chatId); }
    // The source failed; the rows shown stay.
    void setError(const QString& error);
    // The source is read anew (another session's chats): the rows go, and `loading` holds
    // again, with a previous error dropped, until the next list or patch.
    void restartLoading();
    // Titles depend on who looks at them (a dialog shows the other member's name).
    void setCurrentUserId(const QString& userId);
    // Sorts `chats` the way the rows are ordered (equal ones keep their order).
    static void sortInChatOrder(QList<Chat>& chats);

signals:
    void statusChanged();
    void countChanged();
    // After every list or patch applied (also when nothing changed).
    void chatsApplied();

protected:
    QString keyOf(const Chat& chat) const override { return chat.id; }
    bool same(const Chat& a, const Chat& b) const override;
    bool before(const Chat& a, const Chat& b) const override;

private:
    void finishApplying(int countBefore);

    QString m_me;
    bool m_loading = true;
    QString m_error;
};

}  // namespace veltro
