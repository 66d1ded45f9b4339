#pragma once

#include "features/chats/data/folder_models.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QPointer>

namespace veltro {

class ChatListModel;

// The badge text of an unread count: the number below 100, "99+" from 100 on.
QString unreadBadgeText(qint64 count);

// The user's folders as rows, each with its unread badge: the sum of the unread counts of the
// listed chats it holds, archived ones included. The sums follow the chat list's row changes
// by the chats that changed alone (an index from chat to folders), never a pass over the list.
class FolderListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        FolderIdRole = Qt::UserRole + 1,
        NameRole,
        EmojiRole,      // "" when the folder has none
        UnreadRole,     // the badge number
        BadgeTextRole,  // see unreadBadgeText
        FolderRole,     // the folder as a map: id, name, emoji (null when absent), chatIds
    };
    Q_ENUM(Role)

    explicit FolderListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Counts the unread messages of these chats.
    void follow(ChatListModel* chats);
    void setFolders(const QList<Folder>& folders);
    qint64 unreadOf(int row) const { return m_unread.value(row); }

private:
    void recount();
    void chatsChanged(int first, int last);
    void chatsLeaving(int first, int last);
    void countChat(const QString& chatId, qint64 unread);

    QPointer<ChatListModel> m_chats;
    QList<Folder> m_folders;
    QList<qint64> m_unread;                      // per folder row
    QHash<QString, QList<int>> m_foldersOfChat;  // chat id -> folder rows holding it
    QHash<QString, qint64> m_counted;            // what each listed chat of a folder adds now
};

}  // namespace veltro
