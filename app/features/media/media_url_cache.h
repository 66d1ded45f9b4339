#pragma once

#include "features/media/media_urls.h"

#include <QCoroTask>
#include <QString>

namespace veltro {

// Signed download addresses per attachment id, cached until they expire, one shared request
// per id.
class MediaUrlCache {
public:
    virtual ~MediaUrlCache() = default;
    virtual QCoro::Task<MediaUrls> urls(QString attachmentId) = 0;
    // Forgets the cached addresses of the id (a request in flight is not touched), so that the
    // next lookup fetches fresh ones.
    virtual void invalidate(const QString& attachmentId) = 0;
    // Forgets every cached address, and the answers of requests still in flight when they come
    // (those still reach whoever asked): the signed-in user changed.
    virtual void clear() = 0;
};

}  // namespace veltro

#include <QHash>

#include <chrono>
#include <functional>
#include <memory>

namespace veltro {

class MediaApi;

// The cache over the media API: an answer is kept for 11 hours, measured on a monotonic clock
// so that a change of the wall clock cannot keep expired addresses alive.
class ServerMediaUrlCache : public MediaUrlCache {
public:
    using Clock = std::function<std::chrono::milliseconds()>;  // a monotonic time
    static constexpr std::chrono::seconds defaultLifetime{39600};

    explicit ServerMediaUrlCache(std::shared_ptr<MediaApi> api,
                                 std::chrono::milliseconds lifetime = defaultLifetime,
                                 Clock clock = nullptr);
    ~ServerMediaUrlCache() override;

    QCoro::Task<MediaUrls> urls(QString attachmentId) override;
    void invalidate(const QString& attachmentId) override;
    void clear() override;

private:
    struct Entry {
        MediaUrls urls;
        std::chrono::milliseconds expiresAt;
    };
    struct Flight;

    QCoro::Task<> fetch(std::shared_ptr<Flight> flight, QString attachmentId);

    std::shared_ptr<MediaApi> m_api;
    std::chrono::milliseconds m_lifetime;
    Clock m_clock;
    QHash<QString, Entry> m_entries;
    QHash<QString, std::shared_ptr<Flight>> m_pending;
    quint64 m_generation = 0;  // counts clear()s
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace veltro
