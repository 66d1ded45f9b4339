// The server's clock in milliseconds since the epoch, and the change stamps of messages.
#pragma once

#include <QDateTime>
#include <QString>

namespace veltro::server {

class Clock {
public:
    qint64 nowMs() const { return QDateTime::currentMSecsSinceEpoch() + offsetMs_; }
    // A strictly increasing stamp, so no two changes share a millisecond and cursors never skip.
    qint64 nextStamp() {
        lastStamp_ = std::max(nowMs(), lastStamp_ + 1);
        return lastStamp_;
    }
    // "serverNow": never behind a stamp already handed out.
    qint64 serverNow() const { return std::max(nowMs(), lastStamp_); }
    void advance(qint64 ms) { offsetMs_ += ms; }
    void seedStamp(qint64 stamp) { lastStamp_ = std::max(lastStamp_, stamp); }

private:
    qint64 offsetMs_ = 0;
    qint64 lastStamp_ = 0;
};

inline QString isoTime(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

}  // namespace veltro::server
