#pragma once

#include <QtQml/qqmlregistration.h>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>

#include <memory>

namespace veltro {

class ChatsProviders;
class UploadProgress;

// The upload progress of one pending message's file for a ring (`UploadProgressWatch`):
// `determinate` with its `fraction` while the upload reports a value strictly between 0 and 1,
// a spinning ring otherwise (no client message id, no report yet, 0, 1 or more).
class UploadProgressWatch : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString clientMsgId READ clientMsgId WRITE setClientMsgId NOTIFY clientMsgIdChanged)
    Q_PROPERTY(bool determinate READ determinate NOTIFY changed)
    Q_PROPERTY(double fraction READ fraction NOTIFY changed)
public:
    explicit UploadProgressWatch(ChatsProviders* chats = nullptr, QObject* parent = nullptr);
    ~UploadProgressWatch() override;

    void classBegin() override;
    void componentComplete() override;

    QString clientMsgId() const { return m_clientMsgId; }
    void setClientMsgId(const QString& clientMsgId);
    bool determinate() const;
    double fraction() const;

signals:
    void clientMsgIdChanged();
    void changed();

private:
    void watch();

    QPointer<ChatsProviders> m_chats;
    bool m_complete = true;
    QString m_clientMsgId;
    std::shared_ptr<UploadProgress> m_progress;
    QMetaObject::Connection m_progressChanged;
};

}  // namespace veltro
