#pragma once

#include "features/chats/ui/search/chats_state_base.h"

#include <QtQml/qqmlregistration.h>
#include <QString>

namespace veltro {

// Subscribing to a channel and leaving it from the channel's footer. One request at a time: a
// click while one runs is ignored (`busy` disables both buttons). A success reads the chat
// again, so the footer switches form with the new role; a failure says so in the window's
// bottom bar and changes nothing.
class ChannelFooterState : public ChatsStateBase {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString chatId READ chatId WRITE setChatId NOTIFY chatIdChanged)
public:
    explicit ChannelFooterState(ScreenServices* services = nullptr, ChatsProviders* chats = nullptr,
                                QObject* parent = nullptr);

    QString chatId() const { return m_chatId; }
    void setChatId(const QString& chatId);

    Q_INVOKABLE void subscribe() { setSubscribed(true); }
    Q_INVOKABLE void unsubscribe() { setSubscribed(false); }

signals:
    void chatIdChanged();

private:
    void setSubscribed(bool subscribed);

    QString m_chatId;
};

}  // namespace veltro
