#include "features/media/media_picker.h"

#include "core/data/date_time.h"
#include "features/media/media_storage.h"
#include "features/media/photo_encoder.h"
#include "platform/file_dialogs.h"

#include <QFileInfo>

namespace veltro {

MediaPicker::MediaPicker(platform::FileDialogs* dialogs, std::shared_ptr<MediaStorage> storage,
                         MediaPickerSettings settings)
    : m_dialogs(dialogs), m_storage(storage ? std::move(storage) : createMediaStorageImpl()), m_settings(settings) {}

QCoro::Task<std::optional<PickedMedia>> MediaPicker::pickPhoto() {
    if (!m_dialogs) co_return std::nullopt;
    platform::FileTypeGroup group{QStringLiteral("Изображения"),
                                  {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                   QStringLiteral("webp")}};
    const std::optional<QString> path = co_await m_dialogs->openFile(group);
    if (!path) co_return std::nullopt;
    PickedMedia picked = co_await processImage(*path);
    co_return picked;
}

QCoro::Task<PickedMedia> MediaPicker::processImage(QString path) {
    // The size on disk is known before anything is read: a huge file never fills the memory.
    const QFileInfo info(path);
    if (info.isFile() && info.size() > m_settings.maxPhotoFileBytes) {
        throw MediaTooLargeException(QStringLiteral("Файл превышает 100 МБ"));
    }
    const QByteArray bytes = co_await m_storage->read(path);
    const EncodedPhoto encoded = co_await encodePhoto(bytes);
    // Bytes that are no picture would go out labelled as a JPEG: refuse them instead.
    if (encoded.width == 0 || encoded.height == 0) throw NotAnImageException();
    if (encoded.main.size() > m_settings.maxPhotoBytes) {
        throw MediaTooLargeException(QStringLiteral("Фото превышает 15 МБ после сжатия"));
    }
    const QString t = QString::number(DateTime::now().micros());
    const QString mainPath = co_await m_storage->write(QStringLiteral("img_") + t + QStringLiteral(".jpg"), encoded.main);
    const QString thumbPath =
        co_await m_storage->write(QStringLiteral("thumb_") + t + QStringLiteral(".jpg"), encoded.thumb);
    PickedMedia picked;
    picked.kind = QStringLiteral("photo");
    picked.localPath = mainPath;
    picked.mime = encoded.mime;
    picked.size = encoded.main.size();
    picked.thumbPath = thumbPath;
    picked.thumbSize = encoded.thumb.size();
    picked.width = encoded.width;
    picked.height = encoded.height;
    co_return picked;
}

}  // namespace veltro
