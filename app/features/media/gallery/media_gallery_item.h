#pragma once

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

namespace veltro {

// One item of the full-screen gallery (`MediaGalleryItem`): which attachment it shows, or the
// pending message it comes from before the attachment id is known, and whether it is a video.
// An empty id counts as absent.
class MediaGalleryItem {
    Q_GADGET
    QML_VALUE_TYPE(mediaGalleryItem)
    Q_PROPERTY(QString attachmentId READ attachmentId CONSTANT)
    Q_PROPERTY(QString clientMsgId READ clientMsgId CONSTANT)
    Q_PROPERTY(bool isVideo READ isVideo CONSTANT)
    // The tag that ties a bubble's picture to its gallery page (`mediaHeroTag`).
    Q_PROPERTY(QString heroTag READ heroTag CONSTANT)
public:
    MediaGalleryItem() = default;
    MediaGalleryItem(QString attachmentId, QString clientMsgId, bool isVideo)
        : m_attachmentId(std::move(attachmentId)),
          m_clientMsgId(std::move(clientMsgId)),
          m_isVideo(isVideo) {}

    QString attachmentId() const { return m_attachmentId; }
    QString clientMsgId() const { return m_clientMsgId; }
    bool isVideo() const { return m_isVideo; }
    QString heroTag() const;

    friend bool operator==(const MediaGalleryItem&, const MediaGalleryItem&) = default;

private:
    QString m_attachmentId;
    QString m_clientMsgId;
    bool m_isVideo = false;
};

// "media_" and the attachment id; without one, "media_c:" and the client message id (nothing
// after "c:" when that is absent too).
QString mediaHeroTag(const MediaGalleryItem& item);

// The gallery's items as QML holds them (a list of mediaGalleryItem values), and back; entries
// of another type are left out.
QVariantList galleryItemsToVariant(const QList<MediaGalleryItem>& items);
QList<MediaGalleryItem> galleryItemsFromVariant(const QVariantList& items);

}  // namespace veltro
