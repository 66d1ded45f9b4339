#pragma once

#include "features/media/upload_item.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace veltro {

// Uploads the files of an item (an outbox item's or an avatar's) and answers the server's
// attachment id. An item that already has a non-empty `attachmentId` is answered with it at
// once; an item without `localPath` fails. REST failures arrive as ApiException.
class UploadService {
public:
    using Progress = std::function<void(double fraction)>;

    virtual ~UploadService() = default;
    virtual QCoro::Task<QString> upload(UploadItem item, Progress onProgress = nullptr) = 0;
};

}  // namespace veltro

namespace veltro {

class MediaApi;

// Uploads through the media API: ticket, PUT of the file (and its thumbnail) to the signed
// addresses, completion.
class MediaUploadService : public UploadService {
public:
    explicit MediaUploadService(std::shared_ptr<MediaApi> api);
    QCoro::Task<QString> upload(UploadItem item, Progress onProgress = nullptr) override;

private:
    std::shared_ptr<MediaApi> m_api;
};

}  // namespace veltro
