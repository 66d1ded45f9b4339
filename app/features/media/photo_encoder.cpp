#include "features/media/photo_encoder.h"

#include "core/async/run_on_worker.h"

#include <QBuffer>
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

QImage fitImage(const QImage& image, int side) {
    const int longer = std::max(image.width(), image.height());
    if (side >= longer) return image;
    QSize target;
    if (image.width() < image.height()) {
        target = QSize(int(std::lround(double(image.width()) * side / image.height())), side);
    } else {
        target = QSize(side, int(std::lround(double(image.height()) * side / image.width())));
    }
    target = target.expandedTo(QSize(1, 1));
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

EncodedPhoto encodeSync(const EncodeArgs& args) {
    QBuffer input;
    input.setData(args.bytes);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);  // the format comes from the content
    reader.setAutoTransform(true);  // an orientation tag turns the picture upright
    const QImage decoded = reader.read();
    if (decoded.isNull()) return EncodedPhoto{args.bytes, args.bytes, 0, 0};
    const QImage main = fitImage(decoded, args.mainSide);
    const QImage thumb = fitImage(decoded, args.thumbSide);
    return EncodedPhoto{encodeJpeg(main, args.mainQuality), encodeJpeg(thumb, kThumbQuality), main.width(),
                        main.height()};
}

QCoro::Task<EncodedPhoto> encodePhoto(QByteArray bytes) {
    EncodeArgs args;
    args.bytes = std::move(bytes);
    auto encode = [args = std::move(args)] { return encodeSync(args); };
    EncodedPhoto result = co_await runOnWorker(std::move(encode));
    co_return result;
}

}  // namespace veltro
