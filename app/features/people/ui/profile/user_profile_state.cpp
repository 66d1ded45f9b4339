/*
 * Fills a user's profile sheet and carries out its actions. The name and contact texts come from
 * shownUser(), which chooses between the opener's record and the profile watched by id; follow()
 * renews that profile and the watched chat when an id changes. Opening a dialog, calling and
 * blocking go through runAction() as submissions, while muting goes directly to the sync service.
 * Actions that can outlast the sheet take the message display before their first wait and touch
 * the sheet afterwards only under a check or through openServerChat().
 */
#include "features/people/ui/profile/user_profile_state.h"

#include "core/async/owner_guard.h"
#include "core/async/start_detached.h"
#include "core/logging/log_categories.h"
#include "core/router/app_router.h"
#include "core/ui/transient_messages.h"
#include "features/calls/ui/call_permission_feedback.h"
#include "features/chats/format/chat_format.h"
#include "features/chats/providers/chats_providers.h"
#include "features/chats/providers/presence_state.h"
#include "features/chats/ui/shell/chat_opening.h"
#include "features/chats/ui/shell/server_chat_opening.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJSValue>
#include <QJsonObject>

namespace veltro {

namespace {
const QString kOpenDialogFailed = QStringLiteral("Не удалось открыть диалог");

// The opener's user record; none for null or anything that is not a record of a user.
std::optional<User> userFrom(QVariant value) {
    // An object made in QML script can arrive wrapped in a QJSValue. Unwrapped it is a plain map;
    // left wrapped it would fail the type check below.
    if (value.canConvert<QJSValue>()) value = value.value<QJSValue>().toVariant();
    if (value.typeId() != QMetaType::QVariantMap) return std::nullopt;
    try {
        return User::fromJson(fromQJson(QJsonObject::fromVariantMap(value.toMap())));
    } catch (const std::exception& error) {
        qCDebug(lcScreens).noquote()
            << "profile sheet: the given user is unreadable:" << error.what();
        return std::nullopt;
    }
}

}  // namespace

// With providers given directly the sheet counts as complete from the start, since
// componentComplete() is a call the QML engine makes for objects it creates. The flag has to be
// set before attaching, because attach() ends in follow(), which does nothing without it.
UserProfileState::UserProfileState(ScreenServices* services, ChatsProviders* chats, QObject* parent)
    : ChatsStateBase(services, chats, parent), m_complete(chats != nullptr) {
    attachOnce();
}

// Needs the providers to be present, as chats() is dereferenced here without a check.
void UserProfileState::attach() {
    m_blockedList = ModerationProviders::of(*chats()).blockedUsers();
    connect(m_blockedList.get(), &AsyncState::changed, this, &UserProfileState::refreshBlocked);
    // The signal speaks of one user at a time, and the others are dropped. The id is compared when
    // the signal arrives, so this connection stays right after the user id changes.
    m_presenceChanged = connect(chats()->presence(), &PresenceState::presenceChanged, this,
                                [this](const QString& userId) {
                                    if (userId == m_userId) emit presenceChanged();
                                });
    refreshBlocked();
    follow();
}

// QML sets the inputs one after another, and follow() returns early until now; the finished set is
// then followed once instead of once per input.
void UserProfileState::componentComplete() {
    m_complete = true;
    follow();
}

void UserProfileState::setUserId(const QString& userId) {
    if (userId == m_userId) return;
    m_userId = userId;
    emit inputsChanged();
    follow();
}

// The record is only shown, not watched, so follow() isn't needed. An unreadable one clears the
// record given before.
void UserProfileState::setUser(const QVariant& user) {
    m_userInput = user;
    m_given = userFrom(user);
    emit inputsChanged();
    emit shownChanged();
}

void UserProfileState::setChatId(const QString& chatId) {
    if (chatId == m_chatId) return;
    m_chatId = chatId;
    emit inputsChanged();
    follow();
}

// Watches the fresh profile, the dialog's stored chat and the presence of the inputs.
void UserProfileState::follow() {
    if (!m_complete || !chats()) return;
    // Both connections are cut by their handles before the pointers change, or the old user's
    // profile and chat would keep reporting here. On the first call the handles are empty and
    // nothing is disconnected.
    disconnect(m_profileChanged);
    disconnect(m_chatChanged);
    m_profile = m_userId.isEmpty() ? nullptr : chats()->userProfile(m_userId);
    if (m_profile) {
        m_profileChanged =
            connect(m_profile.get(), &AsyncState::changed, this, &UserProfileState::shownChanged);
    }
    m_chat = m_chatId.isEmpty() ? nullptr : chats()->chat(m_chatId);
    if (m_chat) {
        m_chatChanged =
            connect(m_chat.get(), &AsyncState::changed, this, &UserProfileState::mutedChanged);
    }
    // Reported even when nothing new has loaded: a profile or chat that already holds its value
    // may send no further change, and presence and block state belong to the new id.
    emit shownChanged();
    emit presenceChanged();
    emit mutedChanged();
    refreshBlocked();
}

const User* UserProfileState::shownUser() const {
    // A loaded profile wins over the opener's record, which fills the sheet until then and also
    // when loading gives no value. The pointer leads into one of the two, so it must not be kept
    // across follow() or setUser().
    if (m_profile && m_profile->hasValue()) return m_profile->value();
    return m_given ? &*m_given : nullptr;
}

QString UserProfileState::displayName() const {
    const User* user = shownUser();
    if (!user) return {};
    return user->name.isEmpty() ? user->username : user->name;
}

// The name, else "@" and the username: a user known only by the username shows it once.
QString UserProfileState::title() const {
    // With no user known yet the title is a bare "@".
    const User* user = shownUser();
    if (user && !user->name.isEmpty()) return user->name;
    return QStringLiteral("@") + (user ? user->username : QString());
}

QString UserProfileState::usernameLine() const {
    const User* user = shownUser();
    // Empty whenever title() already shows the username. Name "Anna" with username "anna" gives
    // the title "Anna" and the line "@anna"; without the name the title is "@anna" and this line
    // stays empty.
    if (!user || user->name.isEmpty() || user->username.isEmpty()) return {};
    return QStringLiteral("@") + user->username;
}

QString UserProfileState::avatarKey() const {
    const User* user = shownUser();
    return user ? user->avatarKey.value_or(QString()) : QString();
}

QString UserProfileState::bio() const {
    const User* user = shownUser();
    return user ? user->bio.value_or(QString()) : QString();
}

QString UserProfileState::phone() const {
    const User* user = shownUser();
    return user ? user->phone.value_or(QString()) : QString();
}

QString UserProfileState::publicEmail() const {
    const User* user = shownUser();
    return user ? user->publicEmail.value_or(QString()) : QString();
}

bool UserProfileState::ownProfile() const {
    // An empty user id is never the own profile, even if the current user's id were empty as well.
    return chats() && !m_userId.isEmpty() && m_userId == chats()->currentUserId();
}

QString UserProfileState::presenceText() const {
    if (!chats() || ownProfile()) return {};
    const std::optional<Presence> presence = chats()->presence()->presence(m_userId);
    if (!presence) return {};
    std::optional<QDateTime> lastSeen;
    // Converted to local time to match the local "now" passed beside it.
    if (presence->lastSeenAt) lastSeen = presence->lastSeenAt->toLocal();
    return formatPresenceSubtitle(presence->online, lastSeen, QDateTime::currentDateTime());
}

bool UserProfileState::online() const {
    if (!chats() || ownProfile()) return false;
    const std::optional<Presence> presence = chats()->presence()->presence(m_userId);
    return presence && presence->online;
}

// A chat not stored yet counts as not muted.
bool UserProfileState::muted() const {
    // Three cases end here: no chat is watched, its value has not loaded, or the loaded value says
    // that no such chat is stored.
    if (!m_chat || !m_chat->hasValue() || !*m_chat->value()) return false;
    return (*m_chat->value())->muted;
}

// Blocked only by a loaded list that holds the user; loading or a failure counts as not blocked.
void UserProfileState::refreshBlocked() {
    // Starts from false at each run, so that after a change of user the previous one's block is
    // not carried over.
    bool blocked = false;
    if (m_blockedList && m_blockedList->hasValue()) {
        for (const BlockedUser& user : *m_blockedList->value()) {
            if (user.id == m_userId) blocked = true;
        }
    }
    assignProperty(this, m_blocked, blocked, &UserProfileState::blockedChanged);
}

ProfileCalls UserProfileState::calls() {
    // The set functions count only as a pair; if either is missing, both come from the call
    // service.
    if (m_calls.checkPermissions && m_calls.start) return m_calls;
    CallService* service = &CallService::forObject(this);
    return {[service](bool video) { return service->checkCallPermissions(video); },
            [service](QString chatId, QString userId, QString peerName, bool video) {
                return service->startCall(std::move(chatId), std::move(userId), std::move(peerName),
                                          video);
            }};
}

// One waiting action at a time; each one reports its own failure.
void UserProfileState::runAction(std::function<QCoro::Task<void>()> work) {
    // Without a user id there is nobody to act on, so the dialog, call and block actions end here
    // silently.
    if (!chats() || m_userId.isEmpty()) return;
    startSubmission({.work = std::move(work)});
}

void UserProfileState::openDialog() {
    runAction([this] { return runOpenDialog(); });
}

QCoro::Task<void> UserProfileState::runOpenDialog() {
    // Taken first, so that a failure still shows after the sheet is gone.
    QPointer<TransientMessages> messages = services() ? services()->messages() : nullptr;
    // A QPointer turns null when its target is destroyed, so the use after the wait can test it.
    QPointer<Router> router = services() ? services()->router() : nullptr;
    // Not stored: the conversation opens with the id and the title alone.
    ServerChatOpening opening{.fetch = dialogWith(m_userId),
                              .storing = ChatStoring::never,
                              .route = [this, router](const QString& chatId, const QString& title) {
                                  emit closeRequested();
                                  if (router) pushChat(*router, chatId, title);
                              }};
    // The failure is caught here and shown as a message, so the submission itself ends normally.
    try {
        QCoro::Task<std::optional<Chat>> opened = openServerChat(this, chats(), std::move(opening));
        co_await std::move(opened);
    } catch (const std::exception& error) {
        qCDebug(lcScreens).noquote() << "profile sheet: no dialog:" << error.what();
        if (messages) messages->show(kOpenDialogFailed);
    }
}

void UserProfileState::call(bool video) {
    runAction([this, video] { return runCall(video); });
}

QCoro::Task<void> UserProfileState::runCall(bool video) {
    // Tells after a wait whether the sheet still exists; members may be read again only once it
    // has been asked.
    const OwnerGuard sheet(this);
    QPointer<TransientMessages> messages = services() ? services()->messages() : nullptr;
    // The inputs are copied before the first wait, so the call goes to the user shown at the tap
    // even if the sheet gets another user meanwhile.
    const QString userId = m_userId;
    const QString peerName = displayName();
    const ProfileCalls calls = this->calls();
    // A chat id given by the opener is used as it is; only an empty one costs a request for the
    // dialog.
    QString chatId = m_chatId;
    if (chatId.isEmpty()) {
        // Only the dialog's id is wanted: nothing is stored or opened.
        ServerChatOpening finding{.fetch = dialogWith(userId), .storing = ChatStoring::never};
        std::optional<Chat> dialog;
        try {
            QCoro::Task<std::optional<Chat>> found =
                openServerChat(this, chats(), std::move(finding));
            dialog = co_await std::move(found);
        } catch (const std::exception& error) {
            qCDebug(lcScreens).noquote() << "profile sheet: no dialog to call in:" << error.what();
            if (messages) messages->show(kOpenDialogFailed);
            co_return;
        }
        if (!dialog) co_return;  // the sheet is gone
        chatId = dialog->id;
    }
    QCoro::Task<CallPermissionResult> check = calls.checkPermissions(video);
    const CallPermissionResult permission = co_await std::move(check);
    // Must come before the lines below, which pass the sheet on or emit its signal. A permission
    // granted after the sheet has gone starts no call.
    if (sheet.gone()) co_return;
    if (permission != CallPermissionResult::Granted) {
        QCoro::Task<void> explaining =
            handleCallPermissionResult(this, permission, video, messages);
        co_await std::move(explaining);
        co_return;
    }
    // The sheet may be destroyed from here on, so the rest uses only local values, including the
    // copied call functions.
    emit closeRequested();
    QCoro::Task<bool> start = calls.start(chatId, userId, peerName, video);
    const bool started = co_await std::move(start);
    if (!started && messages) {
        messages->show(
            QStringLiteral("Не удалось начать звонок (нет доступа к камере/микрофону?)"));
    }
}

// Sends the opposite of what the store holds. A chat not stored yet counts as unmuted, so the
// first tap sends true. This doesn't pass through runAction(), so a waiting dialog or call doesn't
// hold it up.
void UserProfileState::toggleMute() {
    if (m_chatId.isEmpty() || !chats()) return;
    const std::shared_ptr<SyncService> sync = chats()->syncService();
    if (!sync) return;
    // The store changes at once and the tile follows it; a refusal is rolled back there.
    startDetached(sync->setChatState(m_chatId, std::nullopt, !muted(), std::nullopt),
                  [](const QString& error) {
                      qCDebug(lcScreens).noquote() << "profile sheet: mute failed:" << error;
                  });
}

void UserProfileState::toggleBlock() {
    // Read at the tap and passed along, so that the request and the message after it agree even if
    // the block list reloads during the wait.
    const bool wasBlocked = m_blocked;
    runAction([this, wasBlocked] { return runToggleBlock(wasBlocked); });
}

QCoro::Task<void> UserProfileState::runToggleBlock(bool wasBlocked) {
    QPointer<TransientMessages> messages = services() ? services()->messages() : nullptr;
    // Held weakly, since the providers may be gone when the request returns; it is tested again
    // before the list is invalidated.
    QPointer<ModerationProviders> moderation = &ModerationProviders::of(*chats());
    const QString userId = m_userId;
    try {
        ModerationApi& api = moderation->api();
        QCoro::Task<void> request = wasBlocked ? api.unblock(userId) : api.block(userId);
        co_await std::move(request);
    } catch (const std::exception& error) {
        qCDebug(lcScreens).noquote() << "profile sheet: block change failed:" << error.what();
        if (messages) messages->show(QStringLiteral("Не удалось выполнить действие"));
        co_return;
    }
    // m_blocked is not flipped here. It follows the block list, whose change signal runs
    // refreshBlocked().
    if (moderation) moderation->invalidateBlockedUsers();
    if (messages) {
        messages->show(wasBlocked ? QStringLiteral("Пользователь разблокирован")
                                  : QStringLiteral("Пользователь заблокирован"));
    }
}

void UserProfileState::search() {
    emit closeRequested();
    emit searchRequested();
}

void UserProfileState::editProfile() {
    emit closeRequested();
    // Without a router the sheet is only asked to close.
    if (services() && services()->router())
        services()->router()->push(QStringLiteral("/settings/profile"));
}

void UserProfileState::copy(const QString& value, const QString& label) {
    if (auto* clipboard = QGuiApplication::clipboard()) clipboard->setText(value);
    // The ending is a masculine singular form, so the label must be such a noun: "Телефон" gives
    // "Телефон скопирован".
    showMessage(label + QStringLiteral(" скопирован"));
}

}  // namespace veltro
