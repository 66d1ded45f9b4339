#pragma once

#include "features/people/ui/group/chat_info_state.h"

#include <QtQml/qqmlregistration.h>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace veltro {

// The group information screen: the group's members with their roles, and renaming, adding and
// removing members (administrators) and leaving (everybody). Each change goes to the server, and
// after it succeeds the screen writes the changed chat into the store itself.
class GroupInfoState : public ChatInfoState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY chatChanged)
    Q_PROPERTY(QString memberCountText READ memberCountText NOTIFY chatChanged)
    // One map per member, in the group's order: id, user (the record for the profile sheet),
    // shownName, username, isAdmin, removable.
    Q_PROPERTY(QVariantList members READ members NOTIFY chatChanged)
    // The ids the member picker leaves out: every current member.
    Q_PROPERTY(QStringList memberIds READ memberIds NOTIFY chatChanged)
public:
    explicit GroupInfoState(ScreenServices* services = nullptr, ChatsProviders* chats = nullptr,
                            QObject* parent = nullptr);

    bool isAdmin() const;
    QString memberCountText() const;
    QVariantList members() const;
    QStringList memberIds() const;

    // The rename dialog's text: a blank one, or the current title, sends nothing.
    Q_INVOKABLE void rename(const QString& text);
    // A user the member picker handed back (`UserPickerState::userAt`).
    Q_INVOKABLE void addMember(const QVariant& user);
    // At once, without asking.
    Q_INVOKABLE void removeMember(const QString& userId);
    // After the confirmation: leaves the group and shows the chat list.
    Q_INVOKABLE void leave();

protected:
    QString pageLocation() const override;

private:
    static QCoro::Task<void> renameGroup(ChatsProviders& chats, SessionStore& store,
                                         OwnerGuard screen, QString chatId, QString title);
    static QCoro::Task<void> addUser(ChatsProviders& chats, SessionStore& store, OwnerGuard screen,
                                     QString chatId, User user);
    static QCoro::Task<void> removeUser(ChatsProviders& chats, SessionStore& store,
                                        OwnerGuard screen, QString chatId, QString userId);
};

}  // namespace veltro
