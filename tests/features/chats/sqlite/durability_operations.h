#pragma once

// The operations the durability writer performs, shared with the test that checks them.

#include "features/chats/data/message.h"

#include <QList>
#include <QString>

namespace veltro::test {

inline constexpr qint64 kMessagesPerOperation = 3;
inline constexpr qint64 kDurabilityChats = 7;

inline QString durabilityChat(qint64 operation) {
    return QStringLiteral("c%1").arg(operation % kDurabilityChats);
}

inline qint64 durabilityFirstSeq(qint64 operation) {
    return operation * kMessagesPerOperation + 1;
}

inline QString durabilityText(qint64 operation, qint64 part) {
    // Long enough that a commit spans more than one page of the file.
    return QStringLiteral("operation %1 part %2 ").arg(operation).arg(part).repeated(40);
}

inline QList<Message> durabilityOperation(qint64 operation) {
    QList<Message> messages;
    for (qint64 part = 0; part < kMessagesPerOperation; ++part) {
        Message m;
        m.chatId = durabilityChat(operation);
        m.seq = durabilityFirstSeq(operation) + part;
        m.senderId = QStringLiteral("u1");
        m.text = durabilityText(operation, part);
        m.createdAt = DateTime::fromMicros((1'700'000'000'000 + m.seq) * 1000);
        m.status = MessageStatus::sent;
        messages.append(m);
    }
    return messages;
}

}  // namespace veltro::test
