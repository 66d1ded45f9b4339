/*
 * Holds the rules that the media and file bubbles share: picture shape and source, album layout,
 * gallery contents, file icons and size texts. The functions keep no state and work from their
 * arguments alone, so the state objects can call them on every property read. albumGridHeight
 * builds on albumGrid, and albumGallery on galleryItemOf, which keeps layout and ids consistent
 * between callers.
 */
#include "features/conversation/ui/media/media_bubble_values.h"

#include <algorithm>
#include <cmath>

namespace veltro {

double mediaAspect(const std::optional<MessageMedia>& media) {
    constexpr double kFallback = 4.0 / 3.0;
    if (!media || !media->width || !media->height) return kFallback;
    if (*media->width <= 0 || *media->height <= 0) return kFallback;
    // For example, 1080 by 1920 gives 0.5625 and is raised to 0.6, while 1920 by 1080 gives about
    // 1.78 and stays.
    return std::clamp(double(*media->width) / double(*media->height), 0.6, 1.8);
}

PictureChoice choosePicture(const Message& message, const std::optional<MediaLocalPaths>& paths,
                            bool albumTile) {
    const bool video = message.kind == MessageKind::video;
    // A stored thumbnail wins for photos and videos alike, and needs no attachment id, so a
    // message without one can still show its picture.
    if (paths && paths->thumbPath && !paths->thumbPath->isEmpty())
        return {PictureSource::localThumb, *paths->thumbPath};
    // A video's stored file is not a still picture, so it is passed over here and the video goes
    // on to the poster or placeholder.
    if (!video && paths && paths->localPath && !paths->localPath->isEmpty())
        return {PictureSource::localMain, *paths->localPath};
    const bool hasAttachment =
        message.media && message.media->attachmentId && !message.media->attachmentId->isEmpty();
    if (!hasAttachment) return {};
    if (!video) return {PictureSource::remoteThumb, {}};
    return albumTile ? PictureChoice{} : PictureChoice{PictureSource::remotePoster, {}};
}

std::optional<double> shownUploadFraction(std::optional<double> fraction) {
    // NaN needs its own test: both comparisons below are false for it, so it would otherwise pass
    // as a valid fraction.
    if (!fraction || std::isnan(*fraction)) return std::nullopt;
    if (*fraction <= 0 || *fraction >= 1) return std::nullopt;
    return fraction;
}

AlbumGrid albumGrid(qsizetype albumSize) {
    AlbumGrid grid;
    const qsizetype size = std::max<qsizetype>(0, albumSize);
    // The column count follows the whole album's size: 4 items make two columns and 5 make three.
    grid.columns = size > 4 ? 3 : 2;
    grid.shown = std::min(size, kAlbumMaxTiles);
    grid.hidden = size - grid.shown;
    // Rounds up to whole rows: 5 items in 3 columns give (5 + 2) / 3 = 2. An album of 12 shows 9,
    // hides 3 and takes 3 rows; an empty one takes 0.
    grid.rows = int((grid.shown + grid.columns - 1) / grid.columns);
    return grid;
}

qreal albumGridHeight(qsizetype albumSize, qreal width) {
    const AlbumGrid grid = albumGrid(albumSize);
    // Without this an empty grid would come out at minus one gap.
    if (grid.rows == 0) return 0;
    // The gaps are taken off before dividing. Five items across 304 give (304 - 4) / 3 = 100 per
    // tile, and two rows are 2 * 100 + 2 = 202 high.
    const qreal tile = (width - (grid.columns - 1) * kAlbumGap) / grid.columns;
    return grid.rows * tile + (grid.rows - 1) * kAlbumGap;
}

MediaGalleryItem galleryItemOf(const Message& message) {
    const QString attachmentId =
        message.media && message.media->attachmentId ? *message.media->attachmentId : QString();
    return MediaGalleryItem(attachmentId, message.clientMsgId.value_or(QString()),
                            message.kind == MessageKind::video);
}

GalleryOpening albumGallery(const QList<Message>& album, qint64 tappedSeq) {
    GalleryOpening opening;
    bool found = false;
    for (const Message& message : album) {
        const MediaGalleryItem item = galleryItemOf(message);
        // An item without either id is left out of the gallery.
        if (item.attachmentId().isEmpty() && item.clientMsgId().isEmpty()) continue;
        if (!found && message.seq == tappedSeq) {
            found = true;
            // The index is the item's place in the gallery, not in the album, so it is read before
            // the append and doesn't count skipped items. If the second of three items is skipped,
            // a tap on the third gives index 1.
            opening.index = int(opening.items.size());
        }
        opening.items.append(item);
    }
    return opening;
}

QString albumCaptionOf(const QList<Message>& album) {
    for (const Message& message : album) {
        if (message.media && message.media->caption && !message.media->caption->isEmpty())
            return *message.media->caption;
    }
    return {};
}

QString fileIconFor(const QString& name) {
    // Lowering the name first lets "Report.PDF" match ".pdf"; an empty name matches no ending and
    // gets the general icon.
    const QString lower = name.toLower();
    const auto endsWithAny = [&lower](std::initializer_list<const char*> endings) {
        return std::any_of(endings.begin(), endings.end(), [&lower](const char* ending) {
            return lower.endsWith(QLatin1String(ending));
        });
    };
    if (endsWithAny({".pdf"})) return QStringLiteral("picture_as_pdf");
    if (endsWithAny({".zip", ".rar", ".7z"})) return QStringLiteral("archive");
    if (endsWithAny({".doc", ".docx"})) return QStringLiteral("description");
    if (endsWithAny({".xls", ".xlsx", ".csv"})) return QStringLiteral("table_chart");
    if (endsWithAny({".mp3", ".wav", ".m4a"})) return QStringLiteral("audiotrack");
    return QStringLiteral("insert_drive_file");
}

QString formatFileBytes(qint64 bytes) {
    constexpr qint64 kKilo = 1024;
    constexpr qint64 kMega = kKilo * 1024;
    constexpr qint64 kGiga = kMega * 1024;
    // std::round takes halves away from zero; a shown digit of 0 stays ("1.0 МБ").
    const auto rounded = [](double value, int decimals) {
        const double scale = std::pow(10.0, decimals);
        return QString::number(std::round(value * scale) / scale, 'f', decimals);
    };
    if (bytes < kKilo) return QString::number(bytes) + QStringLiteral(" Б");
    // The unit is chosen from the unrounded byte count: 1536 bytes is 1.5 and shows as "2 КБ",
    // while exactly 1024 * 1024 moves on to "1.0 МБ".
    if (bytes < kMega) return rounded(double(bytes) / kKilo, 0) + QStringLiteral(" КБ");
    if (bytes >= kGiga) return rounded(double(bytes) / kGiga, 2) + QStringLiteral(" ГБ");
    return rounded(double(bytes) / kMega, 1) + QStringLiteral(" МБ");
}

}  // namespace veltro
