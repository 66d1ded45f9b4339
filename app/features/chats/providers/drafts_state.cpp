/*
 * Turns each whole map the store's watch delivers into one signal per chat that differs, then one
 * general signal. A failure hides the drafts until the next delivery. Both handlers update the
 * state before emitting, so slots read the new one.
 */
#include "features/chats/providers/drafts_state.h"

#include "features/chats/data/local/store_watches.h"

#include <QSet>

namespace veltro {

DraftsState::DraftsState(LocalStore& store, QObject* parent)
    : QObject(parent), m_watch(store.watchDrafts()) {
    connect(m_watch.get(), &DraftsWatch::changed, this, &DraftsState::take);
    connect(m_watch.get(), &DraftsWatch::failed, this, [this](const QString&) {
        // Must be read before m_failed is set: drafts() is empty from then on, and no chat would
        // be told.
        const DraftMap shown = drafts();
        m_loading = false;
        m_failed = true;
        for (auto it = shown.begin(); it != shown.end(); ++it) emit draftChanged(it.key());
        emit changed();
    });
    m_watch->start();
}

DraftsState::~DraftsState() = default;

std::optional<QString> DraftsState::draft(const QString& chatId) const {
    if (m_loading || m_failed) return std::nullopt;
    const auto it = m_drafts.constFind(chatId);
    if (it == m_drafts.constEnd() || it->isEmpty()) return std::nullopt;
    return *it;
}

void DraftsState::take(const DraftMap& next) {
    const DraftMap before = drafts();
    m_drafts = next;
    m_loading = false;
    m_failed = false;
    QSet<QString> touched;
    for (auto it = before.begin(); it != before.end(); ++it) {
        // value() gives an empty string for a missing key, so only contains() notices that an
        // entry holding "" is gone.
        if (next.value(it.key()) != it.value() || !next.contains(it.key())) touched << it.key();
    }
    for (auto it = next.begin(); it != next.end(); ++it) {
        if (!before.contains(it.key()) || before.value(it.key()) != it.value()) {
            touched << it.key();
        }
    }
    for (const QString& chatId : touched) emit draftChanged(chatId);
    emit changed();
}

}  // namespace veltro
