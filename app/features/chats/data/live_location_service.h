#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

namespace veltro {

class SyncService;
namespace platform {
class Geolocation;
}

struct LiveLocationSettings {
    std::chrono::milliseconds tickInterval{15000};  // a new position is sent this often
};

// Runs the current user's live-location shares: one live location message per chat, moved to
// the current position every tick and stopped when its time is up or the user ends it. Shares
// live in memory only; after a restart the bubble stops one with the message's own data.
class LiveLocationService : public QObject {
    Q_OBJECT
public:
    LiveLocationService(std::shared_ptr<SyncService> sync, platform::Geolocation* geolocation,
                        LiveLocationSettings settings = {}, QObject* parent = nullptr);
    ~LiveLocationService() override;

    // True when the chat now has a running share (also when it had one already); false when no
    // permission was given or the message could not be sent. A failure to get a position is
    // passed on.
    QCoro::Task<bool> start(QString chatId, std::chrono::milliseconds duration);
    // Ends the chat's share. Without a running share, a given seq (with its last position)
    // names the live message to stop, e.g. one started before a restart.
    QCoro::Task<> stop(QString chatId, std::optional<qint64> seq = std::nullopt, double lat = 0,
                       double lon = 0);
    // Ends every timer without sending anything; the listeners hear each running share end.
    void dispose();
    bool isDisposed() const { return m_disposed; }

    bool isSharing(const QString& chatId) const { return m_shares.contains(chatId); }
    int shareCount() const { return static_cast<int>(m_shares.size()); }

signals:
    // The chat's running share ended: stopped, its time up, or the service disposed.
    void shareEnded(const QString& chatId);
    // Internal: wakes a start() waiting for another start() of the same chat.
    void startSettled(const QString& chatId);

private:
    struct LiveShare {
        quint64 id = 0;  // tells a share from a later one of the same chat
        qint64 seq = 0;
        double lat = 0;
        double lon = 0;
        QTimer* ticker = nullptr;     // every tick interval: the current position
        QTimer* stopTimer = nullptr;  // once, when the share's time is up
    };

    static QCoro::Task<> tick(QPointer<LiveLocationService> self, QString chatId, quint64 shareId);
    static void cancelTimers(LiveShare& share);

    std::shared_ptr<SyncService> m_sync;
    platform::Geolocation* m_geo;
    LiveLocationSettings m_settings;
    bool m_disposed = false;
    quint64 m_nextShareId = 1;
    QHash<QString, std::shared_ptr<LiveShare>> m_shares;  // chat id -> its running share
    QHash<QString, bool> m_starting;                      // chats whose start() is under way
};

}  // namespace veltro
