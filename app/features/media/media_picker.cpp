/*
 * Turns a chosen file, or bytes already in memory, into a PickedMedia that describes it. The pick
 * methods open a dialog and hand the path to processImage, processVideo or processFile, each of
 * which checks its size limit from m_settings first. Photos from disk and from memory meet in
 * storePhoto, which judges the encoded result before anything is written. Picked videos keep their
 * own path and get only a poster in storage, while documents are copied in. Refusals travel as
 * exceptions to the caller, except in pickMultipleMedia, which absorbs two kinds of them per file.
 */
#include "features/media/media_picker.h"

#include "core/data/date_time.h"
#include "core/data/message_kind.h"
#include "core/logging/log_categories.h"
#include "features/media/media_storage.h"
#include "features/media/photo_encoder.h"
#include "platform/file_dialogs.h"

#include <QFileInfo>
#include <QHash>

namespace veltro {

namespace {

// The clock in microseconds as decimal text: the part of a stored file's name that changes from
// one pick to the next.
QString now() {
    return QString::number(DateTime::now().micros());
}

// The dialogs' type groups (named here: a braced temporary inside a co_await trips the compiler).
platform::FileTypeGroup group(const QString& label, const QStringList& extensions) {
    return platform::FileTypeGroup{label, extensions};
}
platform::FileTypeGroup photoGroup() {
    return group(QStringLiteral("Изображения"), {QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                                 QStringLiteral("png"), QStringLiteral("webp")});
}
// MOV is offered for video notes and not for plain videos: pickVideoNote passes true, pickVideo
// false.
platform::FileTypeGroup videoGroup(bool withMov) {
    QStringList extensions{QStringLiteral("mp4"), QStringLiteral("webm")};
    if (withMov) extensions << QStringLiteral("mov");
    return group(QStringLiteral("Видео"), extensions);
}
platform::FileTypeGroup mediaGroup() {
    return group(QStringLiteral("Фото и видео"),
                 {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                  QStringLiteral("webp"), QStringLiteral("mp4"), QStringLiteral("webm"),
                  QStringLiteral("mov")});
}

// Takes what follows the last dot, so "archive.tar.gz" gives "gz" and "README" gives an empty
// string. Full paths work too, which pickMultipleMedia relies on through isVideoName.
QString lowerSuffix(const QString& name) {
    return QFileInfo(name).suffix().toLower();
}

const QString kVideoTooLarge = QStringLiteral("Видео превышает 512 МБ");
// Also for a photo file too large to be read at all: it is a photo that is refused.
const QString kPhotoTooLarge = QStringLiteral("Фото превышает 15 МБ после сжатия");

}  // namespace

// A null storage is replaced by the default one, so the methods use m_storage without checking it.
// The dialogs and the player are borrowed: they must outlive the picker and its running
// coroutines.
MediaPicker::MediaPicker(platform::FileDialogs* dialogs, std::shared_ptr<MediaStorage> storage,
                         MediaPickerSettings settings, platform::MediaPlayer* player)
    : m_dialogs(dialogs),
      m_storage(storage ? std::move(storage) : createMediaStorageImpl()),
      m_settings(settings),
      m_player(player) {}

// Every name that does not end in ".webm" is labelled MP4, so "clip.mov" gives "video/mp4".
QString MediaPicker::videoMime(const QString& name) {
    return name.endsWith(QLatin1String(".webm"), Qt::CaseInsensitive) ? QStringLiteral("video/webm")
                                                                      : QStringLiteral("video/mp4");
}

QString MediaPicker::fileMime(const QString& name) {
    static const QHash<QString, QString> types{
        {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
        {QStringLiteral("doc"), QStringLiteral("application/msword")},
        {QStringLiteral("docx"),
         QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document")},
        {QStringLiteral("xls"), QStringLiteral("application/vnd.ms-excel")},
        {QStringLiteral("xlsx"),
         QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")},
        {QStringLiteral("zip"), QStringLiteral("application/zip")},
        {QStringLiteral("txt"), QStringLiteral("text/plain")},
        {QStringLiteral("mp3"), QStringLiteral("audio/mpeg")},
        {QStringLiteral("csv"), QStringLiteral("text/csv")},
    };
    // The keys are lower case and so is the suffix looked up: "Report.PDF" finds
    // "application/pdf". An unknown or absent suffix falls back to the generic binary type.
    return types.value(lowerSuffix(name), QStringLiteral("application/octet-stream"));
}

bool MediaPicker::isVideoName(const QString& name) {
    // Wider than what mediaGroup() offers: a path ending in ".mkv" that comes back from the dialog
    // still goes to processVideo instead of being decoded as a photo.
    static const QStringList videos{QStringLiteral("mp4"), QStringLiteral("webm"),
                                    QStringLiteral("mov"), QStringLiteral("mkv"),
                                    QStringLiteral("avi"), QStringLiteral("m4v")};
    return videos.contains(lowerSuffix(name));
}

// An empty answer stands both for a cancelled dialog and for a picker without dialogs. A photo
// that is refused leaves as an exception, so callers have to handle the two apart.
QCoro::Task<std::optional<PickedMedia>> MediaPicker::pickPhoto() {
    if (!m_dialogs) co_return std::nullopt;
    const platform::FileTypeGroup types = photoGroup();
    const std::optional<QString> path = co_await m_dialogs->openFile(types);
    if (!path) co_return std::nullopt;
    PickedMedia picked = co_await processImage(*path);
    co_return picked;
}

QCoro::Task<std::optional<PickedMedia>> MediaPicker::pickVideo() {
    if (!m_dialogs) co_return std::nullopt;
    const platform::FileTypeGroup types = videoGroup(false);
    const std::optional<QString> path = co_await m_dialogs->openFile(types);
    if (!path) co_return std::nullopt;
    PickedMedia picked = co_await processVideo(*path);
    co_return picked;
}

QCoro::Task<std::optional<PickedMedia>> MediaPicker::pickVideoNote() {
    if (!m_dialogs) co_return std::nullopt;
    const platform::FileTypeGroup types = videoGroup(true);
    const std::optional<QString> path = co_await m_dialogs->openFile(types);
    if (!path) co_return std::nullopt;
    const PickedMedia video = co_await processVideo(*path);
    // A round video shows no poster of its own; the one written stays unreferenced.
    PickedMedia note;
    // Copied field by field so that the thumbnail and the dimensions keep their defaults;
    // assigning the whole video would bring its poster along.
    note.kind = message_kind::wire(MessageKind::videoNote);
    note.localPath = video.localPath;
    note.mime = video.mime;
    note.size = video.size;
    note.durationMs = video.durationMs;
    co_return note;
}

QCoro::Task<std::optional<PickedMedia>> MediaPicker::pickFile() {
    if (!m_dialogs) co_return std::nullopt;
    const platform::FileTypeGroup anyFile;
    const std::optional<QString> path = co_await m_dialogs->openFile(anyFile);
    if (!path) co_return std::nullopt;
    PickedMedia picked = co_await processFile(*path);
    co_return picked;
}

QCoro::Task<MultiplePick> MediaPicker::pickMultipleMedia() {
    if (!m_dialogs) co_return MultiplePick{};
    const platform::FileTypeGroup types = mediaGroup();
    const QStringList paths = co_await m_dialogs->openFiles(types);
    MultiplePick picked;
    // Files are handled strictly one after another, which keeps the items in the dialog's order.
    // An error other than the two caught below, such as the runtime_error for an unreadable video,
    // ends the loop and loses the items gathered so far.
    for (const QString& path : paths) {
        try {
            if (isVideoName(path)) {
                PickedMedia video = co_await processVideo(path);
                picked.items.append(std::move(video));
            } else {
                PickedMedia photo = co_await processImage(path);
                picked.items.append(std::move(photo));
            }
        } catch (const MediaTooLargeException&) {
            // skipped without a word
        } catch (const NotAnImageException&) {
            // one broken photo costs only itself; the caller tells
            ++picked.unreadablePhotos;
        }
    }
    co_return picked;
}

// The MIME type alone chooses the branch: whatever does not start with "video/" is treated as a
// photo, and storePhoto refuses it if it did not decode.
QCoro::Task<PickedMedia> MediaPicker::fromBytes(QByteArray bytes, QString mime) {
    const QString t = now();
    if (mime.startsWith(QLatin1String("video/"))) {
        if (bytes.size() > m_settings.maxVideoBytes) throw MediaTooLargeException(kVideoTooLarge);
        // Only the exact type "video/webm" gets the .webm suffix. "video/quicktime", for one, is
        // stored as .mp4 while the item keeps the type the caller gave.
        const QString name = QStringLiteral("vid_") + t +
                             (mime == QLatin1String("video/webm") ? QStringLiteral(".webm")
                                                                  : QStringLiteral(".mp4"));
        PickedMedia video;
        video.kind = message_kind::wire(MessageKind::video);
        // The size has to be read before the next statement moves the bytes away.
        video.size = bytes.size();
        video.localPath = co_await m_storage->write(name, std::move(bytes));
        video.mime = mime;
        co_return video;
    }
    // The limit on photo files is not applied here, since the bytes are in memory already; the
    // limit on the compressed result still is, in storePhoto.
    const EncodedPhoto encoded = co_await encodePhoto(std::move(bytes));
    PickedMedia photo = co_await storePhoto(encoded, t);
    co_return photo;
}

QCoro::Task<PickedMedia> MediaPicker::processImage(QString path) {
    // The size on disk is known before anything is read: a huge file never fills the memory.
    const QFileInfo info(path);
    // The limit itself is allowed: with the default of 100 * 1024 * 1024, a file of 104857600
    // bytes passes and one byte more is refused. A path that is no regular file skips this check
    // and is left to encodePhotoFile.
    if (info.isFile() && info.size() > m_settings.maxPhotoFileBytes)
        throw MediaTooLargeException(kPhotoTooLarge);
    const EncodedPhoto encoded = co_await encodePhotoFile(path);
    PickedMedia picked = co_await storePhoto(encoded, now());
    co_return picked;
}

// The common end of processImage and fromBytes. Both checks stand before the first write, so a
// refused photo leaves nothing in the media folder.
QCoro::Task<PickedMedia> MediaPicker::storePhoto(EncodedPhoto encoded, QString t) {
    // Bytes that are no picture would go out labelled as a JPEG: refuse them instead.
    if (encoded.width == 0 || encoded.height == 0) throw NotAnImageException();
    // Measures the compressed picture, not the chosen file: a 40 MB original is accepted if its
    // JPEG comes to 15728640 bytes or less under the default limit.
    if (encoded.main.size() > m_settings.maxPhotoBytes) {
        throw MediaTooLargeException(kPhotoTooLarge);
    }
    PickedMedia picked;
    picked.kind = message_kind::wire(MessageKind::photo);
    picked.mime = encoded.mime;
    picked.size = encoded.main.size();
    picked.thumbSize = encoded.thumb.size();
    picked.width = encoded.width;
    picked.height = encoded.height;
    // Both names carry the same stamp, which keeps the pair recognisable: for t = "1234" they are
    // "img_1234.jpg" and "thumb_1234.jpg".
    picked.localPath = co_await m_storage->write(
        QStringLiteral("img_") + t + QStringLiteral(".jpg"), encoded.main);
    picked.thumbPath = co_await m_storage->write(
        QStringLiteral("thumb_") + t + QStringLiteral(".jpg"), encoded.thumb);
    co_return picked;
}

QCoro::Task<PickedMedia> MediaPicker::processVideo(QString path) {
    const QFileInfo info(path);
    // Needed before the player is asked, because its failures are swallowed below: without this
    // check a missing file would come back as an ordinary undescribed video.
    if (!info.isFile() || !info.isReadable()) {
        throw std::runtime_error(("cannot read " + path).toStdString());
    }
    if (info.size() > m_settings.maxVideoBytes) throw MediaTooLargeException(kVideoTooLarge);
    // Stays empty when there is no player or the player throws, so each field read from it further
    // down has to cope with being absent.
    platform::VideoStill still;
    if (m_player) {
        try {
            still = co_await m_player->videoStill(info.absoluteFilePath(), m_settings.videoStill);
        } catch (const std::exception& e) {
            // A video the engine cannot read is taken all the same, undescribed.
            qCDebug(lcMedia).noquote()
                << QStringLiteral("video not described: ") + QString::fromUtf8(e.what());
        }
    }
    PickedMedia video;
    video.kind = message_kind::wire(MessageKind::video);
    // Points at the user's own file, which is not copied; moving or deleting that file later
    // breaks the item.
    video.localPath = info.absoluteFilePath();
    video.mime = videoMime(info.fileName());
    video.size = info.size();
    if (still.width) video.width = *still.width;
    if (still.height) video.height = *still.height;
    video.durationMs = still.durationMs;
    if (still.posterJpeg) {
        // The still goes through the photo encoder for its small version: only `thumb` is stored,
        // and the larger picture just lends its dimensions.
        const EncodedPhoto poster = co_await encodePhoto(*still.posterJpeg);
        // A still that does not decode costs the video its poster and nothing else, whereas
        // storePhoto throws for the same zero dimensions.
        if (poster.width > 0 && poster.height > 0) {
            video.thumbPath = co_await m_storage->write(
                QStringLiteral("vthumb_") + now() + QStringLiteral(".jpg"), poster.thumb);
            video.thumbSize = poster.thumb.size();
            // If either dimension is missing, both are replaced, so that the pair comes from one
            // source. A player that tells only a width of 1920, with a 640x360 poster, gives
            // 640x360 and not 1920x360.
            if (!video.width || !video.height) {
                video.width = poster.width;
                video.height = poster.height;
            }
        }
    }
    co_return video;
}

QCoro::Task<PickedMedia> MediaPicker::processFile(QString path) {
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) {
        throw std::runtime_error(("cannot read " + path).toStdString());
    }
    if (info.size() > m_settings.maxFileBytes)
        throw MediaTooLargeException(QStringLiteral("Файл превышает 100 МБ"));
    const QString extension = lowerSuffix(info.fileName());
    // The stored name is built from the clock, with just the suffix taken from the user's file.
    // "Report.PDF" is kept as "file_" plus the stamp plus ".pdf", and its own name survives in
    // file.name. Without a suffix no dot is added.
    const QString name = QStringLiteral("file_") + now() +
                         (extension.isEmpty() ? QString() : QStringLiteral(".") + extension);
    PickedMedia file;
    file.kind = message_kind::wire(MessageKind::file);
    file.localPath = co_await m_storage->copyIn(name, info.absoluteFilePath());
    file.mime = fileMime(info.fileName());
    // Measured on the copy, so the size agrees with the file at localPath even if the source
    // changed after the limit was checked.
    file.size = QFileInfo(file.localPath).size();
    file.name = info.fileName();
    co_return file;
}

}  // namespace veltro
