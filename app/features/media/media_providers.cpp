/*
 * Builds the media services around one shared storage, API and address cache, and connects them to
 * the QML engine. Views asking for the same attachment share one AsyncValue, which fetch() fills
 * through the cache. The picture providers report how an address answered through AnswerRelay,
 * which brings the report to this object's thread. There a gone address causes one new request,
 * and another only after that picture has loaded. A change of user empties the cache and the maps
 * before the signal goes out.
 */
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

#include <QMutex>
#include <QQmlEngine>

namespace veltro {

// Carries the picture providers' answers, told on their threads, to the providers on theirs
// while these exist.
struct MediaProviders::AnswerRelay {
    // Held by tell() while it posts and by the destructor while it clears `target`, so the object
    // cannot go away between the null check and the post.
    QMutex lock;
    MediaProviders* target = nullptr;

    void tell(const QUrl& address, bool gone) {
        const QMutexLocker locker(&lock);
        if (!target) return;
        MediaProviders* providers = target;
        // Queued, so the maps are touched on the providers' own thread and need no lock. With
        // `providers` as the context object, Qt drops a call still waiting when that object is
        // destroyed.
        QMetaObject::invokeMethod(
            providers,
            [providers, address, gone] { providers->pictureAddressAnswered(address, gone); },
            Qt::QueuedConnection);
    }
};

// Members are initialised in the order the class declares them: m_storage has to stay ahead of
// m_picker, and m_api ahead of m_uploads and m_urlCache, which are built from them.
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
      m_audioPlayback(inputs.audioPlayback),
      m_answerRelay(std::make_shared<AnswerRelay>()) {
    m_answerRelay->target = this;
}

// The picture providers share the relay and may outlive this object; once the target is null,
// their later answers are dropped.
MediaProviders::~MediaProviders() {
    const QMutexLocker locker(&m_answerRelay->lock);
    m_answerRelay->target = nullptr;
}

std::shared_ptr<MediaProviders::UrlsValue> MediaProviders::mediaUrls(const QString& attachmentId) {
    std::shared_ptr<UrlsValue>& value = m_urls[attachmentId];
    if (!value) {
        // deleteLater puts the destruction off to the event loop, so the last holder may let go
        // even from within a signal of the value. The value is in m_urls before the fetch starts,
        // and later callers get the same one.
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
    // Must come before the fetch, which would otherwise be answered with the cached addresses. An
    // id without a value in m_urls only loses its cache entry.
    m_urlCache->invalidate(attachmentId);
    if (const std::shared_ptr<UrlsValue> value = m_urls.value(attachmentId)) {
        fetch(value, attachmentId);
    }
}

void MediaProviders::pictureAddressAnswered(const QUrl& address, bool gone) {
    // Pictures that load need attention only while some attachment waits to be cleared; otherwise
    // the scan in ownerOf is spared.
    if (!gone && m_askedAgainForGone.isEmpty()) return;
    const AddressOwner owner = ownerOf(address);
    if (owner.attachmentId.isEmpty()) return;
    const auto asked = m_askedAgainForGone.constFind(owner.attachmentId);
    if (!gone) {
        // Only the kind of picture that was gone: a thumbnail that loads says nothing of a full
        // picture refused again.
        if (asked != m_askedAgainForGone.cend() && *asked == owner.thumb)
            m_askedAgainForGone.remove(owner.attachmentId);
        return;
    }
    // One entry covers the attachment, as a fetch renews both addresses. If the thumbnail is gone,
    // {id, true} is stored and the addresses are fetched; a second refusal stops here; a loaded
    // full picture changes nothing; a loaded thumbnail removes the entry, and the next refusal may
    // fetch again.
    if (asked != m_askedAgainForGone.cend()) return;
    m_askedAgainForGone.insert(owner.attachmentId, owner.thumb);
    invalidateMediaUrls(owner.attachmentId);
}

// Only the addresses handed out now: a late answer for one already replaced asks nothing.
MediaProviders::AddressOwner MediaProviders::ownerOf(const QUrl& address) const {
    for (auto it = m_urls.cbegin(); it != m_urls.cend(); ++it) {
        const MediaUrls* urls = it.value()->value();
        // No addresses have arrived for this attachment, so nothing can match.
        if (!urls) continue;
        if (QUrl(urls->url) == address) return {it.key(), false};
        if (urls->thumbUrl && QUrl(*urls->thumbUrl) == address) return {it.key(), true};
    }
    return {};
}

void MediaProviders::fetch(const std::shared_ptr<UrlsValue>& value, const QString& attachmentId) {
    std::shared_ptr<MediaUrlCache> cache = m_urlCache;
    // Captures the cache and the id instead of `this`, so a running request does not depend on
    // this object's lifetime.
    fillAsync<MediaUrls>(value, [cache, attachmentId] { return cache->urls(attachmentId); });
}

void MediaProviders::resetUserData() {
    m_urlCache->clear();
    // Answers still on their way land in values nobody is handed any more.
    m_urls.clear();
    // The next account starts with empty trays; the old trays' uploads end unseen.
    m_drafts.clear();
    m_askedAgainForGone.clear();
    // Comes last: a slot that asks for addresses or a tray right away must find the maps and the
    // cache already empty.
    emit userDataReset();
}

void MediaProviders::install(QQmlEngine& engine, MediaProviders& providers) {
    EngineScoped<MediaProviders>::install(engine, providers);
    // Holds the relay, not `providers`, because the watch may be called from another thread after
    // the providers are gone.
    const PictureAddressWatch watch = [relay = providers.m_answerRelay](const QUrl& address,
                                                                        bool gone) {
        relay->tell(address, gone);
    };
    // The engine owns the image providers it is given; the check keeps a repeated install from
    // adding a second one under the same name.
    if (!engine.imageProvider(RoundPictureProvider::kName)) {
        engine.addImageProvider(RoundPictureProvider::kName, new RoundPictureProvider(watch));
    }
    if (!engine.imageProvider(LocalPictureProvider::kName))
        engine.addImageProvider(LocalPictureProvider::kName,
                                new LocalPictureProvider(providers.mediaStorage()));
    if (!engine.imageProvider(WebPictureProvider::kName))
        engine.addImageProvider(WebPictureProvider::kName, new WebPictureProvider(watch));
}

MediaProviders* MediaProviders::forObject(const QObject* object) {
    return EngineScoped<MediaProviders>::forObject(object);
}

}  // namespace veltro
