#pragma once

#include "core/data/user.h"
#include "features/calls/call_service.h"
#include "features/chats/data/chat.h"
#include "features/chats/ui/search/chats_state_base.h"
#include "features/moderation/moderation_providers.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QMetaObject>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace veltro {

// What the profile sheet needs of calls: the permission check and the start of a call.
struct ProfileCalls {
    std::function<QCoro::Task<CallPermissionResult>(bool video)> checkPermissions;
    std::function<QCoro::Task<bool>(QString chatId, QString userId, QString peerName, bool video)>
        start;
};

// One user's profile sheet: the user the opener passed, replaced by the server's fresh copy
// when it arrives, with the presence, the mute state of the dialog, whether the user is
// blocked, and the sheet's actions. The actions that wait (opening the dialog, a call, blocking)
// run one at a time (`busy`); their failures show in the window's bottom bar even after the
// sheet is gone, while everything else they would do is dropped then.
class UserProfileState : public ChatsStateBase {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString userId READ userId WRITE setUserId NOTIFY inputsChanged)
    // A user record (id, username, name, avatarKey, bio, phone, publicEmail), or null.
    Q_PROPERTY(QVariant user READ user WRITE setUser NOTIFY inputsChanged)
    Q_PROPERTY(QString chatId READ chatId WRITE setChatId NOTIFY inputsChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY shownChanged)
    Q_PROPERTY(QString title READ title NOTIFY shownChanged)
    // "" unless both the name and the username are set.
    Q_PROPERTY(QString usernameLine READ usernameLine NOTIFY shownChanged)
    Q_PROPERTY(QString avatarKey READ avatarKey NOTIFY shownChanged)
    Q_PROPERTY(QString bio READ bio NOTIFY shownChanged)
    Q_PROPERTY(QString phone READ phone NOTIFY shownChanged)
    Q_PROPERTY(QString publicEmail READ publicEmail NOTIFY shownChanged)
    Q_PROPERTY(bool ownProfile READ ownProfile NOTIFY shownChanged)
    // "" when no presence is known or it is the own profile.
    Q_PROPERTY(QString presenceText READ presenceText NOTIFY presenceChanged)
    Q_PROPERTY(bool online READ online NOTIFY presenceChanged)
    Q_PROPERTY(bool muted READ muted NOTIFY mutedChanged)
    Q_PROPERTY(bool blocked READ blocked NOTIFY blockedChanged)
public:
    explicit UserProfileState(ScreenServices* services = nullptr, ChatsProviders* chats = nullptr,
                              QObject* parent = nullptr);

    QString userId() const { return m_userId; }
    void setUserId(const QString& userId);
    QVariant user() const { return m_userInput; }
    void setUser(const QVariant& user);
    QString chatId() const { return m_chatId; }
    void setChatId(const QString& chatId);

    QString displayName() const;
    QString title() const;
    QString usernameLine() const;
    QString avatarKey() const;
    QString bio() const;
    QString phone() const;
    QString publicEmail() const;
    bool ownProfile() const;
    QString presenceText() const;
    bool online() const;
    bool muted() const;
    bool blocked() const { return m_blocked; }

    // Calls go through the session's call service unless a test gives its own.
    void setCalls(ProfileCalls calls) { m_calls = std::move(calls); }

    // Opens the dialog with the user (found or made on the server, not stored) and closes.
    Q_INVOKABLE void openDialog();
    Q_INVOKABLE void call(bool video);
    Q_INVOKABLE void toggleMute();
    // Blocks or unblocks, as the button showed it; the sheet stays open.
    Q_INVOKABLE void toggleBlock();
    // Closes the sheet, then asks the opener for its in-chat search.
    Q_INVOKABLE void search();
    // Closes the sheet and opens the profile editor.
    Q_INVOKABLE void editProfile();
    // Puts the value on the clipboard and tells it with the row's label.
    Q_INVOKABLE void copy(const QString& value, const QString& label);

    void componentComplete() override;

signals:
    void inputsChanged();
    void shownChanged();
    void presenceChanged();
    void mutedChanged();
    void blockedChanged();
    // The sheet closes; the state is gone soon after.
    void closeRequested();
    void searchRequested();

private:
    void attach() override;
    void follow();
    const User* shownUser() const;
    void refreshBlocked();
    ProfileCalls calls();
    void runAction(std::function<QCoro::Task<void>()> work);
    QCoro::Task<void> runOpenDialog();
    QCoro::Task<void> runCall(bool video);
    QCoro::Task<void> runToggleBlock(bool wasBlocked);

    QString m_userId;
    QVariant m_userInput;
    std::optional<User> m_given;
    QString m_chatId;
    bool m_complete = false;
    bool m_blocked = false;
    ProfileCalls m_calls;

    std::shared_ptr<AsyncValue<User>> m_profile;
    std::shared_ptr<AsyncValue<std::optional<Chat>>> m_chat;
    std::shared_ptr<BlockedUsersValue> m_blockedList;
    QMetaObject::Connection m_profileChanged;
    QMetaObject::Connection m_chatChanged;
    QMetaObject::Connection m_presenceChanged;
};

}  // namespace veltro
