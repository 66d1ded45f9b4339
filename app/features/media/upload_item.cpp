/*
 * Builds the upload of a picked avatar. Its `attachmentId` stays unset, so that the upload service
 * does not take it for already uploaded; the microsecond time tells apart items with the same
 * prefix.
 */
#include "features/media/upload_item.h"

#include "core/data/date_time.h"
#include "features/media/picked_media.h"

namespace veltro {

UploadItem UploadItem::avatar(const PickedMedia& picked, const QString& namePrefix) {
    UploadItem item;
    item.clientMsgId = namePrefix + QString::number(DateTime::now().micros());
    item.kind = QStringLiteral("avatar");
    item.localPath = picked.localPath;
    item.thumbPath = picked.thumbPath;
    item.mime = picked.mime;
    item.width = picked.width;
    item.height = picked.height;
    item.size = picked.size;
    item.thumbSize = picked.thumbSize;
    return item;
}

}  // namespace veltro
