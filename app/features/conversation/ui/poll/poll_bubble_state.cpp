/*
 * Derives a poll bubble's values from its message on each read and sends votes and closing
 * requests. A new message or a change of user emits the one signal that all properties share, so
 * QML reads them all again. Neither action edits the message held here: the bubble changes when
 * setMessage() brings another record.
 */
#include "features/conversation/ui/poll/poll_bubble_state.h"

#include "core/async/start_detached.h"
#include "core/logging/log_categories.h"
#include "features/chats/data/chats_api.h"
#include "features/chats/data/sync_service.h"
#include "features/chats/providers/chats_providers.h"
#include "features/conversation/ui/poll/poll_values.h"

#include <QVariantMap>

namespace veltro {

PollBubbleState::PollBubbleState(ChatsProviders* chats, QObject* parent) : QObject(parent) {
    if (chats) attach(chats);
}

void PollBubbleState::classBegin() {
    // Providers passed to the constructor win; only an object made without them looks them up
    // through its engine.
    if (!m_chats) attach(ChatsProviders::forObject(this));
}

void PollBubbleState::attach(ChatsProviders* chats) {
    if (!chats) return;
    m_chats = chats;
    m_me = chats->currentUserId();
    // The user id decides canClose, so a change of user must refresh the bindings although the
    // poll is the same.
    connect(chats, &ChatsProviders::currentUserIdChanged, this, [this](const QString& me) {
        m_me = me;
        emit valuesChanged();
    });
    emit valuesChanged();
}

void PollBubbleState::setMessage(const MessageRecord& message) {
    m_message = message;
    emit valuesChanged();
}

const PollData* PollBubbleState::poll() const {
    const std::optional<PollData>& poll = m_message.message().poll;
    // Points into m_message, so it holds only until the next setMessage() and must not be kept.
    return poll ? &*poll : nullptr;
}

QString PollBubbleState::question() const {
    return hasPoll() ? poll()->question : QString();
}

QVariantList PollBubbleState::options() const {
    QVariantList rows;
    const PollData* data = poll();
    if (!data) return rows;
    // One total serves every row: with 4 votes in all, an option with 3 gets percent 75 and share
    // 0.75.
    const qint64 total = data->totalVotes();
    for (const PollOption& option : data->options) {
        rows << QVariantMap{{QStringLiteral("id"), option.id},
                            {QStringLiteral("text"), option.text},
                            {QStringLiteral("count"), option.count},
                            {QStringLiteral("percent"), pollPercent(option.count, total)},
                            {QStringLiteral("share"), pollShare(option.count, total)},
                            {QStringLiteral("chosen"), data->isChosen(option.id)}};
    }
    return rows;
}

QString PollBubbleState::votersLabel() const {
    return hasPoll() ? pollVotersLabel(poll()->totalVoters) : QString();
}

bool PollBubbleState::canClose() const {
    // With no user id the answer is false, even if the message's sender id were empty too.
    return hasPoll() && !closed() && !m_me.isEmpty() && m_message.message().senderId == m_me;
}

void PollBubbleState::tap(const QString& optionId) {
    const PollData* data = poll();
    if (!data || closed() || !m_chats) return;
    std::shared_ptr<SyncService> sync = m_chats->syncService();
    if (!sync) return;
    // The whole new selection is sent, not just the tapped option: in a multiple-choice poll with
    // a and b chosen, tapping b sends a alone.
    startDetached(sync->vote(data->pollId, pollSelectionAfterTap(*data, optionId)),
                  [](const QString& error) {
                      qCDebug(lcScreens).noquote() << QStringLiteral("poll: vote failed: ") + error;
                  });
}

void PollBubbleState::close() {
    // canClose() also proves that there is a poll, which the dereference below relies on.
    if (!canClose() || !m_chats) return;
    startDetached(m_chats->chatsApi().closePoll(poll()->pollId), [](const QString& error) {
        qCDebug(lcScreens).noquote() << QStringLiteral("poll: close failed: ") + error;
    });
}

}  // namespace veltro
