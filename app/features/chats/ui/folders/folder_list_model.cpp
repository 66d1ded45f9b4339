#include "features/chats/ui/folders/folder_list_model.h"

#include "features/chats/providers/chat_list_model.h"

#include <QStringList>
#include <QVariantMap>

namespace veltro {

QString unreadBadgeText(qint64 count) {
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

FolderListModel::FolderListModel(QObject* parent) : QAbstractListModel(parent) {}

int FolderListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_folders.size());
}

QVariant FolderListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_folders.size()) return {};
    const Folder& folder = m_folders.at(index.row());
    switch (role) {
        case FolderIdRole:
            return folder.id;
        case NameRole:
            return folder.name;
        case EmojiRole:
            return folder.emoji.value_or(QString());
        case UnreadRole:
            return m_unread.value(index.row());
        case BadgeTextRole:
            return unreadBadgeText(m_unread.value(index.row()));
        case FolderRole:
            return QVariantMap{
                {QStringLiteral("id"), folder.id},
                {QStringLiteral("name"), folder.name},
                {QStringLiteral("emoji"), folder.emoji ? QVariant(*folder.emoji) : QVariant()},
                {QStringLiteral("chatIds"), QStringList(folder.chatIds)}};
        default:
            return {};
    }
}

QHash<int, QByteArray> FolderListModel::roleNames() const {
    return {{FolderIdRole, "folderId"}, {NameRole, "name"},           {EmojiRole, "emoji"},
            {UnreadRole, "unread"},     {BadgeTextRole, "badgeText"}, {FolderRole, "folder"}};
}

void FolderListModel::follow(ChatListModel* chats) {
    if (m_chats) m_chats->disconnect(this);
    m_chats = chats;
    if (chats) {
        connect(chats, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex&, int first, int last) { chatsChanged(first, last); });
        connect(chats, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& top, const QModelIndex& bottom) {
                    chatsChanged(top.row(), bottom.row());
                });
        connect(chats, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                [this](const QModelIndex&, int first, int last) { chatsLeaving(first, last); });
        connect(chats, &QAbstractItemModel::modelReset, this, &FolderListModel::recount);
    }
    recount();
}

void FolderListModel::setFolders(const QList<Folder>& folders) {
    beginResetModel();
    m_folders = folders;
    m_foldersOfChat.clear();
    for (int row = 0; row < m_folders.size(); ++row) {
        for (const QString& chatId : m_folders.at(row).chatIds) {
            QList<int>& rows = m_foldersOfChat[chatId];
            if (!rows.contains(row)) rows.append(row);
        }
    }
    m_unread = QList<qint64>(m_folders.size(), 0);
    m_counted.clear();
    endResetModel();
    recount();
}

// Every folder's sum from scratch: by the chats the folders name, not by the list.
void FolderListModel::recount() {
    m_counted.clear();
    m_unread.fill(0);
    for (auto it = m_foldersOfChat.cbegin(); it != m_foldersOfChat.cend(); ++it) {
        const Chat* chat = m_chats ? m_chats->chatById(it.key()) : nullptr;
        if (!chat || chat->unreadCount == 0) continue;
        m_counted.insert(it.key(), chat->unreadCount);
        for (int row : it.value()) m_unread[row] += chat->unreadCount;
    }
    if (!m_folders.isEmpty()) emit dataChanged(index(0), index(int(m_folders.size()) - 1));
}

void FolderListModel::chatsChanged(int first, int last) {
    for (int row = first; row <= last && row < m_chats->rowCount(); ++row) {
        const Chat& chat = m_chats->at(row);
        countChat(chat.id, chat.unreadCount);
    }
}

void FolderListModel::chatsLeaving(int first, int last) {
    for (int row = first; row <= last && row < m_chats->rowCount(); ++row) {
        countChat(m_chats->at(row).id, 0);
    }
}

void FolderListModel::countChat(const QString& chatId, qint64 unread) {
    const auto folders = m_foldersOfChat.constFind(chatId);
    if (folders == m_foldersOfChat.cend()) return;
    const qint64 change = unread - m_counted.value(chatId);
    if (change == 0) return;
    if (unread == 0) {
        m_counted.remove(chatId);
    } else {
        m_counted.insert(chatId, unread);
    }
    for (int row : *folders) {
        m_unread[row] += change;
        emit dataChanged(index(row), index(row), {UnreadRole, BadgeTextRole});
    }
}

}  // namespace veltro
