#pragma once

#include "core/async/async_value.h"
#include "core/data/user.h"
#include "features/chats/ui/search/chats_state_base.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QPointer>
#include <QVariantList>

#include <memory>

namespace veltro {

class ContactsProviders;

// The contact list screen: the kept list of contacts, opening the dialog with one (one at a
// time, `busy`) and removing one once the screen has asked twice. Waiting work that finds the
// screen gone writes, opens and shows nothing.
class ContactsScreenState : public ChatsStateBase {
    Q_OBJECT
    QML_ELEMENT
    // "loading", "error" or "ready".
    Q_PROPERTY(QString status READ status NOTIFY contactsChanged)
    // One map per contact in the server's order: id, username, and title (the name, or the
    // username when the name is empty).
    Q_PROPERTY(QVariantList contacts READ contacts NOTIFY contactsChanged)
public:
    explicit ContactsScreenState(ScreenServices* services = nullptr,
                                 ChatsProviders* chats = nullptr, QObject* parent = nullptr);

    QString status() const;
    QVariantList contacts() const;

    // Opens the dialog with the contact over the contact list, which stays below it.
    Q_INVOKABLE void openDialog(const QString& userId);
    // Removes the contact on the server and loads the list again; no guard, as the screen asks
    // before each removal.
    Q_INVOKABLE void remove(const QString& userId);

signals:
    void contactsChanged();

protected:
    void attach() override;

private:
    void follow();
    QCoro::Task<void> openDialogWork(QString userId);
    QCoro::Task<void> removeWork(QString userId);

    QPointer<ContactsProviders> m_contacts;
    std::shared_ptr<AsyncValue<QList<User>>> m_list;
};

}  // namespace veltro
