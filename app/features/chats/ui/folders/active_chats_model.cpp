#include "features/chats/ui/folders/active_chats_model.h"

#include "features/chats/providers/chat_list_model.h"

namespace veltro {

ActiveChatsModel::ActiveChatsModel(ChatListModel* chats, QObject* parent)
    : QSortFilterProxyModel(parent) {
    setFilterRole(ChatListModel::ArchivedRole);
    setSourceModel(chats);
}

bool ActiveChatsModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    const QModelIndex row = sourceModel()->index(sourceRow, 0, sourceParent);
    return !row.data(ChatListModel::ArchivedRole).toBool();
}

}  // namespace veltro
