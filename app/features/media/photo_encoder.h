#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QString>

namespace veltro {

// A photo re-encoded for sending: the main JPEG, its thumbnail JPEG and the main image's size.
struct EncodedPhoto {
    QByteArray main;
    QByteArray thumb;
    int width = 0;
    int height = 0;
    QString mime = QStringLiteral("image/jpeg");
};

// What the worker is handed: the picture's bytes, or the file it is read from when `path` is set
// (read as it is decoded, never whole into memory).
struct EncodeArgs {
    QByteArray bytes;
    QString path{};
    int mainSide = 2560;
    int thumbSide = 320;
    int mainQuality = 85;
};

inline constexpr int kThumbQuality = 75;

// Re-encodes on one of the photo workers (photo_workers.h); the codec's errors fail the task.
// Bytes that are no picture come back unchanged as both encodings with a size of 0 x 0.
QCoro::Task<EncodedPhoto> encodePhoto(QByteArray bytes);
// The same for the picture file at `path`; a file that is no picture gives empty encodings of
// 0 x 0.
QCoro::Task<EncodedPhoto> encodePhotoFile(QString path);

// The worker's body (synchronous). The picture is decoded at the size of the main image (the
// reader scales while it decodes: a large photo is never held whole at full resolution), and
// the thumbnail is taken from that.
EncodedPhoto encodeSync(const EncodeArgs& args);

// The size a picture of `size` is fitted to for a longest side of `side`; never enlarged.
QSize fittedSize(QSize size, int side);

// The image scaled down so that its longer side is at most `side`; never enlarged.
QImage fitImage(const QImage& image, int side);

}  // namespace veltro
