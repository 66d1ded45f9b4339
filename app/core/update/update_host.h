#pragma once

#include <QObject>
#include <QPointer>

class QQuickItem;

namespace veltro {

class PendingUpdate;
class TransientMessages;

namespace platform {
class UrlOpener;
}

// Opens the update prompt over `host` for each update that becomes pending: the pending value is
// taken back to none at once, and the prompt opens after the next drawn frame if the host is
// still on screen. A later check that finds an update thus shows the prompt again.
class UpdateHost : public QObject {
    Q_OBJECT
public:
    UpdateHost(PendingUpdate& pending, QQuickItem* host, platform::UrlOpener* opener,
               TransientMessages* messages, QObject* parent = nullptr);

private:
    void onPendingChanged();

    PendingUpdate& m_pending;
    QPointer<QQuickItem> m_host;
    platform::UrlOpener* m_opener;
    QPointer<TransientMessages> m_messages;
};

}  // namespace veltro
