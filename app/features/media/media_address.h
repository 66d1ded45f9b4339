#pragma once

#include "features/media/media_providers.h"

#include <QtQml/qqmlregistration.h>
#include <QMetaObject>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QUrl>

#include <memory>

namespace veltro {

// The signed download addresses of one attachment for a QML view (`MediaAddress`): set
// `attachmentId`, read `url` and `thumbUrl` once they have arrived. Every view of the same id
// shares one value of the engine's media providers, so the server is asked once.
class MediaAddress : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(
        QString attachmentId READ attachmentId WRITE setAttachmentId NOTIFY attachmentIdChanged)
    Q_PROPERTY(QUrl url READ url NOTIFY changed)
    Q_PROPERTY(QUrl thumbUrl READ thumbUrl NOTIFY changed)
    // The thumbnail when there is one, else the full address.
    Q_PROPERTY(QUrl pictureUrl READ pictureUrl NOTIFY changed)
    // The picture, already round, from the engine's `RoundPictureProvider`.
    Q_PROPERTY(QUrl roundPictureUrl READ roundPictureUrl NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
public:
    explicit MediaAddress(QObject* parent = nullptr);

    QString attachmentId() const { return m_attachmentId; }
    void setAttachmentId(const QString& attachmentId);
    QUrl url() const;
    QUrl thumbUrl() const;
    QUrl pictureUrl() const;
    QUrl roundPictureUrl() const;
    bool loading() const;
    bool failed() const;

    // Asks the server again (a picture that failed to load).
    Q_INVOKABLE void retry();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void attachmentIdChanged();
    void changed();

private:
    void resolve();

    QString m_attachmentId;
    bool m_complete = false;
    QPointer<MediaProviders> m_providers;
    std::shared_ptr<MediaProviders::UrlsValue> m_value;
    QMetaObject::Connection m_valueChanged;
    QMetaObject::Connection m_reset;
};

}  // namespace veltro
