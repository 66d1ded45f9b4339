/*
 * Runs live-location shares as coroutines driven by two timers per chat. start() settles the
 * permission, gets a position, sends the live message and only then records the share in m_shares
 * and starts its timers. The ticker calls tick(), which moves the message, and the stop timer
 * calls stop(), which takes the share out of the map and sends the final update. The service can
 * be disposed or destroyed during an await, so code that resumes checks its QPointer, m_disposed
 * or the share's id before it goes on.
 */
#include "features/chats/data/live_location_service.h"

#include "core/async/start_detached.h"
#include "core/logging/log_categories.h"
#include "features/chats/data/sync_service.h"
#include "platform/geolocation.h"

#include <QCoroSignal>

namespace veltro {

using platform::LocationPermission;

LiveLocationService::LiveLocationService(std::shared_ptr<SyncService> sync,
                                         platform::Geolocation* geolocation,
                                         LiveLocationSettings settings, QObject* parent)
    : QObject(parent), m_sync(std::move(sync)), m_geo(geolocation), m_settings(settings) {}

LiveLocationService::~LiveLocationService() {
    dispose();
}

// Both pointers are cleared, so a second call on the same share does nothing.
void LiveLocationService::cancelTimers(LiveShare& share) {
    // deleteLater: the stop timer may be the one whose signal is running right now.
    for (QTimer* timer : {share.ticker, share.stopTimer}) {
        if (!timer) continue;
        timer->stop();
        timer->disconnect();
        timer->deleteLater();
    }
    share.ticker = nullptr;
    share.stopTimer = nullptr;
}

QCoro::Task<bool> LiveLocationService::start(QString chatId, std::chrono::milliseconds duration) {
    QPointer<LiveLocationService> self(this);
    // A second start of the same chat waits for the first one's outcome instead of sending a
    // second live message whose timers nobody could cancel.
    while (m_starting.contains(chatId)) {
        // The signal fires for other chats too, and of several waiters one may already have begun
        // a new start, so the loop looks at m_starting again after waking.
        co_await qCoro(this, &LiveLocationService::startSettled);
        if (!self) co_return false;
    }
    if (m_disposed || !m_geo || !m_sync) co_return false;
    if (m_shares.contains(chatId)) co_return true;

    m_starting.insert(chatId, true);
    // Its destructor runs on each way out from here, exceptions included, so a failed start cannot
    // leave the chat marked and its waiters asleep. The mark goes before the signal, or a woken
    // waiter would still find it and wait again.
    struct Settle {
        QPointer<LiveLocationService> service;
        QString chatId;
        ~Settle() {
            if (!service) return;
            service->m_starting.remove(chatId);
            emit service->startSettled(chatId);
        }
    } settle{self, chatId};

    platform::Geolocation* geo = m_geo;
    std::shared_ptr<SyncService> sync = m_sync;
    LocationPermission permission = co_await geo->checkPermission();
    // A plain Denied can still be asked about; DeniedForever goes straight to the refusal below.
    if (permission == LocationPermission::Denied) {
        permission = co_await geo->requestPermission();
    }
    if (permission == LocationPermission::Denied ||
        permission == LocationPermission::DeniedForever) {
        co_return false;
    }
    const platform::GeoPosition position = co_await geo->currentPosition();
    if (!self || m_disposed) co_return false;

    // The duration is sent in milliseconds: 15 minutes go out as 900000.
    const std::optional<qint64> seq = co_await sync->sendLiveLocation(
        chatId, duration.count(), position.latitude, position.longitude);
    if (!seq) co_return false;
    if (!self || m_disposed) {
        // Nothing would move or end this share any more: end it for the others at once.
        co_await sync->updateLiveLocation(chatId, *seq, position.latitude, position.longitude,
                                          true);
        co_return false;
    }

    auto share = std::make_shared<LiveShare>();
    share->id = m_nextShareId++;
    share->seq = *seq;
    share->lat = position.latitude;
    share->lon = position.longitude;
    const quint64 shareId = share->id;

    share->ticker = new QTimer(this);
    share->ticker->setInterval(m_settings.tickInterval);
    // The timer carries the share's id and not the share. If share 4 ends and share 5 starts in
    // the same chat, a late tick of 4 finds id 5 and sends nothing.
    connect(share->ticker, &QTimer::timeout, this, [this, chatId, shareId] {
        startDetached(
            tick(QPointer<LiveLocationService>(this), chatId, shareId), [](const QString& error) {
                qCDebug(lcSync).noquote() << QStringLiteral("live location tick failed: ") + error;
            });
    });
    share->stopTimer = new QTimer(this);
    share->stopTimer->setSingleShot(true);
    share->stopTimer->setInterval(duration);
    connect(share->stopTimer, &QTimer::timeout, this, [this, chatId, shareId] {
        const auto running = m_shares.value(chatId);
        if (!running || running->id != shareId) return;
        startDetached(stop(chatId));
    });
    m_shares.insert(chatId, share);
    share->ticker->start();
    share->stopTimer->start();
    co_return true;
}

// Static, with a QPointer in place of this, because the coroutine can outlive the service. What it
// needs across the first await is copied beforehand.
QCoro::Task<> LiveLocationService::tick(QPointer<LiveLocationService> self, QString chatId,
                                        quint64 shareId) {
    if (!self || !self->m_geo) co_return;
    platform::Geolocation* geo = self->m_geo;
    std::shared_ptr<SyncService> sync = self->m_sync;
    const platform::GeoPosition position = co_await geo->currentPosition();
    // The share may have been stopped while the position was coming: send nothing then.
    if (!self) co_return;
    const std::shared_ptr<LiveShare> share = self->m_shares.value(chatId);
    if (!share || share->id != shareId) co_return;
    // Kept so that stop() can close the message at the last known position without asking for a
    // new one.
    share->lat = position.latitude;
    share->lon = position.longitude;
    co_await sync->updateLiveLocation(chatId, share->seq, share->lat, share->lon);
}

QCoro::Task<> LiveLocationService::stop(QString chatId, std::optional<qint64> seq, double lat,
                                        double lon) {
    std::shared_ptr<SyncService> sync = m_sync;
    // Taking the share out before the first await means that a second stop() or a tick still
    // waiting for its position no longer finds it.
    const std::shared_ptr<LiveShare> share = m_shares.take(chatId);
    if (!sync) co_return;
    if (share) {
        cancelTimers(*share);
        emit shareEnded(chatId);
        co_await sync->updateLiveLocation(chatId, share->seq, share->lat, share->lon, true);
    } else if (seq) {
        co_await sync->updateLiveLocation(chatId, *seq, lat, lon, true);
    }
}

void LiveLocationService::dispose() {
    m_disposed = true;
    // The map is emptied before the first signal, so listeners already see isSharing() false. The
    // destructor's later call finds no shares and signals nothing twice.
    const QHash<QString, std::shared_ptr<LiveShare>> ended = std::exchange(m_shares, {});
    for (auto it = ended.cbegin(); it != ended.cend(); ++it) {
        cancelTimers(*it.value());
        emit shareEnded(it.key());
    }
}

}  // namespace veltro
