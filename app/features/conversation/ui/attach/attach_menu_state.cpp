#include "features/conversation/ui/attach/attach_menu_state.h"

#include "core/async/uncaught_error.h"
#include "core/logging/log_categories.h"
#include "features/chats/data/sync_service.h"
#include "features/chats/providers/chats_providers.h"

#include <stdexcept>

namespace veltro {

namespace {

QCoro::Task<void> sendPoll(std::shared_ptr<SyncService> sync, QString chatId, PollDraft draft) {
    if (!sync) throw std::runtime_error("poll: nobody signed in");
    // The service is held here until the send ends, even when the session lets it go.
    try {
        co_await sync->sendPoll(chatId, draft.question, draft.options, draft.multi,
                                draft.anonymous);
    } catch (...) {
        qCDebug(lcScreens).noquote() << QStringLiteral("attach: poll not sent: ") +
                                            describeException(std::current_exception());
        throw;
    }
}

}  // namespace

AttachMenuState::AttachMenuState(ScreenServices* services, ChatsProviders* chats, QObject* parent)
    : ChatsStateBase(services, chats, parent) {}

void AttachMenuState::setChatId(const QString& chatId) {
    if (chatId == m_chatId) return;
    m_chatId = chatId;
    emit chatIdChanged();
}

void AttachMenuState::createPoll(const PollDraft& draft) {
    ChatsProviders* providers = chats();
    if (!providers || m_chatId.isEmpty()) return;
    std::shared_ptr<SyncService> sync = providers->syncService();
    const QString chatId = m_chatId;
    startSubmission({
        .work = [sync, chatId, draft] { return sendPoll(sync, chatId, draft); },
        .finished =
            [this](bool succeeded) {
                if (succeeded) {
                    emit pollSent();
                } else {
                    showMessage(QStringLiteral("Не удалось создать голосование"));
                }
            },
    });
}

}  // namespace veltro
