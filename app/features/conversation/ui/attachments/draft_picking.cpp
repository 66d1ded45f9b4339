/*
 * Opens the picker, puts what was chosen into the chat's tray and answers with a text for the user
 * instead of throwing. The attach menu and the tray share this path, and the menu's direct sends
 * reuse the mapping from exception to text.
 */
#include "features/conversation/ui/attachments/draft_picking.h"

#include "features/media/drafts/media_draft_controller.h"
#include "features/media/media_picker.h"
#include "features/media/media_providers.h"

#include <stdexcept>

namespace veltro {

namespace {
const QString kPickFailed = QStringLiteral("Не удалось выбрать медиа");
}

QCoro::Task<QString> pickIntoDraft(QPointer<MediaProviders> media, QString chatId,
                                   std::function<bool()> stillShown) {
    MultiplePick picked;
    std::exception_ptr failure;
    try {
        // Thrown inside the try so that absent services end in the same text as a failed dialog.
        if (!media) throw std::runtime_error("no media services");
        const std::shared_ptr<MediaPicker> picker = media->mediaPicker();
        picked = co_await picker->pickMultipleMedia();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) co_return pickFailureText(failure, kPickFailed);
    // The dialog may have been open for long, so both the screen and the media services are
    // checked again; the QPointer turns null if the services were destroyed meanwhile.
    if (!picked.items.isEmpty() && stillShown() && media)
        media->mediaDraft(chatId)->addAll(picked.items);
    // A partial success does both: with two photos read and one unreadable, the two are added and
    // the text is still returned.
    co_return picked.unreadablePhotos > 0 ? kPickFailed : QString();
}

// Rethrows to choose by exception type. The pointer must not be null, so call this only after
// something was caught.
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
