#pragma once

#include "core/async/async_value.h"
#include "core/async/owner_guard.h"
#include "features/chats/data/chat.h"
#include "features/chats/data/local/session_store.h"
#include "features/chats/ui/search/chats_state_base.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace veltro {

// The common part of the group and channel information screens: the shown chat, read from the
// store through the chat provider and followed through every change, and the one way to run the
// screen's requests. One request runs at a time (`busy`); a failure shows its message in the
// bottom bar while the screen is shown. A chat that leaves the store closes this screen's own
// page, never whatever page is on top.
class ChatInfoState : public ChatsStateBase {
    Q_OBJECT
    Q_PROPERTY(QString chatId READ chatId WRITE setChatId NOTIFY chatIdChanged)
    // "loading", "error", "missing" (the store has no such chat) or "ready".
    Q_PROPERTY(QString status READ status NOTIFY chatChanged)
    Q_PROPERTY(QString title READ title NOTIFY chatChanged)
    Q_PROPERTY(QString avatarKey READ avatarKey NOTIFY chatChanged)
    Q_PROPERTY(QString currentUserId READ currentUserId NOTIFY chatChanged)
public:
    explicit ChatInfoState(ScreenServices* services = nullptr, ChatsProviders* chats = nullptr,
                           QObject* parent = nullptr);

    QString chatId() const { return m_chatId; }
    void setChatId(const QString& chatId);
    QString status() const;
    QString title() const;
    QString avatarKey() const;
    QString currentUserId() const;

signals:
    void chatIdChanged();
    void chatChanged();

protected:
    void attach() override;
    // The location of this screen's page ("/groups/<id>").
    virtual QString pageLocation() const = 0;
    // The chat as the screen shows it; null unless `status` is "ready".
    const Chat* shownChat() const;
    // A member as the rows show it: the user record, the shown name, the username and whether
    // the member is an administrator.
    QVariantMap memberEntry(const User& member, const Chat& chat) const;

    struct Action {
        // The request and the local write after it, through `store`: the signed-in user's when
        // the action started. `screen` tells whether the screen is still shown (a write after it
        // has gone does not happen).
        std::function<QCoro::Task<void>(ChatsProviders& chats, SessionStore& store,
                                        OwnerGuard screen)>
            work;
        QString failureText;
        // After a success, while the screen is still shown.
        std::function<void()> succeeded{};
        // The action leaves the chat (leave, unsubscribe, delete) and goes to the chat list
        // itself: the chat's removal meanwhile does not close the page.
        bool leavesChat = false;
    };
    // Ignored while another action runs.
    void runAction(Action action);
    // Applies one change to the chat as the store holds it when the change is written (what the
    // synchronisation wrote meanwhile stays), then has every holder of the chat read it again.
    static QCoro::Task<void> storeChange(ChatsProviders& chats, SessionStore& store, QString chatId,
                                         ChatChange change);
    // The chat list, replacing the pages.
    void goToChatList();

private:
    static QCoro::Task<void> runWork(QPointer<ChatsProviders> chats, OwnerGuard screen,
                                     decltype(Action::work) work);
    void watch();
    void onChatValue();
    void closeOwnPage();

    QString m_chatId;
    std::shared_ptr<AsyncValue<std::optional<Chat>>> m_chat;
    bool m_hadChat = false;
    bool m_leavingChat = false;
};

}  // namespace veltro
