#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace veltro {

class SyncService;

// The upload progress of one pending message's file, from the current synchronisation service.
class UploadProgress : public QObject {
    Q_OBJECT
public:
    explicit UploadProgress(QString clientMsgId, QObject* parent = nullptr);

    // Listens to `service` from now on (null: to nothing); the last fraction stays.
    void follow(const std::shared_ptr<SyncService>& service);

    QString clientMsgId() const { return m_clientMsgId; }
    // None before the first report of this message.
    std::optional<double> fraction() const { return m_fraction; }

signals:
    void changed();

private:
    QString m_clientMsgId;
    QMetaObject::Connection m_subscription;
    std::optional<double> m_fraction;
};

}  // namespace veltro
