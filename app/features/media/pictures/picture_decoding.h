#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace veltro {

// How a picture meets its box: filling it and cut to it, or whole inside it.
enum class PictureFit { cover, contain };

// "cover" or "contain"; anything else is cover.
PictureFit pictureFitOf(const QString& name);
QString pictureFitName(PictureFit fit);

// The most pixels a picture may have to be decoded at all, whatever size it is shown at: the
// costliest picture of this size (a PNG of zeros, decoded row by row to a shown size) takes
// about 0.7 s of CPU, while every photo sent here has at most 2560 pixels on its longer side.
inline constexpr qint64 kPictureMaxPixels = 64'000'000;

// Decodes `bytes` at the size it is shown: the smallest size that covers (or fits into)
// `requested`, never larger than the picture itself, so a large photo is never decoded whole.
// The picture is turned upright as its orientation tag says. Without a requested size the
// picture is decoded as it is. An undecodable picture, or one of more than `kPictureMaxPixels`
// by its header, gives a null image and sets `error`; one whose header tells no size is held
// to the image reader's allocation limit while it is decoded whole.
QImage decodePictureAtSize(const QByteArray& bytes, QSize requested, PictureFit fit,
                           QString& error);

// The size `decodePictureAtSize` decodes a picture of `original` pixels at.
QSize decodedSize(QSize original, QSize requested, PictureFit fit);

}  // namespace veltro
