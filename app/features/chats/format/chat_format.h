#pragma once

#include "features/chats/data/chat.h"
#include "features/chats/data/content_records.h"

#include <QtQml/qqmlregistration.h>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

namespace veltro {

// The small texts the chat list and the conversation share: Russian plural forms, the times and
// dates of messages and chats, the last-seen line and the texts of system events. Times are
// shown in their own calendar fields; `now` is a parameter so that the day counts can be tested.

// n, a space and the form for one, few or many of n ("1 подписчик", "3 подписчика").
QString plural(qint64 n, const QString& one, const QString& few, const QString& many);
// "HH:mm".
QString formatTime(const QDateTime& time);
// Same year, month and day.
bool sameDay(const QDateTime& a, const QDateTime& b);
// Whole days between the local midnight of `now`'s date and that of `time`'s date: today 0,
// yesterday 1, a future date negative.
int daysBack(const QDateTime& time, const QDateTime& now);
// The line between days: "Сегодня", "Вчера", "5 марта", "5 марта 2024".
QString formatDateHeader(const QDateTime& time, const QDateTime& now);
// The time of a chat's last message: the time today, the weekday this week, else the date.
QString formatChatTime(const QDateTime& time, const QDateTime& now);
// "в сети", "не в сети" or when the user was last seen.
QString formatPresenceSubtitle(bool online, const std::optional<QDateTime>& lastSeen,
                               const QDateTime& now);
// The text of a system line; `chat` names the members (may be null).
QString systemEventText(const SystemEventData& event, const Chat* chat);

// The same functions for QML (singleton `ChatFormat`), measured against the current time.
class ChatFormat : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QString plural(qint64 n, const QString& one, const QString& few,
                               const QString& many) const {
        return veltro::plural(n, one, few, many);
    }
    Q_INVOKABLE QString formatTime(const QDateTime& time) const { return veltro::formatTime(time); }
    Q_INVOKABLE bool sameDay(const QDateTime& a, const QDateTime& b) const {
        return veltro::sameDay(a, b);
    }
    Q_INVOKABLE QString formatDateHeader(const QDateTime& time) const {
        return veltro::formatDateHeader(time, QDateTime::currentDateTime());
    }
    Q_INVOKABLE QString formatChatTime(const QDateTime& time) const {
        return veltro::formatChatTime(time, QDateTime::currentDateTime());
    }
    // An invalid `lastSeen` stands for a user never seen.
    Q_INVOKABLE QString formatPresenceSubtitle(bool online, const QDateTime& lastSeen) const {
        return veltro::formatPresenceSubtitle(
            online, lastSeen.isValid() ? std::optional(lastSeen) : std::nullopt,
            QDateTime::currentDateTime());
    }
};

}  // namespace veltro
