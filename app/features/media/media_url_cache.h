#pragma once

#include "features/media/media_urls.h"

#include <QCoroTask>
#include <QString>

namespace veltro {

// Signed download addresses per attachment id, cached until they expire, one shared request
// per id.
class MediaUrlCache {
public:
    virtual ~MediaUrlCache() = default;
    virtual QCoro::Task<MediaUrls> urls(QString attachmentId) = 0;
    // Forgets the cached addresses of the id (a request in flight is not touched), so that the
    // next lookup fetches fresh ones.
    virtual void invalidate(const QString& attachmentId) = 0;
};

}  // namespace veltro
