#pragma once

#include "features/conversation/ui/messages/message_list_ports.h"

#include <QPointer>

class QObject;

namespace veltro {

// The list's synchronisation calls through the providers of the engine that made `context`.
class ProvidersListSync : public MessageListSync {
public:
    explicit ProvidersListSync(QObject* context) : m_context(context) {}

    void markRead(const QString& chatId, qint64 seq) override;
    QCoro::Task<bool> loadOlderMessages(const QString& chatId) override;

private:
    QPointer<QObject> m_context;
};

}  // namespace veltro
