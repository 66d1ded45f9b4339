/*
 * Turns a media path or web address into the address an image provider answers to; an unknown
 * `fit` name counts as cover.
 */
#include "features/media/pictures/media_pictures.h"

#include "features/media/pictures/local_picture_provider.h"
#include "features/media/pictures/web_picture_provider.h"

namespace veltro {

QUrl MediaPictures::local(const QString& path, const QString& fit) const {
    return LocalPictureProvider::sourceFor(path, pictureFitOf(fit));
}

QUrl MediaPictures::web(const QUrl& url, const QString& fit, int attempt) const {
    return WebPictureProvider::sourceFor(url, pictureFitOf(fit), attempt);
}

}  // namespace veltro
