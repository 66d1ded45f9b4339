#include "features/moderation/ui/report_sheet_state.h"

#include "core/async/owner_guard.h"
#include "core/async/start_detached.h"
#include "core/logging/log_categories.h"
#include "core/ui/transient_messages.h"
#include "features/moderation/data/report_reasons.h"
#include "features/moderation/moderation_providers.h"

namespace veltro {

namespace {
std::optional<QString> given(const QString& id) {
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}
}  // namespace

ReportSheetState::ReportSheetState(ScreenServices* services, ChatsProviders* chats,
                                   QObject* parent)
    : ChatsStateBase(services, chats, parent) {}

QVariantList ReportSheetState::reasons() const {
    QVariantList rows;
    for (const ReportReason& reason : reportReasons()) {
        rows.append(QVariantMap{{QStringLiteral("code"), reason.code},
                                {QStringLiteral("label"), reason.label}});
    }
    return rows;
}

void ReportSheetState::send(const QString& reasonCode, const QString& comment) {
    startDetached(runSend(reasonCode, comment));
}

QCoro::Task<void> ReportSheetState::runSend(QString reasonCode, QString comment) {
    const OwnerGuard sheet(this);
    // Taken first: the message shows on the window after the sheet and its state are gone.
    QPointer<TransientMessages> messages = services() ? services()->messages() : nullptr;
    bool sent = false;
    if (chats()) {
        try {
            QCoro::Task<void> request = ModerationProviders::of(*chats()).api().report(
                m_targetType, reasonCode, comment, given(m_targetUserId), given(m_targetChatId),
                given(m_targetMessageId));
            co_await std::move(request);
            sent = true;
        } catch (const std::exception& error) {
            qCDebug(lcScreens).noquote() << "report: not sent:" << error.what();
        }
    }
    if (messages) {
        messages->show(sent ? QStringLiteral("Жалоба отправлена")
                            : QStringLiteral("Не удалось отправить жалобу"));
    }
    if (!sheet.gone()) emit ended();
}

}  // namespace veltro
