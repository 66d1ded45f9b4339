/*
 * Presents a group's members and runs renaming, adding, removing and leaving as actions of
 * ChatInfoState. Renaming, adding and removing share one pattern: a public method checks its input
 * and copies it into a closure, then a static coroutine sends the request and, after success,
 * applies the same change locally through storeChange(). The server goes first, so a refused
 * request throws and leaves the stored chat untouched. Leaving sends a removal of the user's own
 * id and makes no local write here; it goes to the chat list instead.
 */
#include "features/people/ui/group/group_info_state.h"

#include "features/chats/data/chats_api.h"
#include "features/chats/format/chat_format.h"
#include "features/chats/providers/chats_providers.h"

namespace veltro {

GroupInfoState::GroupInfoState(ScreenServices* services, ChatsProviders* chats, QObject* parent)
    : ChatInfoState(services, chats, parent) {
    // Done here and not in the base constructor, where pageLocation() would still be pure virtual.
    attachOnce();
}

QString GroupInfoState::pageLocation() const {
    return QStringLiteral("/groups/") + chatId();
}

bool GroupInfoState::isAdmin() const {
    const Chat* chat = shownChat();
    return chat && chat->isAdmin(currentUserId());
}

QString GroupInfoState::memberCountText() const {
    const Chat* chat = shownChat();
    if (!chat) return {};
    // The forms suit counts such as 1, 2 and 5; the number is the length of the stored member
    // list.
    return plural(chat->members.size(), QStringLiteral("участник"), QStringLiteral("участника"),
                  QStringLiteral("участников"));
}

QVariantList GroupInfoState::members() const {
    QVariantList rows;
    const Chat* chat = shownChat();
    if (!chat) return rows;
    const QString me = currentUserId();
    const bool admin = chat->isAdmin(me);
    for (const User& member : chat->members) {
        QVariantMap row = memberEntry(member, *chat);
        // Administrators are never removed from here, nor is the user himself (he leaves).
        row.insert(QStringLiteral("removable"),
                   admin && member.id != me && !chat->isAdmin(member.id));
        rows.append(row);
    }
    return rows;
}

// Keeps the order of the chat's member list and is empty while no chat is shown.
QStringList GroupInfoState::memberIds() const {
    QStringList ids;
    if (const Chat* chat = shownChat()) {
        for (const User& member : chat->members) ids.append(member.id);
    }
    return ids;
}

void GroupInfoState::rename(const QString& text) {
    const Chat* chat = shownChat();
    const QString title = text.trimmed();
    // The trimmed text is compared, so " Team " for a group called "Team" sends nothing, and
    // neither does a title of spaces.
    if (!chat || title.isEmpty() || title == chat->title) return;
    runAction(
        {.work = [id = chatId(), title](
                     ChatsProviders& chats, SessionStore& store,
                     OwnerGuard screen) { return renameGroup(chats, store, screen, id, title); },
         .failureText = QStringLiteral("Не удалось переименовать")});
}

QCoro::Task<void> GroupInfoState::renameGroup(ChatsProviders& chats, SessionStore& store,
                                              OwnerGuard screen, QString chatId, QString title) {
    QPointer<ChatsProviders> providers = &chats;
    QCoro::Task<void> request = chats.chatsApi().renameGroup(chatId, title);
    co_await std::move(request);
    // The wait may have outlasted the screen or the session. The server has the new title by then,
    // but the local write is skipped and `chats` must not be used, as it may refer to a destroyed
    // object.
    if (screen.gone() || !providers) co_return;
    QCoro::Task<void> stored = storeChange(*providers, store, chatId, [title](const Chat&) {
        return std::optional<Chat::Changes>(Chat::Changes{.title = title});
    });
    co_await std::move(stored);
}

void GroupInfoState::addMember(const QVariant& user) {
    // QML can pass any value here, and value<User>() would turn an unsuitable one into a default
    // User with no error. The exact type is therefore required before the request.
    if (!shownChat() || user.metaType() != QMetaType::fromType<User>()) return;
    runAction({.work = [id = chatId(), picked = user.value<User>()](
                           ChatsProviders& chats, SessionStore& store,
                           OwnerGuard screen) { return addUser(chats, store, screen, id, picked); },
               .failureText = QStringLiteral("Не удалось добавить участника")});
}

QCoro::Task<void> GroupInfoState::addUser(ChatsProviders& chats, SessionStore& store,
                                          OwnerGuard screen, QString chatId, User user) {
    QPointer<ChatsProviders> providers = &chats;
    QCoro::Task<void> request = chats.chatsApi().addMember(chatId, user.id);
    co_await std::move(request);
    if (screen.gone() || !providers) co_return;
    // The change is computed from the chat handed to the callback, not from the one on screen when
    // the action began, so members stored during the request are kept.
    QCoro::Task<void> stored = storeChange(*providers, store, chatId, [user](const Chat& chat) {
        // The synchronisation may have stored the new member already.
        for (const User& member : chat.members) {
            // An empty result means no change. Without this test the same person would appear
            // twice in the list.
            if (member.id == user.id) return std::optional<Chat::Changes>();
        }
        QList<User> members = chat.members;
        members.append(user);
        return std::optional<Chat::Changes>(Chat::Changes{.members = members});
    });
    co_await std::move(stored);
}

void GroupInfoState::removeMember(const QString& userId) {
    // A user id that is not in the group is not filtered out here; the request goes out and its
    // outcome decides.
    if (!shownChat() || userId.isEmpty()) return;
    runAction(
        {.work = [id = chatId(), userId](
                     ChatsProviders& chats, SessionStore& store,
                     OwnerGuard screen) { return removeUser(chats, store, screen, id, userId); },
         .failureText = QStringLiteral("Не удалось удалить участника")});
}

QCoro::Task<void> GroupInfoState::removeUser(ChatsProviders& chats, SessionStore& store,
                                             OwnerGuard screen, QString chatId, QString userId) {
    QPointer<ChatsProviders> providers = &chats;
    QCoro::Task<void> request = chats.chatsApi().removeMember(chatId, userId);
    co_await std::move(request);
    if (screen.gone() || !providers) co_return;
    QCoro::Task<void> stored = storeChange(*providers, store, chatId, [userId](const Chat& chat) {
        QList<User> members = chat.members;
        // Removes every entry with this id and does nothing if the member has already gone from
        // the stored list, so the change can follow one that arrived by another way.
        members.removeIf([&userId](const User& member) { return member.id == userId; });
        QMap<QString, QString> roles = chat.roles;
        // The role goes together with the member; otherwise the stored chat would keep a role for
        // somebody who is no longer in it.
        roles.remove(userId);
        return std::optional<Chat::Changes>(Chat::Changes{.members = members, .roles = roles});
    });
    co_await std::move(stored);
}

void GroupInfoState::leave() {
    const QString me = currentUserId();
    // Without a signed-in user there is no id to remove, so the call does nothing.
    if (!shownChat() || me.isEmpty()) return;
    runAction(
        {.work = [id = chatId(), me](ChatsProviders& chats, SessionStore&,
                                     OwnerGuard) { return chats.chatsApi().removeMember(id, me); },
         .failureText = QStringLiteral("Не удалось выйти"),
         .succeeded = [this] { goToChatList(); },
         .leavesChat = true});
}

}  // namespace veltro
