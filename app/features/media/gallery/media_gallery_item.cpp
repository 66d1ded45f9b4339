/*
 * Builds the tag that pairs a picture with its gallery page and converts item lists to and from
 * the form QML holds.
 */
#include "features/media/gallery/media_gallery_item.h"

namespace veltro {

QString MediaGalleryItem::heroTag() const {
    return mediaHeroTag(*this);
}

QString mediaHeroTag(const MediaGalleryItem& item) {
    // The extra "c:" keeps the two kinds of id apart: "abc" gives "media_abc" as an attachment and
    // "media_c:abc" as a pending message.
    if (!item.attachmentId().isEmpty()) return QStringLiteral("media_") + item.attachmentId();
    return QStringLiteral("media_c:") + item.clientMsgId();
}

QVariantList galleryItemsToVariant(const QList<MediaGalleryItem>& items) {
    QVariantList list;
    list.reserve(items.size());
    for (const MediaGalleryItem& item : items) list.append(QVariant::fromValue(item));
    return list;
}

QList<MediaGalleryItem> galleryItemsFromVariant(const QVariantList& items) {
    QList<MediaGalleryItem> list;
    list.reserve(items.size());
    for (const QVariant& item : items) {
        // The type must match exactly, since value() would turn a foreign entry into a default
        // item instead of skipping it.
        if (item.metaType() == QMetaType::fromType<MediaGalleryItem>())
            list.append(item.value<MediaGalleryItem>());
    }
    return list;
}

}  // namespace veltro
