#pragma once

#include "features/chats/data/local/outbox_item.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace veltro {

class OneShot;
class SyncContext;
class SyncSender;
class UploadService;

// Sends the outbox: one loop per chat sends its items in the order they were written, uploading
// a media item's file first, so the server receives a chat's messages in that order and no item
// is sent twice at the same time.
class OutboxSender {
public:
    OutboxSender(SyncContext& context, SyncSender& sender, UploadService* uploads);

    // Sends every queued item; returns when the items it found were attempted.
    QCoro::Task<> flushOutbox();
    // Starts the chat's loop, or has the running one read the queue once more.
    void kickSender(const QString& chatId);

private:
    enum class SendResult { done, failed, transient };
    struct ChatLoop {
        bool running = false;
        bool again = false;
        // Flushes waiting for this loop to end. A one-shot each: a signal emitted twice before
        // its queued slot runs would resume a waiter that is gone.
        QList<std::shared_ptr<OneShot>> idleWaiters;
    };

    QCoro::Task<> runChatSender(QString chatId);
    QCoro::Task<SendResult> sendOutboxItem(OutboxItem item);
    struct Uploaded {
        std::optional<QString> attachmentId;           // none when the item is not sent now
        SendResult otherwise = SendResult::transient;  // what became of it then
    };
    // Uploads the item's file, records the attachment id on the item and its local paths under
    // it, and attaches it to the pending message.
    QCoro::Task<Uploaded> upload(OutboxItem item);
    QCoro::Task<> attachToLocalMessage(QString clientMsgId, QString attachmentId);

    SyncContext& m_ctx;
    SyncSender& m_sender;
    UploadService* m_uploads;
    QHash<QString, ChatLoop> m_loops;  // chat id -> its one sending loop
};

}  // namespace veltro
