/*
 * Keeps the picker's rows in step with the chat list model and the query. follow() connects to the
 * model, and from then on each applied list, status change or new query runs refilter(), which
 * rebuilds the rows from scratch and emits chatsChanged. The loading and failed flags are read
 * straight from the model but share that signal, so a mere status change has to go through
 * refilter() too.
 */
#include "features/conversation/ui/forward/forward_picker_state.h"

#include "features/chats/providers/chat_list_model.h"
#include "features/chats/providers/chats_providers.h"
#include "features/conversation/ui/forward/forward_targets.h"

#include <QVariantMap>

namespace veltro {

ForwardPickerState::ForwardPickerState(ChatsProviders* providers, QObject* parent)
    : QObject(parent), m_providers(providers) {
    follow();
}

// Providers given to the constructor are already followed; following them again would connect
// twice and rebuild the rows twice for each change.
void ForwardPickerState::classBegin() {
    if (m_providers) return;
    m_providers = ChatsProviders::forObject(this);
    follow();
}

void ForwardPickerState::follow() {
    if (!m_providers) return;
    ChatListModel* list = m_providers->chatsList();
    connect(list, &ChatListModel::chatsApplied, this, &ForwardPickerState::refilter);
    connect(list, &ChatListModel::statusChanged, this, &ForwardPickerState::refilter);
    // The list may have been filled before this picker existed, and the signals tell only of later
    // changes.
    refilter();
}

void ForwardPickerState::setQuery(const QString& query) {
    if (query == m_query) return;
    m_query = query;
    emit queryChanged();
    refilter();
}

bool ForwardPickerState::loading() const {
    return m_providers && m_providers->chatsList()->loading();
}

bool ForwardPickerState::failed() const {
    return m_providers && !m_providers->chatsList()->error().isEmpty();
}

void ForwardPickerState::refilter() {
    m_rows.clear();
    if (m_providers) {
        ChatListModel* list = m_providers->chatsList();
        const QString me = list->currentUserId();
        for (const Chat& chat : forwardTargets(list->items(), me, m_query)) {
            const ForwardAvatar avatar = forwardAvatarOf(chat, me);
            m_rows.append(QVariantMap{{QStringLiteral("id"), chat.id},
                                      {QStringLiteral("title"), chat.displayName(me)},
                                      {QStringLiteral("avatarSeed"), avatar.seed},
                                      {QStringLiteral("avatarKey"), avatar.pictureKey},
                                      {QStringLiteral("saved"), avatar.saved}});
        }
    }
    emit chatsChanged();
}

}  // namespace veltro
