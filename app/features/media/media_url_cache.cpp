/*
 * Lookups are answered from stored entries, or else wait on a Flight that callers asking for the
 * same id share through m_pending. urls starts fetch detached and afterwards reads only the
 * flight; fetch fills it, updates both tables and wakes the waiters. clear raises the generation,
 * which tells a late fetch to leave the tables alone. No lock guards them, so calls have to come
 * from one thread.
 */
#include "features/media/media_url_cache.h"

#include "core/api/one_shot.h"
#include "core/async/start_detached.h"
#include "features/media/media_api.h"

#include <QElapsedTimer>
#include <QTimer>

namespace veltro {

struct ServerMediaUrlCache::Flight {
    quint64 generation = 0;
    OneShot done;
    std::optional<MediaUrls> result;
    std::exception_ptr error;
};

namespace {
std::chrono::milliseconds monotonicNow() {
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return std::chrono::milliseconds(timer.elapsed());
}
}  // namespace

ServerMediaUrlCache::ServerMediaUrlCache(std::shared_ptr<MediaApi> api,
                                         std::chrono::milliseconds lifetime, Clock clock)
    : m_api(std::move(api)),
      m_lifetime(lifetime),
      m_clock(clock ? std::move(clock) : monotonicNow) {}

ServerMediaUrlCache::~ServerMediaUrlCache() {
    *m_alive = false;
}

QCoro::Task<MediaUrls> ServerMediaUrlCache::urls(QString attachmentId) {
    const auto entry = m_entries.constFind(attachmentId);
    if (entry != m_entries.cend() && m_clock() <= entry->expiresAt) {
        // Copied before the wait, since the entry may be removed while this is suspended.
        const MediaUrls cached = entry->urls;
        // Delivered asynchronously, like a fetched answer.
        OneShot tick;
        QTimer::singleShot(0, &tick, &OneShot::finish);
        co_await tick.wait();
        co_return cached;
    }
    std::shared_ptr<Flight> flight = m_pending.value(attachmentId);
    if (!flight) {
        flight = std::make_shared<Flight>();
        flight->generation = m_generation;
        m_pending.insert(attachmentId, flight);
        startDetached(fetch(flight, attachmentId));
    }
    if (!flight->done.isDone()) co_await flight->done.wait();
    if (flight->error) std::rethrow_exception(flight->error);
    // A copy: co_return moves from what it names, and every sharer reads this result.
    const MediaUrls answer = *flight->result;
    co_return answer;
}

QCoro::Task<> ServerMediaUrlCache::fetch(std::shared_ptr<Flight> flight, QString attachmentId) {
    // The cache may be destroyed during the request; this copy lives in the coroutine's frame and
    // can still be read then.
    const std::shared_ptr<bool> alive = m_alive;
    try {
        flight->result = co_await m_api->getUrls(attachmentId);
    } catch (...) {
        flight->error = std::current_exception();
    }
    // The flag is tested first because m_generation is itself a member. A request begun at
    // generation 0 and answered after clear made it 1 stores nothing.
    if (*alive && flight->generation == m_generation) {
        if (m_pending.value(attachmentId) == flight) m_pending.remove(attachmentId);
        if (flight->result) {
            // The lifetime counts from the answer's arrival: one that comes at 1,000 ms is served
            // up to and including 39,601,000 ms by default.
            m_entries.insert(attachmentId, Entry{*flight->result, m_clock() + m_lifetime});
        }
    }
    // Outside the condition, so that waiters wake even after clear or destruction, and last, so
    // that they find the result or error set.
    flight->done.finish();
}

void ServerMediaUrlCache::invalidate(const QString& attachmentId) {
    m_entries.remove(attachmentId);
}

void ServerMediaUrlCache::clear() {
    ++m_generation;
    m_entries.clear();
    m_pending.clear();
}

}  // namespace veltro
