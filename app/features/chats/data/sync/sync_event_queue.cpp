#include "features/chats/data/sync/sync_event_queue.h"

#include "features/chats/data/sync/sync_context.h"
#include "features/chats/data/sync/sync_events.h"
#include "features/chats/data/sync/sync_incoming.h"

#include <algorithm>

namespace veltro {

namespace {

// The chat an event frame is about; empty for frames about no one chat (polls, presence,
// folders), which share one queue.
QString eventChat(const QJsonObject& payload) {
    const QJsonValue chatId = payload.value(QLatin1String("chatId"));
    if (chatId.isString()) return chatId.toString();
    const QJsonValue message = payload.value(QLatin1String("message"));
    return message.toObject().value(QLatin1String("chatId")).toString();
}

}  // namespace

SyncEventQueue::SyncEventQueue(SyncContext& context, SyncEvents& events, SyncIncoming& incoming)
    : m_ctx(context),
      m_events(events),
      m_incoming(incoming),
      m_queue(context.settings.eventsInFlight) {}

void SyncEventQueue::clear() {
    m_queue.clear();
    m_openBatches.clear();
}

void SyncEventQueue::queueEvent(const QJsonObject& frame) {
    if (m_ctx.disposed()) return;
    // Handlers of one chat never interleave, so a burst is applied in order; and only a few run
    // at once, so a burst waits as frames instead of as thousands of running handlers. Each
    // run keeps the service alive until it ends.
    const QJsonObject payload = frame.value(QLatin1String("payload")).toObject();
    const QString chat = eventChat(payload);
    const QJsonValue message = payload.value(QLatin1String("message"));
    const bool isMessage =
        frame.value(QLatin1String("type")).toString() == QLatin1String("message") &&
        message.isObject();
    if (!isMessage) {
        // Whatever comes next for the chat is applied after this frame, not with earlier ones.
        m_openBatches.remove(chat);
        m_queue.post(chat, [this, frame] {
            return m_ctx.keepAlive([this, frame] { return m_events.onEvent(frame); });
        });
        return;
    }
    const Batch open = m_openBatches.value(chat);
    if (open && open->size() < std::max(1, m_ctx.settings.messagesPerBatch)) {
        open->append(message.toObject());
        return;
    }
    auto batch = std::make_shared<QList<QJsonObject>>();
    batch->append(message.toObject());
    m_openBatches.insert(chat, batch);
    m_queue.post(chat, [this, chat, batch] {
        // From here on the batch is taken: later messages start the next one.
        const auto current = m_openBatches.constFind(chat);
        if (current != m_openBatches.cend() && *current == batch) m_openBatches.erase(current);
        return m_ctx.keepAlive([this, batch] { return m_incoming.onIncomingMessages(batch); });
    });
}

}  // namespace veltro
