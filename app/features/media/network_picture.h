#pragma once

#include <QByteArray>
#include <QImage>
#include <QNetworkRequest>
#include <QString>

#include <functional>

class QQuickImageResponse;

namespace veltro {

// Turns downloaded bytes into the picture to show; an empty picture with `error` set refuses.
using PictureDecoder = std::function<QImage(const QByteArray& bytes, QString& error)>;

// An image provider's answer for a picture on the web: `request` is sent through the picture
// network (`pictureNetwork`, on its own thread) and the bytes are decoded on the thread pool.
// Only http(s) addresses are fetched; anything else, a network error or a cancel ends the
// response with an error. Safe to call on the engine's picture thread; the result always
// arrives later.
QQuickImageResponse* fetchNetworkPicture(QNetworkRequest request, PictureDecoder decode);

}  // namespace veltro
