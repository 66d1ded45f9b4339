/*
 * Turns one call from the sheet into one or more report requests, sent in turn by a coroutine that
 * may outlive the object. send() starts runSend() detached; runSend() copies the target out of the
 * members, waits for each request before the next and reduces the outcome to one flag. That flag
 * picks the closing message, and `ended` comes last, if the object still exists.
 */
#include "features/moderation/ui/report_sheet_state.h"

#include "core/async/owner_guard.h"
#include "core/async/start_detached.h"
#include "core/logging/log_categories.h"
#include "core/ui/transient_messages.h"
#include "features/chats/providers/chats_providers.h"
#include "features/moderation/data/report_reasons.h"
#include "features/moderation/moderation_providers.h"

#include <QPointer>

#include <stdexcept>

namespace veltro {

namespace {
// An empty id means the target has no such part, so the request gets an absent value instead of an
// empty string.
std::optional<QString> given(const QString& id) {
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}
}  // namespace

ReportSheetState::ReportSheetState(ScreenServices* services, ChatsProviders* chats, QObject* parent)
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

// The strings are taken by value because send() returns at the first suspension, when the caller's
// references may no longer be valid.
QCoro::Task<void> ReportSheetState::runSend(QString reasonCode, QString comment) {
    const OwnerGuard sheet(this);
    // Taken first: the message shows on the window after the sheet and its state are gone.
    QPointer<TransientMessages> messages = services() ? services()->messages() : nullptr;
    // Stays false when there is no session, so that case also ends with the failure message and
    // `ended`.
    bool sent = false;
    if (chats()) {
        // A report without a message, or one per message; all taken before the first request,
        // as the sheet may go while they run.
        const QPointer<ChatsProviders> session = chats();
        const QString type = m_targetType;
        const std::optional<QString> userId = given(m_targetUserId);
        const std::optional<QString> chatId = given(m_targetChatId);
        QList<std::optional<QString>> messageIds;
        for (const QString& id : std::as_const(m_targetMessageIds)) messageIds.append(given(id));
        // Ids "a" and "b" give two requests; an empty list gives one request, whose message id is
        // absent.
        if (messageIds.isEmpty()) messageIds.append(std::nullopt);
        try {
            for (const std::optional<QString>& messageId : messageIds) {
                // The session can end during the previous wait; the throw then takes the same path
                // as a failed request.
                if (!session) throw std::runtime_error("the session has ended");
                QCoro::Task<void> request = ModerationProviders::of(*session).api().report(
                    type, reasonCode, comment, userId, chatId, messageId);
                co_await std::move(request);
            }
            // Reached after the last request: with three messages and an error on the second, the
            // third is not sent and the failure message shows.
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
