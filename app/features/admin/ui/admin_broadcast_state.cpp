/*
 * Sends one announcement to all users in two steps. send() trims the text and emits the question,
 * and answer() takes the remembered text and starts the submission. The delivered count returns
 * through a shared number, because the submission's task itself yields nothing.
 */
#include "features/admin/ui/admin_broadcast_state.h"

#include "features/admin/admin_providers.h"
#include "features/admin/ui/admin_texts.h"

#include <memory>

namespace veltro {

namespace {
// `delivered` is shared with the finished callback in answer(), which reads it after a success; a
// failed request throws before the number is written.
QCoro::Task<void> broadcastInto(AdminApi& api, QString text, std::shared_ptr<qint64> delivered) {
    QCoro::Task<qint64> request = api.broadcast(std::move(text));
    *delivered = co_await std::move(request);
}
}  // namespace

AdminBroadcastState::AdminBroadcastState(ScreenServices* services, ChatsProviders* chats,
                                         QObject* parent)
    : ChatsStateBase(services, chats, parent) {}

void AdminBroadcastState::setText(const QString& text) {
    assignProperty(this, m_text, text, &AdminBroadcastState::textChanged);
}

void AdminBroadcastState::send() {
    const QString trimmed = m_text.trimmed();
    if (trimmed.isEmpty() || busy()) return;
    // Kept apart from m_text, so an edit made while the question is open doesn't change what is
    // sent.
    m_asked = trimmed;
    emit confirmationRequested(
        QStringLiteral("Сообщение получат все пользователи в личном чате с «veltro».\n\n«") +
        trimmed + QStringLiteral("»"));
}

void AdminBroadcastState::answer(bool confirmed) {
    // Taking the text out closes the question: a second answer finds it empty and sends nothing.
    const QString text = std::exchange(m_asked, QString());
    if (!confirmed || text.isEmpty() || !chats()) return;
    AdminApi* api = &AdminProviders::of(*chats()).api();
    auto delivered = std::make_shared<qint64>(0);
    startSubmission({
        .work = [api, text, delivered] { return broadcastInto(*api, text, delivered); },
        .errorText = [](std::exception_ptr failure) { return admin_texts::errorMessage(failure); },
        .finished =
            [this, delivered](bool succeeded) {
                if (!succeeded) {
                    showMessage(error());  // the text stays for another attempt
                    return;
                }
                setText(QString());
                showMessage(QStringLiteral("Доставлено: ") + QString::number(*delivered));
            },
    });
}

}  // namespace veltro
