/*
 * Passes store calls on to whichever LocalStore target() names, and holds no rows of its own. A
 * read goes straight through. A write first asks acceptsWrites(); while that says no, the target
 * is not called and the caller gets a finished task with a neutral answer instead of an error.
 * Apart from the two small helpers these are plain functions, not coroutines, so both questions
 * are settled at the call: a task already handed out stays with the store it was started on, even
 * if target() names another before it ends.
 */
#include "features/chats/data/local/forwarding_local_store.h"

namespace veltro {

namespace {
// QCoro runs a task's body as soon as it is called, so this one is already finished when the
// caller gets it, and awaiting it does not wait.
QCoro::Task<> dropped() {
    co_return;
}
// T is deduced from the argument and must match the result of the calling method exactly, since
// the task is returned as it is.
template <typename T>
QCoro::Task<T> droppedWith(T answer) {
    co_return answer;
}
}  // namespace

// A virtual call made here would not reach the derived class, so target() must not be used during
// construction.
ForwardingLocalStore::ForwardingLocalStore(QObject* parent) : LocalStore(parent) {}

// Reads hand back the target's own operation.
QCoro::Task<QList<Chat>> ForwardingLocalStore::getChats() {
    // Reads do not ask acceptsWrites(): what the target holds stays readable while writes are
    // being dropped.
    return target().getChats();
}
QCoro::Task<QList<Chat>> ForwardingLocalStore::getChatsTop(int limit) {
    return target().getChatsTop(limit);
}
QCoro::Task<QList<Chat>> ForwardingLocalStore::getChatsBelow(Chat last) {
    // The target's task is returned and not awaited, so an exception it holds reaches the caller
    // unchanged. The parameter is this call's own copy and can be moved on.
    return target().getChatsBelow(std::move(last));
}
QCoro::Task<QList<QList<User>>> ForwardingLocalStore::getDialogMembers() {
    return target().getDialogMembers();
}
QCoro::Task<std::optional<Chat>> ForwardingLocalStore::getChat(QString chatId) {
    return target().getChat(std::move(chatId));
}
QCoro::Task<QList<Message>> ForwardingLocalStore::getMessages(QString chatId) {
    return target().getMessages(std::move(chatId));
}
QCoro::Task<QList<Message>> ForwardingLocalStore::getMessageWindow(QString chatId, int limit) {
    return target().getMessageWindow(std::move(chatId), limit);
}
QCoro::Task<std::optional<Message>> ForwardingLocalStore::findBySeq(QString chatId, qint64 seq) {
    return target().findBySeq(std::move(chatId), seq);
}
QCoro::Task<std::optional<Message>> ForwardingLocalStore::findByClientMsgId(QString clientMsgId) {
    return target().findByClientMsgId(std::move(clientMsgId));
}
QCoro::Task<std::optional<Message>> ForwardingLocalStore::findByPollId(QString pollId) {
    return target().findByPollId(std::move(pollId));
}
QCoro::Task<qint64> ForwardingLocalStore::localLastSeq(QString chatId) {
    return target().localLastSeq(std::move(chatId));
}
QCoro::Task<qint64> ForwardingLocalStore::localFirstSeq(QString chatId) {
    return target().localFirstSeq(std::move(chatId));
}
QCoro::Task<qint64> ForwardingLocalStore::getUpdateCursor(QString chatId) {
    return target().getUpdateCursor(std::move(chatId));
}
QCoro::Task<QHash<QString, SyncPosition>> ForwardingLocalStore::syncPositions(
    QList<QString> chatIds) {
    // The whole list goes to one store in one call, so the positions of two chats cannot come from
    // different stores.
    return target().syncPositions(std::move(chatIds));
}
QCoro::Task<QList<OutboxItem>> ForwardingLocalStore::pendingOutbox() {
    return target().pendingOutbox();
}
QCoro::Task<std::optional<QString>> ForwardingLocalStore::getDraft(QString chatId) {
    return target().getDraft(std::move(chatId));
}
QCoro::Task<DraftMap> ForwardingLocalStore::getDrafts() {
    return target().getDrafts();
}
QCoro::Task<std::optional<MediaLocalPaths>> ForwardingLocalStore::getMediaLocal(QString key) {
    return target().getMediaLocal(std::move(key));
}
QCoro::Task<qint64> ForwardingLocalStore::countUnread(QString chatId, qint64 afterSeq,
                                                      QString myUserId) {
    // Nothing is cached here: after a change of target the next count is the new store's.
    return target().countUnread(std::move(chatId), afterSeq, std::move(myUserId));
}
QCoro::Task<qint64> ForwardingLocalStore::newestVisibleSeq(QString chatId) {
    return target().newestVisibleSeq(std::move(chatId));
}
QCoro::Task<QList<Chat>> ForwardingLocalStore::getChatsById(QList<QString> ids) {
    return target().getChatsById(std::move(ids));
}
QCoro::Task<QList<Message>> ForwardingLocalStore::getMessagesBySeq(QString chatId,
                                                                   QList<qint64> seqs) {
    return target().getMessagesBySeq(std::move(chatId), std::move(seqs));
}
QCoro::Task<QList<Message>> ForwardingLocalStore::getMessagesBefore(QString chatId,
                                                                    qint64 beforeSeq, int limit) {
    return target().getMessagesBefore(std::move(chatId), beforeSeq, limit);
}

QCoro::Task<QList<Message>> ForwardingLocalStore::getMessagesAfter(QString chatId, qint64 afterSeq,
                                                                   int limit) {
    return target().getMessagesAfter(std::move(chatId), afterSeq, limit);
}

// Writes pass only while they are accepted.
QCoro::Task<std::optional<Chat>> ForwardingLocalStore::updateChat(QString chatId,
                                                                  ChatChange change) {
    // The empty optional is spelled out because std::nullopt would make T its own type, and the
    // task would no longer fit the return type.
    if (!acceptsWrites()) return droppedWith(std::optional<Chat>());
    return target().updateChat(std::move(chatId), std::move(change));
}
QCoro::Task<QList<Chat>> ForwardingLocalStore::mergeChats(QList<Chat> chats,
                                                          FetchedChatMerge merge) {
    // The merge function is not run for a dropped call, and the answer lists no chat as written,
    // however many were given.
    if (!acceptsWrites()) return droppedWith(QList<Chat>());
    return target().mergeChats(std::move(chats), std::move(merge));
}
QCoro::Task<std::optional<Message>> ForwardingLocalStore::updateMessage(QString chatId, qint64 seq,
                                                                        MessageChange change) {
    // InMemoryStore gives the same empty answer for a message it does not hold, so a caller cannot
    // tell a dropped change from a missing message.
    if (!acceptsWrites()) return droppedWith(std::optional<Message>());
    return target().updateMessage(std::move(chatId), seq, std::move(change));
}
QCoro::Task<> ForwardingLocalStore::applyReadPosition(QString chatId, qint64 seq,
                                                      QString myUserId) {
    // The arguments are moved in the branch that runs; a dropped call leaves them untouched and
    // they end with this function.
    return !acceptsWrites()
               ? dropped()
               : target().applyReadPosition(std::move(chatId), seq, std::move(myUserId));
}
// The answer has one entry per message even when dropped, so callers may match the two lists by
// position: three dropped messages give three entries without a chat.
QCoro::Task<QList<IncomingStored>> ForwardingLocalStore::storeIncomingMessages(
    QList<Message> messages, IncomingChatChange change) {
    // A dropped message counts as already stored, so nothing is announced for it.
    if (!acceptsWrites())
        return droppedWith(QList<IncomingStored>(messages.size(), IncomingStored{true, {}}));
    return target().storeIncomingMessages(std::move(messages), std::move(change));
}
QCoro::Task<> ForwardingLocalStore::queueMessages(QList<QueuedMessage> messages) {
    // Messages and their outbox items travel in one call, so a single test decides about both:
    // neither half can be dropped alone.
    return !acceptsWrites() ? dropped() : target().queueMessages(std::move(messages));
}
QCoro::Task<int> ForwardingLocalStore::failOrphanedPendingMessages(DateTime before) {
    // The literal must stay an int, as T is deduced from it. Zero says that no message was marked
    // as failed.
    if (!acceptsWrites()) return droppedWith(0);
    return target().failOrphanedPendingMessages(std::move(before));
}
QCoro::Task<> ForwardingLocalStore::init() {
    // Preparing the store counts as a write, so while writes are refused the target is not
    // initialised through here.
    return !acceptsWrites() ? dropped() : target().init();
}
QCoro::Task<> ForwardingLocalStore::clearAll() {
    // A dropped clear ends normally with the target's rows still in place. GuardedLocalStore
    // overrides this method and init(), so its calls do not come through here.
    return !acceptsWrites() ? dropped() : target().clearAll();
}
QCoro::Task<> ForwardingLocalStore::upsertChat(Chat chat) {
    return !acceptsWrites() ? dropped() : target().upsertChat(std::move(chat));
}
QCoro::Task<> ForwardingLocalStore::upsertChats(QList<Chat> chats) {
    return !acceptsWrites() ? dropped() : target().upsertChats(std::move(chats));
}
QCoro::Task<> ForwardingLocalStore::deleteChat(QString chatId) {
    return !acceptsWrites() ? dropped() : target().deleteChat(std::move(chatId));
}
QCoro::Task<> ForwardingLocalStore::upsertMessage(Message message) {
    return !acceptsWrites() ? dropped() : target().upsertMessage(std::move(message));
}
QCoro::Task<> ForwardingLocalStore::upsertMessages(QList<Message> messages) {
    return !acceptsWrites() ? dropped() : target().upsertMessages(std::move(messages));
}
QCoro::Task<> ForwardingLocalStore::hideMessageLocally(QString chatId, qint64 seq) {
    return !acceptsWrites() ? dropped() : target().hideMessageLocally(std::move(chatId), seq);
}
QCoro::Task<> ForwardingLocalStore::applyReadCounts(QString chatId, ReadCounts counts) {
    return !acceptsWrites() ? dropped()
                            : target().applyReadCounts(std::move(chatId), std::move(counts));
}
QCoro::Task<> ForwardingLocalStore::removePendingMessage(QString clientMsgId) {
    return !acceptsWrites() ? dropped() : target().removePendingMessage(std::move(clientMsgId));
}
QCoro::Task<> ForwardingLocalStore::ackMessage(QString clientMsgId, qint64 seq, QString serverId,
                                               DateTime createdAt) {
    // When dropped, the target keeps its pending copy of the message under the client id, with the
    // old seq and status.
    return !acceptsWrites() ? dropped()
                            : target().ackMessage(std::move(clientMsgId), seq, std::move(serverId),
                                                  std::move(createdAt));
}
QCoro::Task<> ForwardingLocalStore::clearConfirmedMessages(QString chatId) {
    return !acceptsWrites() ? dropped() : target().clearConfirmedMessages(std::move(chatId));
}
QCoro::Task<> ForwardingLocalStore::setUpdateCursor(QString chatId, qint64 ms) {
    // After a dropped call getUpdateCursor() goes on answering with the earlier value.
    return !acceptsWrites() ? dropped() : target().setUpdateCursor(std::move(chatId), ms);
}
QCoro::Task<> ForwardingLocalStore::enqueueOutbox(OutboxItem item) {
    return !acceptsWrites() ? dropped() : target().enqueueOutbox(std::move(item));
}
QCoro::Task<> ForwardingLocalStore::setOutboxStatus(QString clientMsgId, QString status) {
    // A dropped change leaves the item's earlier status in the target, so pendingOutbox() may list
    // the item again.
    return !acceptsWrites() ? dropped()
                            : target().setOutboxStatus(std::move(clientMsgId), std::move(status));
}
QCoro::Task<> ForwardingLocalStore::setOutboxAttachment(QString clientMsgId, QString attachmentId) {
    return !acceptsWrites()
               ? dropped()
               : target().setOutboxAttachment(std::move(clientMsgId), std::move(attachmentId));
}
QCoro::Task<> ForwardingLocalStore::removeOutbox(QString clientMsgId) {
    return !acceptsWrites() ? dropped() : target().removeOutbox(std::move(clientMsgId));
}
QCoro::Task<> ForwardingLocalStore::setDraft(QString chatId, QString text) {
    // Dropping is silent: the target is not called, so it has no draftsChanged to emit.
    return !acceptsWrites() ? dropped() : target().setDraft(std::move(chatId), std::move(text));
}
QCoro::Task<> ForwardingLocalStore::putMediaLocal(QString key, MediaLocalPaths paths) {
    // Until writes are accepted again, getMediaLocal() answers with what the target already had
    // under this key.
    return !acceptsWrites() ? dropped() : target().putMediaLocal(std::move(key), std::move(paths));
}

}  // namespace veltro
