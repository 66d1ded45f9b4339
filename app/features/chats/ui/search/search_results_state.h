#pragma once

#include "core/async/async_value.h"
#include "core/data/user.h"
#include "features/chats/data/channel_search_item.h"
#include "features/chats/ui/search/chats_state_base.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QVariantList>

#include <memory>

namespace veltro {

class ChatListModel;

// What the chat list finds for the search text: the user's own chats by name (archived ones
// too), public channels and people from the server. Each distinct text is searched once; people
// the user already has a dialog or channel with, and the user, are left out.
class SearchResultsState : public ChatsStateBase {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("features/chats/providers/chat_list_model.h")
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QString currentUserId READ currentUserId WRITE setCurrentUserId NOTIFY usersChanged)
    Q_PROPERTY(veltro::ChatListModel* chats READ chatsModel NOTIFY chatsModelChanged)
    // "loading", "error" or "ready".
    Q_PROPERTY(QString channelsStatus READ channelsStatus NOTIFY channelsChanged)
    // One map per hit: id, title, username, subscriberCount.
    Q_PROPERTY(QVariantList channels READ channels NOTIFY channelsChanged)
    Q_PROPERTY(QString usersStatus READ usersStatus NOTIFY usersChanged)
    // One map per hit that is neither the user nor a known peer: id, name, username.
    Q_PROPERTY(QVariantList users READ users NOTIFY usersChanged)
public:
    explicit SearchResultsState(ScreenServices* services = nullptr, ChatsProviders* chats = nullptr,
                                QObject* parent = nullptr);

    QString query() const { return m_query; }
    void setQuery(const QString& query);
    QString currentUserId() const { return m_me; }
    void setCurrentUserId(const QString& userId);
    ChatListModel* chatsModel() const { return m_chatsModel; }
    QString channelsStatus() const;
    QVariantList channels() const;
    QString usersStatus() const;
    QVariantList users() const;

signals:
    void queryChanged();
    void chatsModelChanged();
    void channelsChanged();
    void usersChanged();

protected:
    void attach() override;

private:
    void search();

    QString m_query;
    QString m_me;
    ChatListModel* m_chatsModel = nullptr;
    ChatListModel* m_chatList = nullptr;
    std::shared_ptr<AsyncValue<QList<ChannelSearchItem>>> m_channels;
    std::shared_ptr<AsyncValue<QList<User>>> m_users;
};

}  // namespace veltro
