#include "features/media/media_providers.h"

#include "core/async/async_fill.h"
#include "core/ui/engine_scoped.h"
#include "features/media/drafts/media_draft_controller.h"
#include "features/media/media_picker.h"
#include "features/media/media_storage.h"
#include "features/media/media_url_cache.h"
#include "features/media/pictures/local_picture_provider.h"
#include "features/media/pictures/web_picture_provider.h"
#include "features/media/round_picture_provider.h"
#include "features/media/upload_service.h"

#include <QQmlEngine>

namespace veltro {

MediaProviders::MediaProviders(Inputs inputs, MediaProvidersSettings settings, QObject* parent)
    : QObject(parent),
      m_storage(inputs.storage ? std::move(inputs.storage) : createMediaStorageImpl()),
      m_audioRecording(inputs.audioRecording),
      m_api(std::make_shared<MediaApi>(std::move(inputs.apiClient), settings.api)),
      m_uploads(std::make_shared<MediaUploadService>(m_api)),
      m_picker(std::make_shared<MediaPicker>(inputs.fileDialogs, m_storage, MediaPickerSettings{},
                                             inputs.mediaPlayer)),
      m_urlCache(std::make_shared<ServerMediaUrlCache>(m_api, settings.urlLifetime)),
      m_mediaPlayer(inputs.mediaPlayer),
      m_audioPlayback(inputs.audioPlayback) {}

MediaProviders::~MediaProviders() = default;

std::shared_ptr<MediaProviders::UrlsValue> MediaProviders::mediaUrls(const QString& attachmentId) {
    std::shared_ptr<UrlsValue>& value = m_urls[attachmentId];
    if (!value) {
        value = std::shared_ptr<UrlsValue>(new UrlsValue(),
                                           [](UrlsValue* object) { object->deleteLater(); });
        fetch(value, attachmentId);
    }
    return value;
}

std::shared_ptr<MediaDraftController> MediaProviders::mediaDraft(const QString& chatId) {
    std::shared_ptr<MediaDraftController>& tray = m_drafts[chatId];
    if (!tray) tray = std::make_shared<MediaDraftController>(m_uploads);
    return tray;
}

void MediaProviders::invalidateMediaUrls(const QString& attachmentId) {
    m_urlCache->invalidate(attachmentId);
    if (const std::shared_ptr<UrlsValue> value = m_urls.value(attachmentId)) {
        fetch(value, attachmentId);
    }
}

void MediaProviders::fetch(const std::shared_ptr<UrlsValue>& value, const QString& attachmentId) {
    std::shared_ptr<MediaUrlCache> cache = m_urlCache;
    fillAsync<MediaUrls>(value, [cache, attachmentId] { return cache->urls(attachmentId); });
}

void MediaProviders::resetUserData() {
    m_urlCache->clear();
    // Answers still on their way land in values nobody is handed any more.
    m_urls.clear();
    // The next account starts with empty trays; the old trays' uploads end unseen.
    m_drafts.clear();
    emit userDataReset();
}

void MediaProviders::install(QQmlEngine& engine, MediaProviders& providers) {
    EngineScoped<MediaProviders>::install(engine, providers);
    if (!engine.imageProvider(RoundPictureProvider::kName)) {
        engine.addImageProvider(RoundPictureProvider::kName,
                                new RoundPictureProvider());
    }
    if (!engine.imageProvider(LocalPictureProvider::kName))
        engine.addImageProvider(LocalPictureProvider::kName,
                                new LocalPictureProvider(providers.mediaStorage()));
    if (!engine.imageProvider(WebPictureProvider::kName))
        engine.addImageProvider(WebPictureProvider::kName,
                                new WebPictureProvider());
}

MediaProviders* MediaProviders::forObject(const QObject* object) {
    return EngineScoped<MediaProviders>::forObject(object);
}

}  // namespace veltro
