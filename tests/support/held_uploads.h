#pragma once

#include "core/api/one_shot.h"
#include "features/media/upload_service.h"

#include <memory>

namespace veltro::test {

// Uploads that answer `key` at once, or, with `hold`, when the test finishes `released`.
class HeldUploads : public UploadService {
public:
    QString key = QStringLiteral("att-1");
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
        const QString answer = key;
        co_return answer;
    }
};

}  // namespace veltro::test
