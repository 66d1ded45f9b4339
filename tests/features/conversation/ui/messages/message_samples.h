#pragma once

// Messages of a test window, made in a line each.
#include "features/chats/data/message.h"

#include <QDateTime>
#include <QTimeZone>

namespace veltro::test {

// Local noon of 10 March 2026, the day the samples are written on.
inline QDateTime sampleDay(int dayOffset = 0, int hour = 12, int minute = 0, int second = 0) {
    return QDateTime(QDate(2026, 3, 10).addDays(dayOffset), QTime(hour, minute, second));
}

inline Message sampleMessage(qint64 seq, const QString& sender, const QDateTime& at,
                             MessageKind kind = MessageKind::text,
                             std::optional<QString> mediaGroup = std::nullopt) {
    Message m;
    m.chatId = QStringLiteral("c1");
    m.seq = seq;
    m.senderId = sender;
    m.kind = kind;
    m.text = QStringLiteral("m%1").arg(seq);
    m.createdAt = DateTime::fromQDateTime(at);
    if (mediaGroup || kind == MessageKind::photo || kind == MessageKind::video) {
        MessageMedia media;
        media.attachmentId = QStringLiteral("a%1").arg(seq);
        media.mediaGroupId = mediaGroup;
        m.media = media;
    }
    return m;
}

}  // namespace veltro::test
