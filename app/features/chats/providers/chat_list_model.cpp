/*
 * Serves chats to views through roles and tells them about changes of rows, count and status. The
 * four methods that bring rows note the count, change the rows through the base class and end in
 * finishApplying(), which clears loading and error and emits the signals. setError() and
 * restartLoading() set the status themselves. Title and tile kind depend on m_me as well as on the
 * chat, and one comparison, inChatOrder(), defines the order both for before() and for sorting a
 * list beforehand.
 */
#include "features/chats/providers/chat_list_model.h"

#include "core/logging/log_categories.h"
#include "features/chats/providers/qml_records.h"
#include "features/chats/providers/record_equality.h"

namespace veltro {

ChatListModel::ChatListModel(QObject* parent) : KeyedListModel<Chat>(parent) {}

QVariant ChatListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Chat& chat = at(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case TitleRole:
            return chat.displayName(m_me);
        case ChatIdRole:
            return chat.id;
        case TypeRole:
            return chat.type;
        case UnreadCountRole:
            return chat.unreadCount;
        case PinnedRole:
            return chat.pinned;
        case MutedRole:
            return chat.muted;
        case ArchivedRole:
            return chat.archived;
        case AvatarKeyRole:
            // A missing key gives an invalid QVariant, which a view can tell apart from an empty
            // string; the last-message roles do the same for a chat without messages.
            return chat.avatarKey ? QVariant(*chat.avatarKey) : QVariant();
        case LastMessageTextRole:
            return chat.lastMessage ? QVariant(chat.lastMessage->text) : QVariant();
        case LastMessageSenderIdRole:
            return chat.lastMessage ? QVariant(chat.lastMessage->senderId) : QVariant();
        case LastMessageAtRole:
            // Converted to local time here because the formatting functions read the calendar
            // fields as they stand.
            return chat.lastMessage ? QVariant(chat.lastMessage->createdAt.toLocal()) : QVariant();
        case LastMessageSeqRole:
            return chat.lastMessage ? QVariant(chat.lastMessage->seq) : QVariant();
        case PeerLastReadSeqRole:
            return chat.peerLastReadSeq;
        case TileKindRole:
            return tileKindOf(chat, m_me);
        case RecordRole:
            return QVariant::fromValue(ChatRecord(chat));
        default:
            return {};
    }
}

QHash<int, QByteArray> ChatListModel::roleNames() const {
    return {
        {ChatIdRole, "chatId"},
        {TitleRole, "title"},
        {TypeRole, "type"},
        {UnreadCountRole, "unreadCount"},
        {PinnedRole, "pinned"},
        {MutedRole, "muted"},
        {ArchivedRole, "archived"},
        {AvatarKeyRole, "avatarKey"},
        {LastMessageTextRole, "lastMessageText"},
        {LastMessageSenderIdRole, "lastMessageSenderId"},
        {LastMessageAtRole, "lastMessageAt"},
        {LastMessageSeqRole, "lastMessageSeq"},
        {PeerLastReadSeqRole, "peerLastReadSeq"},
        {TileKindRole, "tileKind"},
        {RecordRole, "record"},
    };
}

void ChatListModel::setChats(const QList<Chat>& chats) {
    // Must be read before the rows change, since finishApplying() can only detect a new count by
    // comparing with it.
    const int countBefore = count();
    apply(chats);
    finishApplying(countBefore);
}

void ChatListModel::setRows(const QList<Row>& rows) {
    const int countBefore = count();
    applyRows(rows);
    finishApplying(countBefore);
}

void ChatListModel::replaceRows(const QList<Row>& rows) {
    const int countBefore = count();
    resetTo(rows);
    finishApplying(countBefore);
}

void ChatListModel::applyPatch(const ChatRowsPatch& patch) {
    const int countBefore = count();
    // Removals run before the upserts, so for an id in both lists the stored chat has the last
    // word.
    for (const QString& chatId : patch.removed) removeKey(chatId);
    for (const Chat& chat : patch.stored) upsertRow(chat);
    finishApplying(countBefore);
}

void ChatListModel::finishApplying(int countBefore) {
    // Taken before the two fields are reset; afterwards there would be nothing left to tell
    // whether the status changed.
    const bool statusMoved = m_loading || !m_error.isEmpty();
    m_loading = false;
    m_error.clear();
    if (statusMoved) {
        qCDebug(lcChatList).noquote() << QStringLiteral("chat list loaded: %1 chats").arg(count());
        emit statusChanged();
    }
    // Compares totals only: a patch that removes one chat and adds another emits no countChanged,
    // but chatsApplied still follows, as it does after every application.
    if (count() != countBefore) emit countChanged();
    emit chatsApplied();
}

// Leaves the rows in place, so chats already loaded stay in the model beside the error.
void ChatListModel::setError(const QString& error) {
    m_loading = false;
    m_error = error;
    emit statusChanged();
}

void ChatListModel::restartLoading() {
    const bool statusMoved = !m_loading || !m_error.isEmpty();
    m_loading = true;
    m_error.clear();
    // The rows go before anyone hears of the new status: none of them belongs to it.
    const int countBefore = count();
    // Calls apply() directly instead of setChats(), because finishApplying() would set m_loading
    // back to false.
    apply({});
    if (statusMoved) emit statusChanged();
    if (count() != countBefore) emit countChanged();
}

void ChatListModel::setCurrentUserId(const QString& userId) {
    if (userId == m_me) return;
    m_me = userId;
    // Every row is refreshed because titles and tile kinds are computed from m_me while the chats
    // themselves have not changed.
    refreshAllRows();
}

bool ChatListModel::same(const Chat& a, const Chat& b) const {
    return sameChat(a, b);
}

namespace {

// Chat order: by the time of the last message, newest first; chats without one last.
bool inChatOrder(const Chat& a, const Chat& b) {
    // Equal times put neither chat first, as a strict ordering for the sort requires. The pinned
    // flag plays no part.
    if (a.lastMessage && b.lastMessage) return a.lastMessage->createdAt > b.lastMessage->createdAt;
    return a.lastMessage.has_value() && !b.lastMessage.has_value();
}

}  // namespace

bool ChatListModel::before(const Chat& a, const Chat& b) const {
    return inChatOrder(a, b);
}

// The check costs one linear pass and spares a list already in order from being sorted. The sort
// is stable, so chats with equal times, and those without a last message, keep their given order
// among themselves.
void ChatListModel::sortInChatOrder(QList<Chat>& chats) {
    if (!std::is_sorted(chats.begin(), chats.end(), inChatOrder))
        std::stable_sort(chats.begin(), chats.end(), inChatOrder);
}

}  // namespace veltro
