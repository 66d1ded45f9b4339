#pragma once

#include "core/async/async_value.h"
#include "core/data/user.h"
#include "features/chats/data/chat.h"
#include "features/chats/ui/search/chats_state_base.h"
#include "features/chats/ui/shell/server_chat_opening.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QList>
#include <QStringList>
#include <QTimer>
#include <QVariantList>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>

namespace veltro {

struct NewChatSettings {
    // The user search waits for this pause in typing.
    std::chrono::milliseconds searchPause{350};
};

// The new chat screen: a dialog with a user found by username, the saved-messages chat, a group
// of chosen users or a channel. Each creation asks the server, writes the chat it returns into
// the local store and opens it in place of this screen; one creation runs at a time (`busy`),
// and one that ends after the screen is gone writes, opens and shows nothing.
class NewChatState : public ChatsStateBase {
    Q_OBJECT
    QML_ELEMENT
    // 0 dialog, 1 group, 2 channel.
    Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY tabChanged)
    // The search field's text as typed; the query follows it after a pause.
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString query READ query NOTIFY queryChanged)
    // "idle" (no query), "loading", "error" or "ready".
    Q_PROPERTY(QString searchStatus READ searchStatus NOTIFY usersChanged)
    // The users found, in the server's order: id, username, title (name, else username).
    Q_PROPERTY(QVariantList users READ users NOTIFY usersChanged)
    // The group's members in the order of choice: id, title; and their ids alone, so that the
    // rows follow a change of choice without the list being made anew.
    Q_PROPERTY(QVariantList selectedUsers READ selectedUsers NOTIFY selectionChanged)
    Q_PROPERTY(QStringList selectedIds READ selectedIds NOTIFY selectionChanged)
    Q_PROPERTY(QString groupTitle READ groupTitle WRITE setGroupTitle NOTIFY fieldsChanged)
    Q_PROPERTY(QString channelTitle READ channelTitle WRITE setChannelTitle NOTIFY fieldsChanged)
    Q_PROPERTY(
        QString channelUsername READ channelUsername WRITE setChannelUsername NOTIFY fieldsChanged)
public:
    static constexpr int DialogTab = 0;
    static constexpr int GroupTab = 1;
    static constexpr int ChannelTab = 2;

    explicit NewChatState(ScreenServices* services = nullptr, ChatsProviders* chats = nullptr,
                          NewChatSettings settings = {}, QObject* parent = nullptr);

    void setSettings(NewChatSettings settings) { m_settings = settings; }

    int tab() const { return m_tab; }
    void setTab(int tab);
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    QString query() const { return m_query; }
    QString searchStatus() const;
    QVariantList users() const;
    QVariantList selectedUsers() const;
    QStringList selectedIds() const;
    QString groupTitle() const { return m_groupTitle; }
    void setGroupTitle(const QString& title);
    QString channelTitle() const { return m_channelTitle; }
    void setChannelTitle(const QString& title);
    QString channelUsername() const { return m_channelUsername; }
    void setChannelUsername(const QString& username);

    // A tap on a found user: on the group tab it selects or unselects, elsewhere it opens the
    // dialog with them.
    Q_INVOKABLE void chooseUser(const QString& userId);
    // Adds a found user to the group's members, or removes a chosen one.
    Q_INVOKABLE void toggleSelected(const QString& userId);
    Q_INVOKABLE void openDialog(const QString& userId);
    Q_INVOKABLE void openSaved();
    Q_INVOKABLE void createGroup();
    Q_INVOKABLE void createChannel();

signals:
    void tabChanged();
    void searchTextChanged();
    void queryChanged();
    void usersChanged();
    void selectionChanged();
    void fieldsChanged();

private:
    struct Creation {
        ChatFetch request;
        // The title the chat opens with, from the chat the server returned.
        std::function<QString(const Chat& chat, const QString& me)> title;
        std::function<QString(std::exception_ptr failure)> failureText;
    };
    void runQuery();
    void create(Creation creation);
    QCoro::Task<void> createAndOpen(Creation creation);
    const User* foundUser(const QString& userId) const;

    NewChatSettings m_settings;
    int m_tab = DialogTab;
    QString m_searchText;
    QString m_query;
    QTimer m_searchPause;
    std::shared_ptr<AsyncValue<QList<User>>> m_users;
    QList<User> m_selected;
    QString m_groupTitle;
    QString m_channelTitle;
    QString m_channelUsername;
};

}  // namespace veltro
