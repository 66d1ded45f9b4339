#pragma once

#include "features/chats/data/chat.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace veltro {

class SyncContext;
class SyncDelta;

// The user's changes of existing messages and chats: each written at once and taken back when
// the server refuses it (changeOptimistically), and the channel memberships, which change
// only once the server agreed.
class SyncChanges {
public:
    SyncChanges(SyncContext& context, SyncDelta& delta);

    QCoro::Task<> editMessage(QString chatId, qint64 seq, QString text);
    QCoro::Task<> deleteMessage(QString chatId, qint64 seq);
    QCoro::Task<> hideMessageForMe(QString chatId, qint64 seq);
    QCoro::Task<> toggleReaction(QString chatId, qint64 seq, QString emoji);
    QCoro::Task<> pinMessage(QString chatId, qint64 seq);
    QCoro::Task<> unpinMessage(QString chatId);
    QCoro::Task<> vote(QString pollId, QStringList optionIds);
    QCoro::Task<> setChatState(QString chatId, std::optional<bool> pinned,
                               std::optional<bool> muted, std::optional<bool> archived);

    QCoro::Task<Chat> subscribeChannel(QString chatId);
    QCoro::Task<> unsubscribeChannel(QString chatId);
    QCoro::Task<> deleteChannel(QString chatId);

private:
    QCoro::Task<> setPinnedSeq(QString chatId, std::optional<qint64> seq);

    SyncContext& m_ctx;
    SyncDelta& m_delta;
};

}  // namespace veltro
