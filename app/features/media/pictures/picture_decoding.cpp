#include "features/media/pictures/picture_decoding.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace veltro {

PictureFit pictureFitOf(const QString& name) {
    return name == QLatin1String("contain") ? PictureFit::contain : PictureFit::cover;
}

QString pictureFitName(PictureFit fit) {
    return fit == PictureFit::contain ? QStringLiteral("contain") : QStringLiteral("cover");
}

QSize decodedSize(QSize original, QSize requested, PictureFit fit) {
    if (original.isEmpty()) return original;
    const bool hasWidth = requested.width() > 0;
    const bool hasHeight = requested.height() > 0;
    if (!hasWidth && !hasHeight) return original;
    const double byWidth = double(requested.width()) / original.width();
    const double byHeight = double(requested.height()) / original.height();
    // One side asked for: the other follows the picture's proportions.
    const double factor = !hasWidth                  ? byHeight
                          : !hasHeight               ? byWidth
                          : fit == PictureFit::cover ? std::max(byWidth, byHeight)
                                                     : std::min(byWidth, byHeight);
    if (factor >= 1) return original;
    // Rounded up, so that a covering picture never falls a pixel short of its box.
    return QSize(std::max(1, int(std::ceil(original.width() * factor))),
                 std::max(1, int(std::ceil(original.height() * factor))));
}

QImage decodePictureAtSize(const QByteArray& bytes, QSize requested, PictureFit fit,
                           QString& error) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QSize original = reader.size();
    // Refused by the size its header tells, before a pixel is decoded: a small file can claim
    // a picture whose decoding alone would take many seconds.
    if (qint64(original.width()) * original.height() > kPictureMaxPixels) {
        error = QStringLiteral("the picture has too many pixels");
        return {};
    }
    // The scaled size applies before the picture is turned upright.
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    if (turned) requested.transpose();
    if (original.isValid()) {
        const QSize target = decodedSize(original, requested, fit);
        if (target != original) reader.setScaledSize(target);
    }
    QImage picture = reader.read();
    if (picture.isNull()) {
        error = reader.errorString();
        return {};
    }
    // A format that cannot scale while decoding and did not tell its size is scaled after.
    if (!original.isValid()) {
        if (turned) requested.transpose();
        const QSize target = decodedSize(picture.size(), requested, fit);
        if (target != picture.size())
            picture = picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // Handed on with an alpha channel even when opaque: the software renderer cuts what an
    // opaque picture covers out of the area it redraws beneath, and drawing the backdrop through
    // that ragged clip costs far more than blending the picture over it.
    return std::move(picture).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace veltro
