#pragma once

#include "core/api/one_shot.h"
#include "features/media/upload_service.h"

#include <memory>

namespace veltro::test {

// Uploads that answer "att-1" at once, or, with `hold`, when the test finishes `released`.
class HeldUploads : public UploadService {
public:
    bool hold = false;
    int calls = 0;
    Progress progress;
    std::shared_ptr<OneShot> released = std::make_shared<OneShot>();

    QCoro::Task<QString> upload(UploadItem, Progress onProgress) override {
        ++calls;
        progress = onProgress;
        if (hold) {
            const std::shared_ptr<OneShot> gate = released;
            co_await gate->wait();
        }
        co_return QStringLiteral("att-1");
    }
};

}  // namespace veltro::test
