#pragma once

#include "core/async/async_value.h"
#include "core/data/user.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

namespace veltro {

class ChatsProviders;
class ContactsApi;

// The contact list of the signed-in user, over the shared REST client. The list is asked of the
// server when first wanted and then kept while the same user stays signed in: only `invalidate`
// (after a removal) or a change of user loads it again, so reopening the screen shows it at once.
// A failed load is kept only for those who hold it: the next one to ask loads the list again.
//
// One holder per set of chat providers, made on first use and living as long as they do, so the
// screens of one engine share it.
class ContactsProviders : public QObject {
    Q_OBJECT
public:
    explicit ContactsProviders(ChatsProviders& chats);
    ~ContactsProviders() override;

    // The holder of these chat providers, made on first call.
    static ContactsProviders& of(ChatsProviders& chats);
    // The holder of the chat providers of the engine that created `object`; null when none.
    static ContactsProviders* forObject(const QObject* object);

    ContactsApi& api();
    // The current list: loading, the contacts, or the failure; a new value after every reload.
    std::shared_ptr<AsyncValue<QList<User>>> contactsList();
    // Drops the kept list; the next `contactsList` asks the server again.
    void invalidate();

signals:
    // The kept list was dropped: holders ask `contactsList` again.
    void contactsListReset();

private:
    ChatsProviders& m_chats;
    std::unique_ptr<ContactsApi> m_api;
    std::shared_ptr<AsyncValue<QList<User>>> m_list;
};

}  // namespace veltro
