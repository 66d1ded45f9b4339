#pragma once

#include <QUrl>

namespace veltro::platform {

// Whether `url` is an http(s) address with a host: the only kind of outside address the media
// views fetch or play and the URL opener hands on.
inline bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

}  // namespace veltro::platform
