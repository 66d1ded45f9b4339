#pragma once

#include "features/media/photo_encoder.h"
#include "features/media/picked_media.h"
#include "platform/media_player.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

namespace veltro {

class MediaStorage;

namespace platform {
class FileDialogs;
}

// A pick refused for its size; `message` is the text shown to the user.
class MediaTooLargeException : public std::runtime_error {
public:
    explicit MediaTooLargeException(const QString& text)
        : std::runtime_error(text.toStdString()), message(text) {}
    QString message;
};

// A chosen photo that holds no picture the codec can read.
class NotAnImageException : public std::runtime_error {
public:
    NotAnImageException() : std::runtime_error("the chosen file is not a picture") {}
};

// What a pick of several files gave: the items in the dialog's order, and how many of the chosen
// photos held no picture and were left out.
struct MultiplePick {
    QList<PickedMedia> items;
    int unreadablePhotos = 0;
};

struct MediaPickerSettings {
    qint64 maxPhotoBytes = 15 * 1024 * 1024;  // of the compressed main JPEG
    // A chosen photo file larger than this is refused before it is read.
    qint64 maxPhotoFileBytes = 100 * 1024 * 1024;
    qint64 maxVideoBytes = 512 * 1024 * 1024;
    qint64 maxFileBytes = 100 * 1024 * 1024;
    platform::VideoStillSettings videoStill{};
};

// Turns what the user chooses into a stored, described attachment: opens the file dialog,
// checks the size limits, compresses photos, reads a video's first frame, size and duration
// through the media engine, and writes into the media folder. Sizes are taken from the files
// on disk: nothing is read whole into memory to learn them, and documents are copied piece by
// piece. Picked videos stay where they are.
class MediaPicker {
public:
    // `player` may be null (or fail): videos are then taken without poster, size or duration.
    MediaPicker(platform::FileDialogs* dialogs, std::shared_ptr<MediaStorage> storage,
                MediaPickerSettings settings = {}, platform::MediaPlayer* player = nullptr);

    // Each answers nothing when the dialog is cancelled.
    QCoro::Task<std::optional<PickedMedia>> pickPhoto();      // "Изображения"
    QCoro::Task<std::optional<PickedMedia>> pickVideo();      // "Видео"
    QCoro::Task<std::optional<PickedMedia>> pickVideoNote();  // "Видео", re-kinded a videoNote
    QCoro::Task<std::optional<PickedMedia>> pickFile();       // any file, a document
    // Several photos and videos ("Фото и видео"): files over a size limit are skipped, photos
    // that hold no picture are skipped and counted, any other failure fails the whole pick.
    // Empty when cancelled.
    QCoro::Task<MultiplePick> pickMultipleMedia();
    // A photo or video from bytes the caller already holds ("video/..." is a video).
    QCoro::Task<PickedMedia> fromBytes(QByteArray bytes, QString mime);

    // Compresses the picture file at `path` and stores it with its thumbnail.
    QCoro::Task<PickedMedia> processImage(QString path);
    // Describes the video at `path` (which stays there) and stores its poster.
    QCoro::Task<PickedMedia> processVideo(QString path);
    // Copies the document at `path` into the media folder.
    QCoro::Task<PickedMedia> processFile(QString path);

    static QString videoMime(const QString& name);
    static QString fileMime(const QString& name);
    static bool isVideoName(const QString& name);

private:
    QCoro::Task<PickedMedia> storePhoto(EncodedPhoto encoded, QString t);

    platform::FileDialogs* m_dialogs;
    std::shared_ptr<MediaStorage> m_storage;
    MediaPickerSettings m_settings;
    platform::MediaPlayer* m_player;
};

}  // namespace veltro
