#pragma once

#include "core/async/async_value.h"
#include "features/media/media_api.h"
#include "features/media/media_url_cache.h"
#include "features/media/media_urls.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>

class QQmlEngine;

namespace veltro {

class ApiClient;
class MediaDraftController;
class MediaPicker;
class MediaStorage;
class UploadService;

namespace platform {
class AudioPlayback;
class AudioRecording;
class FileDialogs;
class MediaPlayer;
}  // namespace platform

struct MediaProvidersSettings {
    MediaApiSettings api{};
    std::chrono::milliseconds urlLifetime = ServerMediaUrlCache::defaultLifetime;
};

// The media services every screen shares: the media API over the process's REST client, the
// upload service, the picker over the media folder, and the signed download addresses through
// one cache. Built once by the composition root and installed per engine, so that QML elements
// (the avatar, the media bubbles) and state classes find them.
//
// The signed addresses belong to the signed-in user: resetUserData() (on every change of user)
// starts an empty cache, and no address of the previous account is handed out after it.
class MediaProviders : public QObject {
    Q_OBJECT
public:
    struct Inputs {
        std::shared_ptr<ApiClient> apiClient;
        platform::FileDialogs* fileDialogs = nullptr;  // null: the picker picks nothing
        std::shared_ptr<MediaStorage> storage;         // null: the application's media folder
        platform::MediaPlayer* mediaPlayer = nullptr;  // null: videos go undescribed and unplayed
        platform::AudioPlayback* audioPlayback = nullptr;    // null: voice messages do not play
        platform::AudioRecording* audioRecording = nullptr;  // null: no voice messages
    };
    using UrlsValue = AsyncValue<MediaUrls>;

    explicit MediaProviders(Inputs inputs, MediaProvidersSettings settings = {},
                            QObject* parent = nullptr);
    ~MediaProviders() override;

    std::shared_ptr<MediaApi> mediaApi() const { return m_api; }
    std::shared_ptr<UploadService> uploadService() const { return m_uploads; }
    std::shared_ptr<MediaPicker> mediaPicker() const { return m_picker; }
    // The media folder the picker writes into (voice messages are written there too).
    std::shared_ptr<MediaStorage> mediaStorage() const { return m_storage; }
    // The platform's audio recording, for the chat screens' voice recorders; may be null.
    platform::AudioRecording* audioRecording() const { return m_audioRecording; }
    // The one cache of signed addresses (for readers that ask it directly, e.g. a player).
    std::shared_ptr<MediaUrlCache> mediaUrlCache() const { return m_urlCache; }
    // The plug-ins the playing views make their players with; null when the host has none.
    platform::MediaPlayer* mediaPlayer() const { return m_mediaPlayer; }
    platform::AudioPlayback* audioPlayback() const { return m_audioPlayback; }

    // The attachment tray of a chat, made on first use and kept for the process while the same
    // user is signed in (leaving the chat keeps it, uploads and all).
    std::shared_ptr<MediaDraftController> mediaDraft(const QString& chatId);

    // The signed addresses of an attachment, asked of the cache on first use and then kept,
    // also after the last holder lets go, until invalidated or the user changes.
    std::shared_ptr<UrlsValue> mediaUrls(const QString& attachmentId);
    // Forgets the id's cached addresses and asks again; holders of the value see it load anew.
    void invalidateMediaUrls(const QString& attachmentId);
    // How a picture's signed address answered (see `PictureAddressWatch`). An attachment's
    // current address that is gone (403 or 404: the server no longer signs it so) has its
    // addresses asked for again, once until the picture at that address (the thumbnail or the
    // full one) loads again, so that a view whose fresh address fails too shows its failure
    // instead of asking on and on.
    void pictureAddressAnswered(const QUrl& address, bool gone);
    // Empties the cache and drops every chat's tray; every value handed out so far is dropped
    // (holders ask again after userDataReset).
    void resetUserData();

    // Also gives the engine the providers of round pictures (`RoundPictureProvider`), of the
    // media folder's pictures (`LocalPictureProvider`) and of pictures on the web
    // (`WebPictureProvider`).
    static void install(QQmlEngine& engine, MediaProviders& providers);
    // The providers of the engine that created `object`; null when none is installed.
    static MediaProviders* forObject(const QObject* object);

signals:
    void userDataReset();

private:
    struct AnswerRelay;
    struct AddressOwner {
        QString attachmentId;  // empty: no attachment has the address now
        bool thumb = false;
    };

    void fetch(const std::shared_ptr<UrlsValue>& value, const QString& attachmentId);
    AddressOwner ownerOf(const QUrl& address) const;

    std::shared_ptr<MediaStorage> m_storage;
    platform::AudioRecording* m_audioRecording;
    std::shared_ptr<MediaApi> m_api;
    std::shared_ptr<UploadService> m_uploads;
    std::shared_ptr<MediaPicker> m_picker;
    std::shared_ptr<MediaUrlCache> m_urlCache;
    platform::MediaPlayer* m_mediaPlayer;
    platform::AudioPlayback* m_audioPlayback;
    QHash<QString, std::shared_ptr<UrlsValue>> m_urls;
    QHash<QString, std::shared_ptr<MediaDraftController>> m_drafts;
    // Attachments whose gone address was asked for again, and whether it was the thumbnail's.
    QHash<QString, bool> m_askedAgainForGone;
    std::shared_ptr<AnswerRelay> m_answerRelay;
};

}  // namespace veltro
