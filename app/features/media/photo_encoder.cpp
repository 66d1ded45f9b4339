/*
 * Turns a picture, given as bytes or as a file, into a main JPEG and a thumbnail JPEG. The two
 * public tasks only fill EncodeArgs; encodeOnWorker carries them to a photo worker, where
 * encodeSync does all the reading, scaling and encoding. fittedSize sets every target size, first
 * for the reader and then again through fitImage.
 */
#include "features/media/photo_encoder.h"

#include "features/media/photo_workers.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <cmath>
#include <exception>
#include <memory>
#include <stdexcept>

namespace veltro {

namespace {
QByteArray encodeJpeg(const QImage& image, int quality) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    // JPEG has no alpha: transparent pixels go onto white rather than black.
    QImage opaque = image;
    if (image.hasAlphaChannel()) {
        opaque = QImage(image.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
    }
    if (!writer.write(opaque)) {
        throw std::runtime_error("photo encoding failed: " + writer.errorString().toStdString());
    }
    return out;
}
}  // namespace

QSize fittedSize(QSize size, int side) {
    const int longer = std::max(size.width(), size.height());
    // 4000 x 3000 with a side of 2560 becomes 2560 x 1920, since 3000 * 2560 / 4000 = 1920. The
    // products are taken as double, so large sizes cannot overflow an int.
    if (side >= longer) return size;
    QSize target;
    if (size.width() < size.height()) {
        target = QSize(int(std::lround(double(size.width()) * side / size.height())), side);
    } else {
        target = QSize(side, int(std::lround(double(size.height()) * side / size.width())));
    }
    // A very narrow picture would round to nothing: 10000 x 1 with a side of 320 gives a height of
    // 0.032, so 0, which is raised to 1.
    return target.expandedTo(QSize(1, 1));
}

QImage fitImage(const QImage& image, int side) {
    const QSize target = fittedSize(image.size(), side);
    if (target == image.size()) return image;
    // The target already holds the rounded proportions, so the image must fill it exactly rather
    // than be fitted a second time.
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

EncodedPhoto encodeSync(const EncodeArgs& args) {
    QFile file(args.path);
    QBuffer buffer;
    QIODevice* input = &buffer;
    // A set path wins over the bytes, which are then not read as input.
    if (!args.path.isEmpty()) {
        if (!file.open(QIODevice::ReadOnly)) {
            throw std::runtime_error(
                ("cannot read " + args.path + ": " + file.errorString()).toStdString());
        }
        input = &file;
    } else {
        buffer.setData(args.bytes);
        buffer.open(QIODevice::ReadOnly);
    }
    QImageReader reader(input);     // the format comes from the content
    reader.setAutoTransform(true);  // an orientation tag turns the picture upright
    // Scaled while decoding; the longer side, and so the fit, is the same before and after the
    // orientation turns the picture.
    const QSize stored = reader.size();
    // When the reader cannot tell the size beforehand, the picture is decoded unscaled and
    // fitImage below brings it within the limit.
    if (stored.isValid()) {
        const QSize target = fittedSize(stored, args.mainSide);
        if (target != stored) reader.setScaledSize(target);
    }
    QImage decoded = reader.read();
    // Unlike a file that cannot be opened, a failed decode does not throw; callers recognise it by
    // the size of 0 x 0.
    if (decoded.isNull()) return EncodedPhoto{args.bytes, args.bytes, 0, 0};
    const QImage main = fitImage(decoded, args.mainSide);
    // Lets go of the larger pixels before the thumbnail and both encodings need memory. If
    // fitImage returned the picture unscaled, main shares those pixels and keeps them.
    decoded = QImage();
    const QImage thumb = fitImage(main, args.thumbSide);
    return EncodedPhoto{encodeJpeg(main, args.mainQuality), encodeJpeg(thumb, kThumbQuality),
                        main.width(), main.height()};
}

namespace {
QCoro::Task<EncodedPhoto> encodeOnWorker(EncodeArgs args) {
    auto encode = [args = std::move(args)] { return encodeSync(args); };
    EncodedPhoto result = co_await runOnPhotoWorker(std::move(encode));
    co_return result;
}
}  // namespace

QCoro::Task<EncodedPhoto> encodePhoto(QByteArray bytes) {
    EncodeArgs args;
    args.bytes = std::move(bytes);
    // The arguments move into the coroutine's own frame, so they outlive this function, which
    // returns the task without awaiting it.
    return encodeOnWorker(std::move(args));
}

QCoro::Task<EncodedPhoto> encodePhotoFile(QString path) {
    EncodeArgs args;
    // The file is opened on the worker, so an unreadable path fails the task and not this call.
    args.path = std::move(path);
    return encodeOnWorker(std::move(args));
}

}  // namespace veltro
