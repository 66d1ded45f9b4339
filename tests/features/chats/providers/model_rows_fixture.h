#pragma once

#include "core/data/date_time.h"
#include "features/chats/data/chat.h"

#include <QAbstractItemModel>
#include <QSignalSpy>

namespace veltro::test {

// What a model said about its rows, to tell row patches from a reset.
struct RowSpies {
    explicit RowSpies(QAbstractItemModel* model)
        : inserted(model, &QAbstractItemModel::rowsInserted),
          moved(model, &QAbstractItemModel::rowsMoved),
          removed(model, &QAbstractItemModel::rowsRemoved),
          changed(model, &QAbstractItemModel::dataChanged),
          reset(model, &QAbstractItemModel::modelReset) {}
    QSignalSpy inserted, moved, removed, changed, reset;
};

// A group whose last message was written at `minutes` (which is also its seq).
inline Chat chatWithPreview(const QString& id, qint64 minutes, qint64 unread = 0) {
    Chat chat;
    chat.id = id;
    chat.type = QStringLiteral("group");
    chat.title = QStringLiteral("Chat ") + id;
    chat.unreadCount = unread;
    LastMessagePreview preview;
    preview.seq = minutes;
    preview.text = QStringLiteral("line %1").arg(minutes);
    preview.createdAt = DateTime::fromMicros(minutes * 60'000'000);
    chat.lastMessage = preview;
    return chat;
}

}  // namespace veltro::test
