#include "features/conversation/ui/attachments/draft_picking.h"

#include "features/media/drafts/media_draft_controller.h"
#include "features/media/media_picker.h"
#include "features/media/media_providers.h"

#include <stdexcept>

namespace veltro {

QCoro::Task<> pickIntoDraft(QPointer<MediaProviders> media, QString chatId, std::function<bool()> stillShown) {
    if (!media) throw std::runtime_error("no media services");
    const std::shared_ptr<MediaPicker> picker = media->mediaPicker();
    const QList<PickedMedia> picked = co_await picker->pickMultipleMedia();
    if (picked.isEmpty() || !stillShown() || !media) co_return;
    media->mediaDraft(chatId)->addAll(picked);
}

QString pickFailureText(std::exception_ptr failure, const QString& fallback) {
    try {
        std::rethrow_exception(failure);
    } catch (const MediaTooLargeException& refused) {
        return refused.message;
    } catch (...) {
        return fallback;
    }
}

}  // namespace veltro
