#pragma once

#include "features/chats/ui/search/chats_state_base.h"
#include "features/conversation/ui/poll/poll_draft.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace veltro {

// The operations behind the attach menu's rows for one chat. A poll goes to the synchronisation
// service, which sends it only over a live connection: a poll that could not be sent (also
// offline) is reported, as nothing of it stays in the chat.
class AttachMenuState : public ChatsStateBase {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString chatId READ chatId WRITE setChatId NOTIFY chatIdChanged)
public:
    explicit AttachMenuState(ScreenServices* services = nullptr, ChatsProviders* chats = nullptr,
                             QObject* parent = nullptr);

    QString chatId() const { return m_chatId; }
    void setChatId(const QString& chatId);

    // Sends the poll; `pollSent` follows once the server has it, while this menu still exists.
    Q_INVOKABLE void createPoll(const veltro::PollDraft& draft);

signals:
    void chatIdChanged();
    void pollSent();

private:
    QString m_chatId;
};

}  // namespace veltro
