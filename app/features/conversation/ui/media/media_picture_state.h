#pragma once

#include "core/async/async_value.h"
#include "features/chats/data/local/media_local_paths.h"
#include "features/chats/providers/qml_records.h"

#include <QtQml/qqmlregistration.h>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>

#include <memory>
#include <optional>

namespace veltro {

class ChatsProviders;

// Where the picture of one photo or video message comes from (`MediaPictureState`), for a
// single bubble or an album tile: the stored thumbnail, a photo's stored file, the signed
// addresses, or a dark placeholder. It watches the store's lookup of the media's local files
// under (attachment id, client message id); a message that receives its attachment id is looked
// up again under its new key.
class MediaPictureState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // A MessageRecord, or null for none (a hidden view).
    Q_PROPERTY(QVariant message READ message WRITE setMessage NOTIFY messageChanged)
    // An album tile: a video without a stored thumbnail gets the black tile, never a poster.
    Q_PROPERTY(bool albumTile READ albumTile WRITE setAlbumTile NOTIFY changed)

    // "localThumb", "localMain", "remoteThumb", "remotePoster" or "placeholder"; "lookup" while
    // the store is still asked (nothing is fetched meanwhile); "none" without a message (a
    // hidden view, which keeps the item it showed for the next message).
    Q_PROPERTY(QString source READ source NOTIFY changed)
    Q_PROPERTY(QString localPath READ localPath NOTIFY changed)
    Q_PROPERTY(QString attachmentId READ attachmentId NOTIFY messageChanged)
    Q_PROPERTY(QString clientMsgId READ clientMsgId NOTIFY messageChanged)
    Q_PROPERTY(bool isVideo READ isVideo NOTIFY messageChanged)
    Q_PROPERTY(bool pending READ pending NOTIFY messageChanged)
    Q_PROPERTY(double aspect READ aspect NOTIFY messageChanged)
    Q_PROPERTY(QString heroTag READ heroTag NOTIFY messageChanged)
    // The gallery's one item for a single bubble.
    Q_PROPERTY(QVariantList galleryItems READ galleryItems NOTIFY messageChanged)
public:
    explicit MediaPictureState(ChatsProviders* chats = nullptr, QObject* parent = nullptr);
    ~MediaPictureState() override;

    void classBegin() override;
    void componentComplete() override;

    QVariant message() const { return QVariant::fromValue(m_message); }
    void setMessage(const QVariant& message);
    bool albumTile() const { return m_albumTile; }
    void setAlbumTile(bool albumTile);

    QString source() const;
    QString localPath() const;
    QString attachmentId() const;
    QString clientMsgId() const;
    bool isVideo() const;
    bool pending() const;
    double aspect() const;
    QString heroTag() const;
    QVariantList galleryItems() const;

signals:
    void messageChanged();
    void changed();

private:
    using PathsValue = AsyncValue<std::optional<MediaLocalPaths>>;
    void lookUp();

    QPointer<ChatsProviders> m_chats;
    bool m_complete = true;
    MessageRecord m_message;
    bool m_hasMessage = false;
    bool m_albumTile = false;
    std::optional<QString> m_keyAttachment;
    std::optional<QString> m_keyClient;
    bool m_looked = false;
    std::shared_ptr<PathsValue> m_paths;
    QMetaObject::Connection m_pathsChanged;
};

}  // namespace veltro
