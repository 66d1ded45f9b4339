/*
 * Keeps a map from user id to presence and publishes the whole map on change. It is filled in bulk
 * by refreshPresence and one person at a time by applyPresence, both through setPresence. When the
 * connection drops, connectionLost turns everyone still online to offline. A disposed session
 * neither changes nor publishes the map.
 */
#include "features/chats/data/sync/sync_presence.h"

#include "core/logging/log_categories.h"
#include "core/ws/ws_client.h"
#include "features/chats/data/local/local_store.h"

#include <QSet>

#include <algorithm>

namespace veltro {

SyncPresence::SyncPresence(SyncContext& context) : m_ctx(context) {}

// Asks only about the other person in each dialog, in one request for all of them.
QCoro::Task<> SyncPresence::refreshPresence() {
    if (!m_ctx.connected() || m_ctx.disposed()) co_return;
    const QList<QList<User>> dialogs = co_await m_ctx.store.getDialogMembers();
    if (m_ctx.disposed()) co_return;
    QStringList ids;
    QSet<QString> seen;
    for (const QList<User>& members : dialogs) {
        // A temporary chat holding just the members, built so that peer() can pick out the other
        // one.
        Chat dialog;
        dialog.members = members;
        const std::optional<User> peer = dialog.peer(m_ctx.me);
        // Skips a dialog with oneself and repeated people: peers A, A and B give the request A, B.
        if (!peer || peer->id == m_ctx.me || seen.contains(peer->id)) continue;
        seen.insert(peer->id);
        ids.append(peer->id);
    }
    if (ids.isEmpty()) co_return;
    try {
        const QJsonObject answer = co_await m_ctx.ws.getPresence(ids);
        const Json reply = fromQJson(answer);
        const Json* list = json_read::find(reply, "presences");
        if (!list || !list->is_array()) co_return;
        for (const Json& entry : *list) {
            if (!entry.is_object()) continue;
            if (const auto userId = json_read::optionalText(entry, "userId")) {
                setPresence(*userId, Presence::fromJson(entry));
            }
        }
    } catch (...) {
        // Presence comes again with the next connection and with every presence event.
    }
}

QCoro::Task<> SyncPresence::applyPresence(Json payload) {
    const auto userId = json_read::optionalText(payload, "userId");
    if (!userId) co_return;
    const Presence presence = Presence::fromJson(payload);
    // Someone already in the map needs no lookup, so the chats are read from the store only for a
    // first event.
    if (!m_presence.contains(*userId)) {
        // The map keeps only people the user shares a chat with; anyone else's presence would
        // grow it without bound.
        const QList<Chat> chats = co_await m_ctx.store.getChats();
        const bool known = std::any_of(chats.begin(), chats.end(), [&](const Chat& chat) {
            return std::any_of(chat.members.begin(), chat.members.end(),
                               [&](const User& member) { return member.id == *userId; });
        });
        if (!known) {
            qCDebug(lcSync).noquote()
                << QStringLiteral("presence of a user in no chat dropped: ") + *userId;
            co_return;
        }
    }
    setPresence(*userId, presence);
}

void SyncPresence::connectionLost() {
    if (m_ctx.disposed()) return;
    bool changed = false;
    const DateTime now = DateTime::now();
    for (Presence& presence : m_presence) {
        // People already offline keep their earlier last-seen time; only those online get the
        // moment of the loss.
        if (!presence.online) continue;
        presence = Presence{.online = false, .lastSeenAt = now};
        changed = true;
    }
    // Published once after the loop, and not at all when nobody was online.
    if (changed) m_ctx.publishPresence(m_presence);
}

void SyncPresence::setPresence(const QString& userId, const Presence& presence) {
    // Tested here because callers can arrive after a wait during which the session ended.
    if (m_ctx.disposed()) return;
    m_presence.insert(userId, presence);
    m_ctx.publishPresence(m_presence);
}

}  // namespace veltro
