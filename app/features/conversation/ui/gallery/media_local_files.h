#pragma once

#include "core/async/async_value.h"
#include "features/chats/data/local/media_local_paths.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>

#include <memory>
#include <optional>

namespace veltro {

class ChatsProviders;

// Where the files of one media item lie on this machine, for a QML view (`MediaLocalFiles`): set
// `attachmentId` and `clientMsgId`, read `localPath` and `thumbPath` ("" when there is none).
// Until the store has answered nothing counts as found; views of the same item share one
// look-up of the engine's chat providers.
class MediaLocalFiles : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString attachmentId READ attachmentId WRITE setAttachmentId NOTIFY keyChanged)
    Q_PROPERTY(QString clientMsgId READ clientMsgId WRITE setClientMsgId NOTIFY keyChanged)
    Q_PROPERTY(bool answered READ answered NOTIFY changed)
    Q_PROPERTY(QString localPath READ localPath NOTIFY changed)
    Q_PROPERTY(QString thumbPath READ thumbPath NOTIFY changed)
public:
    // QML finds the providers of its engine; a test passes them.
    explicit MediaLocalFiles(ChatsProviders* chats = nullptr, QObject* parent = nullptr);
    explicit MediaLocalFiles(QObject* parent) : MediaLocalFiles(nullptr, parent) {}

    QString attachmentId() const { return m_attachmentId; }
    void setAttachmentId(const QString& id);
    QString clientMsgId() const { return m_clientMsgId; }
    void setClientMsgId(const QString& id);
    bool answered() const;
    QString localPath() const;
    QString thumbPath() const;

    void classBegin() override {}
    void componentComplete() override;

signals:
    void keyChanged();
    void changed();

private:
    void lookUp();
    const MediaLocalPaths* paths() const;

    QPointer<ChatsProviders> m_chats;
    QString m_attachmentId;
    QString m_clientMsgId;
    bool m_complete = false;
    std::shared_ptr<AsyncValue<std::optional<MediaLocalPaths>>> m_value;
    QMetaObject::Connection m_valueChanged;
};

}  // namespace veltro
