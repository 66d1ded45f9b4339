/*
 * Keeps the rows of a message list in step with a window of stored messages. A change of chat,
 * limit or ceiling goes through openWindow() to followWindow(), which adopts the new window at
 * once or holds it in m_next until it has loaded. From then on the window's signals lead to
 * readWindow(), which drops blocked senders, and to rebuild(), which makes the items and applies
 * them as rows. Changes that only affect how items look skip the window and call rebuild()
 * directly. Paging reads a page from the store only to learn the next ceiling, then moves the
 * window there.
 */
#include "features/conversation/ui/messages/message_items_model.h"

#include "features/chats/providers/chats_providers.h"
#include "features/chats/providers/message_list_model.h"
#include "features/chats/providers/record_equality.h"

#include <QSet>

#include <algorithm>

namespace veltro {

namespace {

QVariant recordOrNull(const std::optional<Message>& message) {
    return message ? QVariant::fromValue(MessageRecord(*message)) : QVariant();
}

bool sameMessages(const QList<Message>& a, const QList<Message>& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!sameMessage(a.at(i), b.at(i))) return false;
    }
    return true;
}

// Once both are known to be present or absent alike, checking `a` alone is enough before both are
// dereferenced.
bool sameOptionalMessage(const std::optional<Message>& a, const std::optional<Message>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || sameMessage(*a, *b);
}

}  // namespace

// An object given its providers counts as complete at once, since nobody calls componentComplete()
// on one built outside QML. One built by QML starts incomplete and waits for that call.
MessageItemsModel::MessageItemsModel(ChatsProviders* providers, QObject* parent)
    : KeyedListModel(parent), m_providers(providers), m_complete(providers != nullptr) {}

MessageItemsModel::~MessageItemsModel() = default;

// The properties QML set before this point were only stored, unless a window source was given; the
// window is now opened with all of them together.
void MessageItemsModel::componentComplete() {
    if (!m_providers) m_providers = ChatsProviders::forObject(this);
    m_complete = true;
    openWindow();
}

QHash<int, QByteArray> MessageItemsModel::roleNames() const {
    return {
        {KeyRole, "key"},
        {SeqRole, "seq"},
        {RecordRole, "record"},
        {AlbumRole, "album"},
        {IsSystemRole, "isSystem"},
        {SystemTextRole, "systemText"},
        {DateHeaderRole, "dateHeader"},
        {UnreadDividerRole, "unreadDivider"},
        {IsMineRole, "isMine"},
        {IsReadRole, "isRead"},
        {ShowAvatarColumnRole, "showAvatarColumn"},
        {ShowAvatarRole, "showAvatar"},
        {IsLastInRunRole, "isLastInRun"},
        {SenderNameRole, "senderName"},
        {ReplyToRole, "replyTo"},
    };
}

QVariant MessageItemsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const MessageListItem& item = at(index.row());
    switch (role) {
        case KeyRole:
            return item.key;
        case SeqRole:
            return item.message.seq;
        case RecordRole:
            return QVariant::fromValue(MessageRecord(item.message));
        // The list is built anew on each read of the role.
        case AlbumRole: {
            QVariantList album;
            for (const Message& message : item.album) {
                album.append(QVariant::fromValue(MessageRecord(message)));
            }
            return album;
        }
        case IsSystemRole:
            return item.isSystem;
        case SystemTextRole:
            return item.systemText;
        case DateHeaderRole:
            return item.dateHeader ? QVariant(*item.dateHeader) : QVariant();
        case UnreadDividerRole:
            return item.unreadDivider;
        case IsMineRole:
            return item.isMine;
        case IsReadRole:
            return item.isRead;
        case ShowAvatarColumnRole:
            return item.showAvatarColumn;
        case ShowAvatarRole:
            return item.showAvatar;
        case IsLastInRunRole:
            return item.isLastInRun;
        case SenderNameRole:
            return item.senderName ? QVariant(*item.senderName) : QVariant();
        case ReplyToRole:
            return recordOrNull(item.replyTo);
        default:
            return {};
    }
}

// A field added to MessageListItem must be compared here too, or two items that differ only in it
// count as equal.
bool MessageItemsModel::same(const MessageListItem& a, const MessageListItem& b) const {
    // `order` only places the row; it is not shown.
    return a.key == b.key && a.dateHeader == b.dateHeader && a.unreadDivider == b.unreadDivider &&
           a.isSystem == b.isSystem && a.systemText == b.systemText && a.isMine == b.isMine &&
           a.isRead == b.isRead && a.showAvatarColumn == b.showAvatarColumn &&
           a.showAvatar == b.showAvatar && a.isLastInRun == b.isLastInRun &&
           a.senderName == b.senderName && sameMessage(a.message, b.message) &&
           sameMessages(a.album, b.album) && sameOptionalMessage(a.replyTo, b.replyTo);
}

void MessageItemsModel::setChatId(const QString& chatId) {
    if (chatId == m_chatId) return;
    m_chatId = chatId;
    emit chatIdChanged();
    openWindow();
}

void MessageItemsModel::setCurrentUserId(const QString& id) {
    if (id == m_inputs.currentUserId) return;
    m_inputs.currentUserId = id;
    emit inputsChanged();
    // The user id only affects how items are built, so the messages already read are used again.
    rebuild();
}

QVariant MessageItemsModel::chat() const {
    return m_inputs.chat ? QVariant::fromValue(ChatRecord(*m_inputs.chat)) : QVariant();
}

void MessageItemsModel::setChat(const QVariant& chat) {
    // Null, undefined or a value of another type all clear the chat.
    if (chat.canConvert<ChatRecord>() && !chat.isNull()) {
        setChatData(chat.value<ChatRecord>().chat());
    } else {
        setChatData(std::nullopt);
    }
}

void MessageItemsModel::setChatData(std::optional<Chat> chat) {
    const bool unchanged =
        chat.has_value() == m_inputs.chat.has_value() && (!chat || sameChat(*chat, *m_inputs.chat));
    if (unchanged) return;
    m_inputs.chat = std::move(chat);
    emit inputsChanged();
    rebuild();
}

void MessageItemsModel::setBlockedUserIds(const QStringList& ids) {
    if (ids == m_blocked) return;
    m_blocked = ids;
    emit inputsChanged();
    // The window has to be read again, not just rebuilt: m_messages has already lost the blocked
    // senders' messages, and unblocking someone must bring them back.
    readWindow();
}

void MessageItemsModel::setUnreadDividerSeq(qint64 seq) {
    if (seq == m_inputs.unreadDividerSeq) return;
    m_inputs.unreadDividerSeq = seq;
    emit inputsChanged();
    rebuild();
}

void MessageItemsModel::setWindowLimit(int limit) {
    setWindow(limit, m_ceiling);
}

void MessageItemsModel::setWindow(int limit, qint64 ceiling) {
    if (limit <= 0) return;
    const bool limitMoved = limit != m_limit;
    const bool ceilingMoved = ceiling != m_ceiling;
    if (!limitMoved && !ceilingMoved) return;
    // Both values are stored before either signal goes out, so a handler sees the new pair and not
    // half of it.
    m_limit = limit;
    m_ceiling = std::max<qint64>(ceiling, 0);
    if (limitMoved) emit windowLimitChanged();
    if (ceilingMoved) emit ceilingChanged();
    openWindow();
}

void MessageItemsModel::pageOlder(int count) {
    m_noOlderStored = false;
    if (!m_window || m_window->count() == 0) return;
    // Starts from the window's own oldest row, not from m_messages, whose oldest may be newer when
    // blocked senders were left out.
    readPage(m_window->items().first().seq, count, true);
}

void MessageItemsModel::pageNewer(int count) {
    if (m_ceiling > 0) readPage(m_ceiling, count, false);
}

void MessageItemsModel::readPage(qint64 fromSeq, int count, bool older) {
    // One read at a time: while a page or another window is still on its way, further requests are
    // dropped, not queued.
    if (!m_window || growing() || count <= 0) return;
    // Set first: a store that answers at once answers inside the call.
    m_readingPage = true;
    // When the window refuses the read, no answer will clear the flag, and growing() would block
    // all later paging.
    if (!m_window->readPage(fromSeq, count, older)) m_readingPage = false;
}

void MessageItemsModel::onPageRead(const QList<Message>& page, int asked, bool older) {
    // adopt() clears the flag, so a page that arrives without a pending request is ignored.
    if (!m_readingPage) return;
    m_readingPage = false;
    if (older) {
        const QList<Message>& rows = m_window->items();
        // No row changes here, but windowFull() now turns false; the signal lets listeners look at
        // it again.
        if (page.isEmpty()) {
            m_noOlderStored = true;
            emit windowDelivered();
            return;
        }
        // As many rows leave at the newest end as the page brings at the oldest.
        for (qsizetype i = rows.size() - 1 - page.size(); i >= 0; --i) {
            if (rows.at(i).seq > 0) {
                setWindow(m_limit, rows.at(i).seq);
                return;
            }
        }
        return;
    }
    // A short page reaches the newest end: from there the window follows new messages.
    setWindow(m_limit, page.size() < asked ? 0 : page.last().seq);
}

void MessageItemsModel::reload() {
    if (m_providers && !m_chatId.isEmpty()) {
        m_providers->refreshChatMessages(m_chatId);
    } else if (m_window) {
        m_window->refresh();
    }
}

void MessageItemsModel::setWindowSource(WindowSource source) {
    m_source = std::move(source);
    openWindow();
}

void MessageItemsModel::openWindow() {
    if (m_chatId.isEmpty()) return;
    // A source goes before the providers and does not wait for componentComplete().
    if (m_source) {
        followWindow(m_source(m_chatId, m_limit, m_ceiling));
        return;
    }
    if (!m_complete || !m_providers) return;
    followWindow(m_providers->chatMessages(m_chatId, m_limit, m_ceiling));
}

void MessageItemsModel::followWindow(std::shared_ptr<MessageListModel> window) {
    if (!window || window == m_window) return;
    // The first window is adopted even while it loads, as there are no rows to keep on screen yet.
    if (m_window && window->loading()) {
        // Keep showing the current window until the new one has read its messages.
        m_next = std::move(window);
        // The lambda holds a plain pointer, so the connection does not keep the window alive. It
        // is compared with m_next before it is used: a later call may have put another window
        // there, and only a match proves this one still exists.
        connect(m_next.get(), &MessageListModel::statusChanged, this, [this, next = m_next.get()] {
            if (m_next.get() == next && !next->loading()) adopt(std::move(m_next));
        });
        return;
    }
    adopt(std::move(window));
}

void MessageItemsModel::adopt(std::shared_ptr<MessageListModel> window) {
    // A window ready at once overtakes one still loading, which is dropped so that it cannot
    // replace the newer choice later.
    if (m_next && m_next != window) m_next.reset();
    if (m_window) disconnect(m_window.get(), nullptr, this, nullptr);
    // The new window may still carry the connection made while it was m_next; removing it leaves
    // just the ones made below.
    if (window) disconnect(window.get(), nullptr, this, nullptr);
    m_window = std::move(window);
    m_readingPage = false;  // a read of the window left behind answers nothing
    m_noOlderStored = false;
    connect(m_window.get(), &MessageListModel::messagesApplied, this,
            &MessageItemsModel::readWindow);
    connect(m_window.get(), &MessageListModel::pageRead, this, &MessageItemsModel::onPageRead);
    connect(m_window.get(), &MessageListModel::statusChanged, this, &MessageItemsModel::readWindow);
    // A window that has already loaded may send no further signal, so it is read right away. One
    // still loading only updates the status here.
    readWindow();
}

void MessageItemsModel::readWindow() {
    if (!m_window) return;
    const bool loading = m_window->loading();
    const QString error = m_window->error();
    if (loading != m_loading || error != m_error) {
        m_loading = loading;
        m_error = error;
        emit statusChanged();
    }
    // The rows stay as they are while the window loads, and windowDelivered is not sent.
    if (loading) return;
    const QList<Message> window = m_window->items();
    // Counted before blocked senders are taken out, because windowFull() compares it with the
    // limit the store was asked for.
    m_windowSize = int(window.size());
    QList<Message> shown;
    shown.reserve(window.size());
    const QSet<QString> blocked(m_blocked.begin(), m_blocked.end());
    for (const Message& message : window) {
        if (!blocked.contains(message.senderId)) shown.append(message);
    }
    m_messages = std::move(shown);
    rebuild();
    // Sent after the rebuild, so listeners already find the new rows.
    emit windowDelivered();
}

void MessageItemsModel::rebuild() {
    const QList<MessageListItem> items = buildMessageListItems(m_messages, m_inputs);
    m_itemOfSeq.clear();
    m_itemOfSeq.reserve(m_messages.size());
    for (int i = 0; i < items.size(); ++i) {
        // Every message of an album points to the same item, so a jump to any of its photos finds
        // the album's row.
        for (const Message& message : items.at(i).messages()) m_itemOfSeq.insert(message.seq, i);
    }
    // Rows run newest first.
    apply(QList<MessageListItem>(items.crbegin(), items.crend()));
    emit messagesChanged();
}

bool MessageItemsModel::windowFull() const {
    // The limit is the shown window's own: m_limit may already belong to a larger one still
    // loading. With a limit of 100 and 40 messages from blocked senders, 100 were read and the
    // window is full although 60 are shown.
    return m_window && m_windowSize >= m_window->limit() && !m_noOlderStored;
}

int MessageItemsModel::rowOfSeq(qint64 seq) const {
    const auto it = m_itemOfSeq.constFind(seq);
    // The map counts from the oldest item and rows from the newest: of 5 items, index 4 is row 0
    // and index 0 is row 4.
    return it == m_itemOfSeq.constEnd() ? -1 : count() - 1 - *it;
}

QVariant MessageItemsModel::findBySeq(qint64 seq) const {
    // Searches only the shown messages, so one from a blocked sender gives null even though the
    // window holds it.
    for (const Message& message : m_messages) {
        if (message.seq == seq) return QVariant::fromValue(MessageRecord(message));
    }
    return {};
}

}  // namespace veltro
