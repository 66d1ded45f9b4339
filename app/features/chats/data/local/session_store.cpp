#include "features/chats/data/local/session_store.h"

namespace veltro {

namespace {
QCoro::Task<> dropped() {
    co_return;
}
template <typename T>
QCoro::Task<T> droppedWith(T answer) {
    co_return answer;
}
}  // namespace

SessionStore::SessionStore(LocalStore& shared, QObject* parent)
    : LocalStore(parent), m_shared(shared) {
    // Watches built on this view see the shared store's changes.
    connect(&shared, &LocalStore::chatsChanged, this, &LocalStore::chatsChanged);
    connect(&shared, &LocalStore::messagesChanged, this, &LocalStore::messagesChanged);
    connect(&shared, &LocalStore::allMessagesChanged, this, &LocalStore::allMessagesChanged);
    connect(&shared, &LocalStore::draftsChanged, this, &LocalStore::draftsChanged);
}

// Reads hand back the shared store's own operation.
QCoro::Task<QList<Chat>> SessionStore::getChats() {
    return m_shared.getChats();
}
QCoro::Task<std::optional<Chat>> SessionStore::getChat(QString chatId) {
    return m_shared.getChat(std::move(chatId));
}
QCoro::Task<QList<Message>> SessionStore::getMessages(QString chatId) {
    return m_shared.getMessages(std::move(chatId));
}
QCoro::Task<QList<Message>> SessionStore::getMessageWindow(QString chatId, int limit) {
    return m_shared.getMessageWindow(std::move(chatId), limit);
}
QCoro::Task<std::optional<Message>> SessionStore::findBySeq(QString chatId, qint64 seq) {
    return m_shared.findBySeq(std::move(chatId), seq);
}
QCoro::Task<std::optional<Message>> SessionStore::findByClientMsgId(QString clientMsgId) {
    return m_shared.findByClientMsgId(std::move(clientMsgId));
}
QCoro::Task<std::optional<Message>> SessionStore::findByPollId(QString pollId) {
    return m_shared.findByPollId(std::move(pollId));
}
QCoro::Task<qint64> SessionStore::localLastSeq(QString chatId) {
    return m_shared.localLastSeq(std::move(chatId));
}
QCoro::Task<qint64> SessionStore::localFirstSeq(QString chatId) {
    return m_shared.localFirstSeq(std::move(chatId));
}
QCoro::Task<qint64> SessionStore::getUpdateCursor(QString chatId) {
    return m_shared.getUpdateCursor(std::move(chatId));
}
QCoro::Task<QList<OutboxItem>> SessionStore::pendingOutbox() {
    return m_shared.pendingOutbox();
}
QCoro::Task<std::optional<QString>> SessionStore::getDraft(QString chatId) {
    return m_shared.getDraft(std::move(chatId));
}
QCoro::Task<DraftMap> SessionStore::getDrafts() {
    return m_shared.getDrafts();
}
QCoro::Task<std::optional<MediaLocalPaths>> SessionStore::getMediaLocal(QString key) {
    return m_shared.getMediaLocal(std::move(key));
}
QCoro::Task<qint64> SessionStore::countUnread(QString chatId, qint64 afterSeq, QString myUserId) {
    return m_shared.countUnread(std::move(chatId), afterSeq, std::move(myUserId));
}
QCoro::Task<qint64> SessionStore::newestVisibleSeq(QString chatId) {
    return m_shared.newestVisibleSeq(std::move(chatId));
}

// Writes pass only while the session is open.
QCoro::Task<std::optional<Chat>> SessionStore::updateChat(QString chatId, ChatChange change) {
    if (m_closed) return droppedWith(std::optional<Chat>());
    return m_shared.updateChat(std::move(chatId), std::move(change));
}
QCoro::Task<QList<Chat>> SessionStore::mergeChats(QList<Chat> chats, FetchedChatMerge merge) {
    if (m_closed) return droppedWith(QList<Chat>());
    return m_shared.mergeChats(std::move(chats), std::move(merge));
}
QCoro::Task<std::optional<Message>> SessionStore::updateMessage(QString chatId, qint64 seq,
                                                                MessageChange change) {
    if (m_closed) return droppedWith(std::optional<Message>());
    return m_shared.updateMessage(std::move(chatId), seq, std::move(change));
}
QCoro::Task<> SessionStore::applyReadPosition(QString chatId, qint64 seq, QString myUserId) {
    return m_closed ? dropped()
                    : m_shared.applyReadPosition(std::move(chatId), seq, std::move(myUserId));
}
QCoro::Task<QList<IncomingStored>> SessionStore::storeIncomingMessages(QList<Message> messages,
                                                                       IncomingChatChange change) {
    // A dropped message counts as already stored, so nothing is announced for it.
    if (m_closed) return droppedWith(QList<IncomingStored>(messages.size(), IncomingStored{true, {}}));
    return m_shared.storeIncomingMessages(std::move(messages), std::move(change));
}
QCoro::Task<> SessionStore::queueMessage(Message message, OutboxItem item) {
    return m_closed ? dropped() : m_shared.queueMessage(std::move(message), std::move(item));
}
QCoro::Task<int> SessionStore::failOrphanedPendingMessages(DateTime before) {
    if (m_closed) return droppedWith(0);
    return m_shared.failOrphanedPendingMessages(std::move(before));
}
QCoro::Task<> SessionStore::init() {
    return m_closed ? dropped() : m_shared.init();
}
QCoro::Task<> SessionStore::clearAll() {
    return m_closed ? dropped() : m_shared.clearAll();
}
QCoro::Task<> SessionStore::upsertChat(Chat chat) {
    return m_closed ? dropped() : m_shared.upsertChat(std::move(chat));
}
QCoro::Task<> SessionStore::upsertChats(QList<Chat> chats) {
    return m_closed ? dropped() : m_shared.upsertChats(std::move(chats));
}
QCoro::Task<> SessionStore::deleteChat(QString chatId) {
    return m_closed ? dropped() : m_shared.deleteChat(std::move(chatId));
}
QCoro::Task<> SessionStore::upsertMessage(Message message) {
    return m_closed ? dropped() : m_shared.upsertMessage(std::move(message));
}
QCoro::Task<> SessionStore::upsertMessages(QList<Message> messages) {
    return m_closed ? dropped() : m_shared.upsertMessages(std::move(messages));
}
QCoro::Task<> SessionStore::hideMessageLocally(QString chatId, qint64 seq) {
    return m_closed ? dropped() : m_shared.hideMessageLocally(std::move(chatId), seq);
}
QCoro::Task<> SessionStore::applyReadCounts(QString chatId, ReadCounts counts) {
    return m_closed ? dropped() : m_shared.applyReadCounts(std::move(chatId), std::move(counts));
}
QCoro::Task<> SessionStore::removePendingMessage(QString clientMsgId) {
    return m_closed ? dropped() : m_shared.removePendingMessage(std::move(clientMsgId));
}
QCoro::Task<> SessionStore::ackMessage(QString clientMsgId, qint64 seq, QString serverId,
                                       DateTime createdAt) {
    return m_closed ? dropped()
                    : m_shared.ackMessage(std::move(clientMsgId), seq, std::move(serverId),
                                          std::move(createdAt));
}
QCoro::Task<> SessionStore::clearConfirmedMessages(QString chatId) {
    return m_closed ? dropped() : m_shared.clearConfirmedMessages(std::move(chatId));
}
QCoro::Task<> SessionStore::setUpdateCursor(QString chatId, qint64 ms) {
    return m_closed ? dropped() : m_shared.setUpdateCursor(std::move(chatId), ms);
}
QCoro::Task<> SessionStore::enqueueOutbox(OutboxItem item) {
    return m_closed ? dropped() : m_shared.enqueueOutbox(std::move(item));
}
QCoro::Task<> SessionStore::setOutboxStatus(QString clientMsgId, QString status) {
    return m_closed ? dropped()
                    : m_shared.setOutboxStatus(std::move(clientMsgId), std::move(status));
}
QCoro::Task<> SessionStore::setOutboxAttachment(QString clientMsgId, QString attachmentId) {
    return m_closed ? dropped()
                    : m_shared.setOutboxAttachment(std::move(clientMsgId), std::move(attachmentId));
}
QCoro::Task<> SessionStore::removeOutbox(QString clientMsgId) {
    return m_closed ? dropped() : m_shared.removeOutbox(std::move(clientMsgId));
}
QCoro::Task<> SessionStore::setDraft(QString chatId, QString text) {
    return m_closed ? dropped() : m_shared.setDraft(std::move(chatId), std::move(text));
}
QCoro::Task<> SessionStore::putMediaLocal(QString key, MediaLocalPaths paths) {
    return m_closed ? dropped() : m_shared.putMediaLocal(std::move(key), std::move(paths));
}

}  // namespace veltro
