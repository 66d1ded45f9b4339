#pragma once

#include "features/chats/data/local/media_local_paths.h"
#include "features/chats/data/message.h"
#include "features/media/gallery/media_gallery_item.h"

#include <QList>
#include <QString>

#include <optional>

namespace veltro {

// --- the picture of a single photo or video ---

// The picture box's width over its height: the media's own, held between 0.6 and 1.8; 4:3
// when the media or a positive width and height is missing.
double mediaAspect(const std::optional<MessageMedia>& media);

// Where a bubble's or an album tile's picture comes from, in the order they are tried.
enum class PictureSource {
    localThumb,    // the stored thumbnail
    localMain,     // a photo's stored file
    remoteThumb,   // a photo's signed thumbnail (else its full picture)
    remotePoster,  // a video's signed thumbnail; a single video only
    placeholder,   // a single bubble's dark box, an album's black tile
};

struct PictureChoice {
    PictureSource source = PictureSource::placeholder;
    QString localPath;  // for the local sources
};

// `paths` is what the store knows of the media's files (none while the lookup runs). An album
// tile never loads a video's poster from the server.
PictureChoice choosePicture(const Message& message, const std::optional<MediaLocalPaths>& paths,
                            bool albumTile);

// The ring's value over a pending picture: the upload's fraction while it lies strictly between
// 0 and 1; none (a spinning ring) before the first report, at 0, at 1 or more, or not a number.
std::optional<double> shownUploadFraction(std::optional<double> fraction);

// --- albums ---

constexpr qsizetype kAlbumMaxTiles = 9;
constexpr qreal kAlbumGap = 2;

struct AlbumGrid {
    int columns = 2;       // 3 for an album of more than 4, counted on the whole album
    qsizetype shown = 0;   // the first 9 at most
    qsizetype hidden = 0;  // the rest, counted on the last shown tile
    int rows = 0;
};
AlbumGrid albumGrid(qsizetype albumSize);
// The height of the grid of square tiles, 2 pixels apart, across `width`.
qreal albumGridHeight(qsizetype albumSize, qreal width);

// The gallery item of a message: its attachment id, its client message id, and whether it is a
// video.
MediaGalleryItem galleryItemOf(const Message& message);

struct GalleryOpening {
    QList<MediaGalleryItem> items;  // empty: nothing opens
    int index = 0;
};
// A tap on the album tile of the message numbered `tappedSeq`: the album's items that have an
// attachment id or a client message id, hidden ones included, starting at the tapped one (the
// first when it is not among them).
GalleryOpening albumGallery(const QList<Message>& album, qint64 tappedSeq);

// The caption of the first item whose media has a non-empty caption; "" when none has.
QString albumCaptionOf(const QList<Message>& album);

// --- files ---

// The icon font's name for a file of this name, by its ending in small letters.
QString fileIconFor(const QString& name);
// "512 Б", "2 КБ", "1.0 МБ", "2.00 ГБ": binary units, each quotient rounded half away from zero.
QString formatFileBytes(qint64 bytes);

}  // namespace veltro
