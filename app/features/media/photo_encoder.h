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

// What the worker is handed.
struct EncodeArgs {
    QByteArray bytes;
    int mainSide = 2560;
    int thumbSide = 320;
    int mainQuality = 85;
};

inline constexpr int kThumbQuality = 75;

// Re-encodes on a background thread of its own, one per call; the codec's errors fail the task.
// Bytes that are no picture come back unchanged as both encodings with a size of 0 x 0.
QCoro::Task<EncodedPhoto> encodePhoto(QByteArray bytes);

// The worker's body (synchronous).
EncodedPhoto encodeSync(const EncodeArgs& args);

// The image scaled down so that its longer side is at most `side`; never enlarged.
QImage fitImage(const QImage& image, int side);

}  // namespace veltro
