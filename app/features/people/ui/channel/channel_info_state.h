#pragma once

#include "features/people/ui/group/chat_info_state.h"

#include <QtQml/qqmlregistration.h>
#include <QVariantList>

namespace veltro {

// The channel information screen: subscribing and unsubscribing (readers), deleting (the
// creator), the public username to copy and the administrators. Subscriptions and the deletion
// go through the synchronisation service, which writes the store.
class ChannelInfoState : public ChatInfoState {
    Q_OBJECT
    QML_ELEMENT
    // The user administers the channel (no subscription button, no report tile).
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY chatChanged)
    Q_PROPERTY(bool subscribed READ subscribed NOTIFY chatChanged)
    Q_PROPERTY(bool isCreator READ isCreator NOTIFY chatChanged)
    Q_PROPERTY(QString subscriberCountText READ subscriberCountText NOTIFY chatChanged)
    // "@" and the username; "" without one.
    Q_PROPERTY(QString usernameText READ usernameText NOTIFY chatChanged)
    // The members who administer the channel, in the channel's order (as the group's rows).
    Q_PROPERTY(QVariantList admins READ admins NOTIFY chatChanged)
public:
    explicit ChannelInfoState(ScreenServices* services = nullptr, ChatsProviders* chats = nullptr,
                              QObject* parent = nullptr);

    bool isAdmin() const;
    bool subscribed() const;
    bool isCreator() const;
    QString subscriberCountText() const;
    QString usernameText() const;
    QVariantList admins() const;

    // Subscribes a reader who is not subscribed, else unsubscribes and shows the chat list.
    Q_INVOKABLE void toggleSubscription();
    // After the confirmation: deletes the channel for everybody and shows the chat list.
    Q_INVOKABLE void deleteChannel();
    // Puts "@" and the username on the clipboard.
    Q_INVOKABLE void copyUsername();

protected:
    QString pageLocation() const override;

private:
    static QCoro::Task<void> subscribe(ChatsProviders& chats, OwnerGuard screen, QString chatId);
    static QCoro::Task<void> unsubscribe(ChatsProviders& chats, QString chatId);
    static QCoro::Task<void> remove(ChatsProviders& chats, QString chatId);
};

}  // namespace veltro
