#pragma once

#include <QByteArray>
#include <QImage>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

class QQuickImageResponse;

namespace veltro {

// Turns downloaded bytes into the picture to show; an empty picture with `error` set refuses.
using PictureDecoder = std::function<QImage(const QByteArray& bytes, QString& error)>;

// The most one picture from the web may cost: the bytes its server tells or sends, the whole
// fetch's time (a slow drip ends with it), and a silence in the middle of it.
inline constexpr qint64 kPictureByteLimit = 10 * 1024 * 1024;
inline constexpr std::chrono::milliseconds kPictureFetchTimeLimit = std::chrono::seconds(30);
inline constexpr std::chrono::milliseconds kPictureSilenceLimit = std::chrono::seconds(10);

struct PictureFetchLimits {
    qint64 maxBytes = kPictureByteLimit;
    std::chrono::milliseconds maxTime = kPictureFetchTimeLimit;
    std::chrono::milliseconds maxSilence = kPictureSilenceLimit;
};

// Told, from any thread, how a fetched address answered: `gone` when its server refused it
// with 403 or 404 (a signed address gone stale), otherwise a picture was made from it.
using PictureAddressWatch = std::function<void(const QUrl& address, bool gone)>;

// An image provider's answer for a picture on the web: `request` is sent through the picture
// network (`pictureNetwork`, on its own thread) and the bytes are decoded on the thread pool.
// Only http(s) addresses are fetched; anything else, a network error, an answer over `limits`
// (given up as soon as it is known: a told size over the cap, the bytes received so far, the
// time) or a cancel ends the response with an error. Safe to call on the engine's picture
// thread; the result always arrives later.
QQuickImageResponse* fetchNetworkPicture(QNetworkRequest request, PictureDecoder decode,
                                         PictureAddressWatch watch = nullptr,
                                         PictureFetchLimits limits = {});

}  // namespace veltro
