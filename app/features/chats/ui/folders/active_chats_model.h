#pragma once

#include <QSortFilterProxyModel>

namespace veltro {

class ChatListModel;

// The chats of a chat list that are not archived, in the list's order, following its changes.
class ActiveChatsModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit ActiveChatsModel(ChatListModel* chats, QObject* parent = nullptr);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};

}  // namespace veltro
