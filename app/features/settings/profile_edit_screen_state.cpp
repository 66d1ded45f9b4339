/*
 * Edits the current user's profile along two independent paths. Text fields are copied from the
 * user once and sent together by save, which leaves the screen on success. An avatar is saved as
 * soon as it is picked: upload, profile change, then a lookup of its address for display. Both
 * paths hand the server's user record to the authentication controller, so other users of that
 * controller see the change even if this screen has closed. Each path has its own running flag, so
 * a save and an upload may overlap.
 */
#include "features/settings/profile_edit_screen_state.h"

#include "core/api/api_exception.h"
#include "core/async/owner_guard.h"
#include "core/async/start_detached.h"
#include "core/data/date_time.h"
#include "core/logging/log_categories.h"
#include "core/router/app_router.h"
#include "core/ui/screen_services.h"
#include "features/auth/auth_controller.h"
#include "features/auth/data/auth_api.h"
#include "features/media/media_picker.h"
#include "features/media/media_url_cache.h"
#include "features/media/upload_service.h"
#include "features/settings/settings_services.h"

namespace veltro {

ProfileEditScreenState::ProfileEditScreenState(ScreenServices* services, SettingsServices* settings,
                                               QObject* parent)
    : SettingsStateBase(services, settings, parent) {
    if (services) attachOnce();
}

void ProfileEditScreenState::attach() {
    // The inputs are filled once; later changes of the user do not refill them.
    if (const User* u = user()) {
        // All fields are assigned before the first signal, so a handler reading several of them
        // sees one complete record.
        m_name = u->name;
        m_bio = u->bio.value_or(QString());
        m_phone = u->phone.value_or(QString());
        m_publicEmail = u->publicEmail.value_or(QString());
        m_avatarKey = u->avatarKey.value_or(QString());
        emit nameChanged();
        emit bioChanged();
        emit phoneChanged();
        emit publicEmailChanged();
        emit avatarChanged();
    }
    if (services() && services()->auth()) {
        // avatarName() can fall back on the user's name, so it may change with the user even
        // though the inputs are not refilled.
        connect(services()->auth(), &AuthController::stateChanged, this,
                &ProfileEditScreenState::avatarNameChanged);
    }
    emit avatarNameChanged();
    if (!m_avatarKey.isEmpty()) startDetached(resolveAvatarUrl(m_avatarKey));
}

void ProfileEditScreenState::setName(const QString& v) {
    if (v == m_name) return;
    m_name = v;
    emit nameChanged();
    emit avatarNameChanged();
}

QString ProfileEditScreenState::avatarName() const {
    // While the name field is empty, the avatar keeps the stored name instead of going blank.
    if (!m_name.isEmpty()) return m_name;
    const User* u = user();
    return u ? u->name : QString();
}

QString ProfileEditScreenState::avatarSeed() const {
    const User* u = user();
    return u ? u->id : QString();
}

void ProfileEditScreenState::save() {
    if (m_saving) return;
    const QString name = m_name.trimmed();
    // The name was trimmed above, so one made of spaces alone is refused too, before the saving
    // flag is set.
    if (name.isEmpty()) {
        showMessage(QStringLiteral("Имя не может быть пустым"));
        return;
    }
    // Set before the coroutine starts, so a second call returns at once; runSave clears it after
    // success and failure alike if the screen still exists.
    setSaving(true);
    startDetached(runSave(name, m_bio.trimmed(), m_phone.trimmed(), m_publicEmail.trimmed()));
}

QCoro::Task<void> ProfileEditScreenState::runSave(QString name, QString bio, QString phone,
                                                  QString publicEmail) {
    const OwnerGuard screen(this);
    // The services are read before the first wait, because this object may be gone after it.
    std::shared_ptr<AuthApi> api = services() ? services()->authApi() : nullptr;
    QPointer<AuthController> auth = services() ? services()->auth() : nullptr;
    QString failure;
    try {
        if (!api) throw std::logic_error("no account API");
        // The third argument is the avatar key, left out here because runAvatarChange saves it
        // separately.
        User updated = co_await api->patchMe(name, bio, std::nullopt, phone, publicEmail);
        if (auth) auth->updateUser(updated);
    } catch (const ApiException& e) {
        failure = e.code() == QLatin1String("validation_error")
                      ? QStringLiteral("Проверьте телефон и email")
                      : QStringLiteral("Не удалось сохранить профиль");
    } catch (...) {
        failure = QStringLiteral("Не удалось сохранить профиль");
    }
    // Comes after the controller's update, so a finished save is kept there even when the screen
    // was closed meanwhile.
    if (screen.gone()) co_return;
    // An empty text stands for success; both catch branches set a non-empty one.
    if (!failure.isEmpty()) {
        showMessage(failure);
        setSaving(false);
        co_return;
    }
    setSaving(false);
    // The flag and this signal come before the pop, since leaving the screen may destroy this
    // object.
    emit saved();
    if (Router* router = services() ? services()->router() : nullptr; router && router->canPop())
        router->pop();
}

void ProfileEditScreenState::pickAvatar() {
    if (m_uploading) return;
    setUploading(true);
    startDetached(runAvatarChange());
}

QCoro::Task<void> ProfileEditScreenState::runAvatarChange() {
    const OwnerGuard screen(this);
    std::shared_ptr<AuthApi> api = services() ? services()->authApi() : nullptr;
    QPointer<AuthController> auth = services() ? services()->auth() : nullptr;
    std::shared_ptr<MediaPicker> picker;
    std::shared_ptr<UploadService> uploads;
    std::shared_ptr<MediaUrlCache> urls;
    if (settings()) {
        picker = settings()->members().mediaPicker;
        uploads = settings()->members().uploads;
        urls = settings()->members().mediaUrls;
    }
    std::optional<QString> newKey;
    bool failed = false;
    try {
        if (!picker || !uploads || !api) throw std::logic_error("no media services");
        const std::optional<PickedMedia> picked = co_await picker->pickPhoto();
        // Picking nothing is no failure: no message appears, the avatar stays, and the uploading
        // flag is cleared at the end.
        if (picked) {
            const UploadItem request = UploadItem::avatar(*picked, QStringLiteral("avatar_"));
            const QString id = co_await uploads->upload(request);
            // The upload must finish first, as its id becomes the avatar key in the profile.
            User updated = co_await api->patchMe(std::nullopt, std::nullopt, id);
            if (auth) auth->updateUser(updated);
            if (urls) urls->invalidate(id);
            // Set last, so a failed upload or profile change leaves the shown avatar untouched.
            newKey = id;
        }
    } catch (const std::exception& e) {
        qCDebug(lcProfile).noquote()
            << QStringLiteral("avatar change failed: ") + QString::fromUtf8(e.what());
        failed = true;
    } catch (...) {
        failed = true;
    }
    if (screen.gone()) co_return;
    if (failed) showMessage(QStringLiteral("Не удалось загрузить аватар"));
    if (newKey) {
        m_avatarKey = *newKey;
        // Cleared so that the previous picture's address is not shown under the new key while the
        // lookup runs.
        m_avatarUrl = QUrl();
        emit avatarChanged();
        startDetached(resolveAvatarUrl(*newKey));
    }
    setUploading(false);
}

QCoro::Task<void> ProfileEditScreenState::resolveAvatarUrl(QString key) {
    const OwnerGuard screen(this);
    std::shared_ptr<MediaUrlCache> urls = settings() ? settings()->members().mediaUrls : nullptr;
    if (!urls) co_return;
    try {
        const MediaUrls found = co_await urls->urls(key);
        // The avatar may change during the wait: if the lookup for the first key ends after a new
        // one was picked, its answer is dropped. gone() is tested first, so the member is not read
        // after destruction.
        if (screen.gone() || m_avatarKey != key) co_return;
        // Prefers the thumbnail and falls back on the full picture when there is none.
        m_avatarUrl = QUrl(found.thumbUrl.value_or(found.url));
        emit avatarChanged();
    } catch (const std::exception& e) {
        // A failed lookup is logged and not shown to the user; the address keeps its earlier
        // value.
        qCDebug(lcProfile).noquote()
            << QStringLiteral("avatar address failed: ") + QString::fromUtf8(e.what());
    }
}

}  // namespace veltro
