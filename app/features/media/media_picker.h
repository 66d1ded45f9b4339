#pragma once

#include "features/media/picked_media.h"

#include <QCoroTask>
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
    explicit MediaTooLargeException(const QString& text) : std::runtime_error(text.toStdString()), message(text) {}
    QString message;
};

// A chosen photo that holds no picture the codec can read.
class NotAnImageException : public std::runtime_error {
public:
    NotAnImageException() : std::runtime_error("the chosen file is not a picture") {}
};

struct MediaPickerSettings {
    qint64 maxPhotoBytes = 15 * 1024 * 1024;  // of the compressed main JPEG
    // A chosen photo file larger than this is refused before it is read into memory.
    qint64 maxPhotoFileBytes = 100 * 1024 * 1024;
};

// Turns what the user chooses into a stored, described attachment: opens the file dialog,
// compresses photos and writes them into the media folder.
class MediaPicker {
public:
    MediaPicker(platform::FileDialogs* dialogs, std::shared_ptr<MediaStorage> storage,
                MediaPickerSettings settings = {});

    // One picture ("Изображения": jpg, jpeg, png, webp); nothing when the dialog is cancelled.
    QCoro::Task<std::optional<PickedMedia>> pickPhoto();
    // Compresses the picture file at `path` and stores it with its thumbnail.
    QCoro::Task<PickedMedia> processImage(QString path);

private:
    platform::FileDialogs* m_dialogs;
    std::shared_ptr<MediaStorage> m_storage;
    MediaPickerSettings m_settings;
};

}  // namespace veltro
