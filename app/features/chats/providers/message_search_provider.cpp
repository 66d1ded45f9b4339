/*
 * Turns typing into server searches and keeps one state object for the search bar. Each edit shows
 * at once through setState, while the trimmed text waits in m_pendingText until the timer m_pause
 * runs out and starts runSearch. Replies come back asynchronously and are matched by m_generation,
 * so one that a newer search or a clear has overtaken is dropped.
 */
#include "features/chats/providers/message_search_provider.h"

#include "core/async/start_detached.h"
#include "features/chats/data/chats_api.h"

#include <QPointer>

#include <algorithm>

namespace veltro {

MessageSearchNotifier::MessageSearchNotifier(QString chatId, ChatsApi& api,
                                             std::chrono::milliseconds pause, QObject* parent)
    : QObject(parent), m_chatId(std::move(chatId)), m_api(api) {
    m_pause.setSingleShot(true);
    m_pause.setInterval(pause);
    connect(&m_pause, &QTimer::timeout, this, [this] { runSearch(m_pendingText); });
}

MessageSearchNotifier::~MessageSearchNotifier() {
    m_pause.stop();
}

void MessageSearchNotifier::setQuery(const QString& query) {
    m_pause.stop();
    MessageSearchState next = m_state;
    next.query = query;
    const QString text = query.trimmed();
    // Blank text sends no request. Raising the generation makes a reply still under way outdated,
    // so it cannot refill the emptied list.
    if (text.isEmpty()) {
        ++m_generation;
        next.results.clear();
        next.loading = false;
        next.activeIndex = -1;
        setState(std::move(next));
        return;
    }
    next.loading = true;
    setState(std::move(next));
    m_pendingText = text;
    m_pause.start();
}

void MessageSearchNotifier::runSearch(QString text) {
    const quint64 generation = ++m_generation;
    QPointer<MessageSearchNotifier> self(this);
    // Everything is passed as a parameter, not captured: the coroutine keeps its parameters,
    // whereas the lambda object is gone once runSearch returns.
    auto search = [](QPointer<MessageSearchNotifier> self, ChatsApi& api, QString chatId,
                     QString text, quint64 generation) -> QCoro::Task<> {
        std::optional<QList<Message>> found;
        try {
            found = co_await api.searchMessages(std::move(chatId), std::move(text));
        } catch (...) {
            // A failed search shows as no results; nothing is said.
        }
        // The notifier may have been destroyed during the wait, so self is tested before its
        // generation is read.
        if (!self || self->m_generation != generation) co_return;
        MessageSearchState next = self->m_state;
        next.results = found ? *found : QList<Message>();
        next.loading = false;
        next.activeIndex = next.results.isEmpty() ? -1 : 0;
        self->setState(std::move(next));
    };
    startDetached(search(self, m_api, m_chatId, std::move(text), generation));
}

std::optional<Message> MessageSearchNotifier::next() {
    return step(1);
}
std::optional<Message> MessageSearchNotifier::prev() {
    return step(-1);
}

// Stops at either end without wrapping: with 3 results and index 2, next() stays at 2 and returns
// that message again.
std::optional<Message> MessageSearchNotifier::step(int delta) {
    if (m_state.results.isEmpty()) return std::nullopt;
    MessageSearchState next = m_state;
    next.activeIndex = std::clamp(m_state.activeIndex + delta, 0, int(m_state.results.size()) - 1);
    setState(std::move(next));
    return m_state.active();
}

void MessageSearchNotifier::selectIndex(int index) {
    if (index < 0 || index >= m_state.results.size()) return;
    MessageSearchState next = m_state;
    next.activeIndex = index;
    setState(std::move(next));
}

void MessageSearchNotifier::clear() {
    m_pause.stop();
    ++m_generation;
    setState(MessageSearchState{});
}

void MessageSearchNotifier::setState(MessageSearchState state) {
    m_state = std::move(state);
    emit stateChanged();
}

}  // namespace veltro
