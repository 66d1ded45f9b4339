/*
 * Runs the attach menu's actions as coroutines. A short public method starts one detached, and its
 * partner waits for a dialog, a permission or a position, then passes the result to the chat's
 * tray, the synchronisation service or the live location service. The coroutines can outlast the
 * menu object, so an OwnerGuard in their own frame is asked after a wait, before a member is
 * touched. The small helpers report an absent service by throwing, which the surrounding try turns
 * into a shown message. The poll takes a different path, through startSubmission, because its
 * outcome comes back through a callback.
 */
#include "features/conversation/ui/attach/attach_menu_state.h"

#include "core/async/owner_guard.h"
#include "core/async/start_detached.h"
#include "core/async/uncaught_error.h"
#include "core/logging/log_categories.h"
#include "core/ui/screen_services.h"
#include "core/ui/transient_messages.h"
#include "features/chats/data/live_location_service.h"
#include "features/chats/data/sync_service.h"
#include "features/chats/providers/chats_providers.h"
#include "features/conversation/ui/attachments/draft_picking.h"
#include "features/conversation/ui/composer/composer_state.h"
#include "features/media/media_picker.h"
#include "features/media/media_providers.h"
#include "platform/geolocation.h"

#include <chrono>
#include <stdexcept>

namespace veltro {

namespace {

// A free coroutine with parameters by value: they live in its own frame, so a send in progress
// refers to nothing in the menu that started it.
QCoro::Task<void> sendPoll(std::shared_ptr<SyncService> sync, QString chatId, PollDraft draft) {
    // Thrown inside the coroutine, so it ends up in the returned task and the submission fails
    // like any other, instead of the exception leaving createPoll(). It precedes the try, so the
    // log line below is not written for it.
    if (!sync) throw std::runtime_error("poll: nobody signed in");
    // The service is held here until the send ends, even when the session lets it go.
    try {
        co_await sync->sendPoll(chatId, draft.question, draft.options, draft.multi,
                                draft.anonymous);
    } catch (...) {
        qCDebug(lcScreens).noquote() << QStringLiteral("attach: poll not sent: ") +
                                            describeException(std::current_exception());
        // Passed on after logging: if it were swallowed here, the task would end normally and the
        // poll would count as sent.
        throw;
    }
}

// The two-string form of arg() fills both places in one pass, so a percent sign with a digit
// inside the error text is left alone. "pick" and "timeout" give "attach: pick failed: timeout".
void logFailure(const QString& what, const QString& error) {
    qCDebug(lcScreens).noquote() << QStringLiteral("attach: %1 failed: %2").arg(what, error);
}

// Never returns null: callers may use the result at once, but must call this inside their try. The
// shared pointer they keep holds the service until their send ends.
std::shared_ptr<SyncService> syncOf(ChatsProviders* providers) {
    std::shared_ptr<SyncService> sync = providers ? providers->syncService() : nullptr;
    if (!sync) throw std::runtime_error("nobody signed in");
    return sync;
}

std::shared_ptr<MediaPicker> pickerOf(MediaProviders* media) {
    if (!media) throw std::runtime_error("no media services");
    return media->mediaPicker();
}

// Both refusals count here, while only plain Denied is worth another request, as
// runShareLocation() does before it asks this.
bool denied(platform::LocationPermission permission) {
    return permission == platform::LocationPermission::Denied ||
           permission == platform::LocationPermission::DeniedForever;
}

}  // namespace

AttachMenuState::AttachMenuState(ScreenServices* services, ChatsProviders* chats,
                                 MediaProviders* media, QObject* parent)
    : ChatsStateBase(services, chats, parent), m_media(media) {}

void AttachMenuState::classBegin() {
    // An object created from QML gets no constructor arguments, so the services are looked up
    // here. One given to the constructor is kept. This comes before the base's step so that
    // m_media is already set for whatever that step sets off.
    if (!m_media) m_media = MediaProviders::forObject(this);
    ChatsStateBase::classBegin();
}

void AttachMenuState::setChatId(const QString& chatId) {
    if (chatId == m_chatId) return;
    m_chatId = chatId;
    emit chatIdChanged();
}

void AttachMenuState::setComposer(ComposerState* composer) {
    if (composer == m_composer) return;
    m_composer = composer;
    emit composerChanged();
}

// Called only once there is a file, a video or a position to send, so a cancelled dialog or a
// refused permission leaves the reply in the composer. With no composer, or one already destroyed,
// the message goes out as no reply.
std::optional<qint64> AttachMenuState::takeReplyTarget() {
    return m_composer ? m_composer->takeReplyTarget() : std::nullopt;
}

void AttachMenuState::showProgress(const QString& text) const {
    if (services() && services()->messages()) services()->messages()->showProgress(text);
}

void AttachMenuState::pickIntoDraft() {
    startDetached(runPickIntoDraft(),
                  [](const QString& error) { logFailure(QStringLiteral("pick"), error); });
}

QCoro::Task<> AttachMenuState::runPickIntoDraft() {
    const OwnerGuard menu(this);
    // Holds the guard by reference, which is sound because the guard sits in this coroutine's
    // frame and the frame stays alive while the pick below is awaited.
    const std::function<bool()> stillShown = [&menu] { return !menu.gone(); };
    // The namespace is spelled out because the member function of the same name would otherwise
    // hide the free one.
    const QString notice = co_await veltro::pickIntoDraft(m_media, m_chatId, stillShown);
    // The pick answers with a text even when the menu has gone, so the guard is asked before
    // showMessage(), which needs this object.
    if (!notice.isEmpty() && !menu.gone()) showMessage(notice);
}

void AttachMenuState::pickAndSendFile() {
    startDetached(runPickAndSendFile(),
                  [](const QString& error) { logFailure(QStringLiteral("file"), error); });
}

QCoro::Task<> AttachMenuState::runPickAndSendFile() {
    const OwnerGuard menu(this);
    std::exception_ptr failure;
    try {
        // Trimmed, so "  hi " becomes "hi", and a text of spaces alone becomes empty and is sent
        // as no caption at all.
        const QString caption = m_composer ? m_composer->text().trimmed() : QString();
        const std::shared_ptr<MediaPicker> picker = pickerOf(m_media);
        const std::optional<PickedMedia> file = co_await picker->pickFile();
        // A cancelled dialog leaves the composer as it was.
        if (!file || menu.gone()) co_return;
        const std::optional<qint64> replyToSeq = takeReplyTarget();
        if (m_composer) m_composer->takeCaption();
        const std::shared_ptr<SyncService> sync = syncOf(chats());
        const std::optional<QString> withCaption =
            caption.isEmpty() ? std::nullopt : std::optional<QString>(caption);
        co_await sync->sendFile(m_chatId, *file, withCaption, replyToSeq);
        if (menu.gone()) co_return;
        emit sentToBottom();
    } catch (...) {
        // Only a real failure gets this far: the co_return for a cancelled dialog leaves the whole
        // coroutine, so no message is shown for it.
        failure = std::current_exception();
    }
    // A file over the size limit is reported with the refusal's own text. Other errors, including
    // the ones thrown by pickerOf() and syncOf(), get the general text given here.
    if (failure && !menu.gone())
        showMessage(pickFailureText(failure, QStringLiteral("Не удалось прикрепить медиа")));
}

void AttachMenuState::recordVideoNote() {
    startDetached(runRecordVideoNote(),
                  [](const QString& error) { logFailure(QStringLiteral("round video"), error); });
}

QCoro::Task<> AttachMenuState::runRecordVideoNote() {
    const OwnerGuard menu(this);
    std::exception_ptr failure;
    try {
        const std::shared_ptr<MediaPicker> picker = pickerOf(m_media);
        const std::optional<PickedMedia> note = co_await picker->pickVideoNote();
        // Cancelling is an empty result, not an error. The guard is asked in the same step because
        // the next line reads m_composer.
        if (!note || menu.gone()) co_return;
        const std::optional<qint64> replyToSeq = takeReplyTarget();
        const std::shared_ptr<SyncService> sync = syncOf(chats());
        co_await sync->sendVideoNote(m_chatId, *note, replyToSeq);
        if (menu.gone()) co_return;
        emit sentToBottom();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && !menu.gone()) {
        showMessage(
            pickFailureText(failure, QStringLiteral("Не удалось записать видео-сообщение")));
    }
}

void AttachMenuState::shareLocation() {
    startDetached(runShareLocation(),
                  [](const QString& error) { logFailure(QStringLiteral("location"), error); });
}

QCoro::Task<> AttachMenuState::runShareLocation() {
    const OwnerGuard menu(this);
    bool failed = false;
    try {
        ChatsProviders* providers = chats();
        platform::Geolocation* geolocation = providers ? providers->geolocation() : nullptr;
        if (!geolocation) throw std::runtime_error("no position source");
        platform::LocationPermission permission = co_await geolocation->checkPermission();
        // Asks the user only when a request can still change the answer. DeniedForever skips this
        // and goes straight to the message below.
        if (permission == platform::LocationPermission::Denied)
            permission = co_await geolocation->requestPermission();
        // One check serves both waits above, since nothing between them touches the menu.
        if (menu.gone()) co_return;
        if (denied(permission)) {
            showMessage(QStringLiteral("Нет доступа к геопозиции"));
            co_return;
        }
        // Shown only after the permission is settled, so a refusal is not preceded by a progress
        // text.
        showProgress(QStringLiteral("Определяю геопозицию…"));
        const platform::GeoPosition position = co_await geolocation->currentPosition();
        if (menu.gone()) co_return;
        const std::optional<qint64> replyToSeq = takeReplyTarget();
        const std::shared_ptr<SyncService> sync = syncOf(chats());
        co_await sync->sendLocation(m_chatId, position.latitude, position.longitude, replyToSeq);
        if (menu.gone()) co_return;
        emit sentToBottom();
    } catch (...) {
        logFailure(QStringLiteral("location"), describeException(std::current_exception()));
        // A flag is enough, unlike the kept exception of the file and video sends, because the
        // text shown does not depend on the error.
        failed = true;
    }
    if (failed && !menu.gone()) showMessage(QStringLiteral("Не удалось определить геопозицию"));
}

void AttachMenuState::startLiveLocation(int minutes) {
    startDetached(runStartLiveLocation(minutes),
                  [](const QString& error) { logFailure(QStringLiteral("live location"), error); });
}

// A share that could not start, also for want of a position, is told the same way.
QCoro::Task<> AttachMenuState::runStartLiveLocation(int minutes) {
    const OwnerGuard menu(this);
    showProgress(QStringLiteral("Запускаю трансляцию…"));
    ChatsProviders* providers = chats();
    const std::shared_ptr<LiveLocationService> live =
        providers ? providers->liveLocationService() : nullptr;
    // Stays false when there is no service, when start() answers false and when it throws, so
    // these three cases share the one message at the end.
    bool started = false;
    try {
        if (live) {
            QCoro::Task<bool> starting = live->start(m_chatId, std::chrono::minutes(minutes));
            started = co_await std::move(starting);
        }
    } catch (...) {
        logFailure(QStringLiteral("live location"), describeException(std::current_exception()));
    }
    // From here on signals and messages need the object. The share itself is not undone when the
    // menu has gone.
    if (menu.gone()) co_return;
    if (started) {
        emit sentToBottom();
    } else {
        showMessage(QStringLiteral("Не удалось начать трансляцию геопозиции"));
    }
}

void AttachMenuState::createPoll(const PollDraft& draft) {
    ChatsProviders* providers = chats();
    if (!providers || m_chatId.isEmpty()) return;
    std::shared_ptr<SyncService> sync = providers->syncService();
    const QString chatId = m_chatId;
    // The work captures copies instead of this. The lambda is not a coroutine itself: it only
    // calls sendPoll(), which copies the values into its frame, so the task does not depend on the
    // lambda's captures staying alive.
    startSubmission({
        .work = [sync, chatId, draft] { return sendPoll(sync, chatId, draft); },
        .finished =
            [this](bool succeeded) {
                // False also covers a missing sync service, since sendPoll() throws for it.
                if (succeeded) {
                    emit pollSent();
                } else {
                    showMessage(QStringLiteral("Не удалось создать голосование"));
                }
            },
    });
}

}  // namespace veltro
