/*
 * Shows the contact list shared through ContactsProviders and runs the two actions on it. attach
 * finds the shared holder and follow binds to its current list; a removal drops that list, and the
 * resulting reset signal brings follow back to fetch a new one. Opening a dialog goes through the
 * base class's submission, while removal runs detached.
 */
#include "features/contacts/ui/contacts_screen_state.h"

#include "core/async/owner_guard.h"
#include "core/async/start_detached.h"
#include "core/ui/screen_services.h"
#include "features/chats/providers/chats_providers.h"
#include "features/chats/ui/shell/chat_opening.h"
#include "features/chats/ui/shell/server_chat_opening.h"
#include "features/contacts/data/contacts_api.h"
#include "features/contacts/providers/contacts_providers.h"

#include <QVariantMap>

namespace veltro {

ContactsScreenState::ContactsScreenState(ScreenServices* services, ChatsProviders* chats,
                                         QObject* parent)
    : ChatsStateBase(services, chats, parent) {
    attachOnce();
}

// Needs chat providers to be present, as they are dereferenced here.
void ContactsScreenState::attach() {
    m_contacts = &ContactsProviders::of(*chats());
    connect(m_contacts, &ContactsProviders::contactsListReset, this, &ContactsScreenState::follow);
    follow();
}

void ContactsScreenState::follow() {
    // The old list is shared and may outlive this screen's interest in it, so its signals are cut
    // before the pointer is replaced.
    if (m_list) m_list->disconnect(this);
    m_list = m_contacts ? m_contacts->contactsList() : nullptr;
    if (m_list)
        connect(m_list.get(), &AsyncState::changed, this, &ContactsScreenState::contactsChanged);
    emit contactsChanged();
}

QString ContactsScreenState::status() const {
    // Having no list yet reads as loading, so the screen does not show an empty list before
    // attaching.
    if (!m_list || m_list->isLoading()) return QStringLiteral("loading");
    return m_list->hasError() ? QStringLiteral("error") : QStringLiteral("ready");
}

QVariantList ContactsScreenState::contacts() const {
    QVariantList out;
    if (!m_list || !m_list->hasValue()) return out;
    for (const User& user : *m_list->value()) {
        // A user with an empty name and the username "anna" gets the title "anna".
        out.append(QVariantMap{
            {QStringLiteral("id"), user.id},
            {QStringLiteral("username"), user.username},
            {QStringLiteral("title"), user.name.isEmpty() ? user.username : user.name}});
    }
    return out;
}

void ContactsScreenState::openDialog(const QString& userId) {
    startSubmission({.work = [this, userId] { return openDialogWork(userId); },
                     .finished =
                         [this](bool succeeded) {
                             if (!succeeded)
                                 showMessage(QStringLiteral("Не удалось открыть диалог"));
                         }});
}

// Failures are not caught here but pass to the submission, which reports them through its finished
// callback. The route may use this because openServerChat does not call it once the owner is gone.
QCoro::Task<void> ContactsScreenState::openDialogWork(QString userId) {
    ServerChatOpening opening{.fetch = dialogWith(userId),
                              .route = [this](const QString& chatId, const QString& title) {
                                  // The contact list stays below the conversation.
                                  if (services() && services()->router())
                                      pushChat(*services()->router(), chatId, title);
                              }};
    QCoro::Task<std::optional<Chat>> opened = openServerChat(this, chats(), std::move(opening));
    co_await std::move(opened);
}

void ContactsScreenState::remove(const QString& userId) {
    if (!m_contacts) return;
    startDetached(removeWork(userId));
}

QCoro::Task<void> ContactsScreenState::removeWork(QString userId) {
    const OwnerGuard screen(this);
    // A local copy, because after the wait this screen may be destroyed and its members
    // unreadable; the guard is local for the same reason.
    QPointer<ContactsProviders> contacts = m_contacts;
    try {
        QCoro::Task<void> removal = contacts->api().remove(userId);
        co_await std::move(removal);
    } catch (const std::exception&) {
        // A failed removal leaves the kept list as it was, and the message is shown only while the
        // screen exists.
        if (!screen.gone()) showMessage(QStringLiteral("Не удалось удалить контакт"));
        co_return;
    }
    // The list is out of date whether or not the screen is still shown.
    if (contacts) contacts->invalidate();
}

}  // namespace veltro
