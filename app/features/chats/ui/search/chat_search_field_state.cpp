#include "features/chats/ui/search/chat_search_field_state.h"

#include "features/chats/providers/chats_providers.h"

namespace veltro {

ChatSearchFieldState::ChatSearchFieldState(ScreenServices* services, ChatsProviders* chats,
                                           QObject* parent)
    : ChatsStateBase(services, chats, parent) {
    attachOnce();
}

void ChatSearchFieldState::attach() {
    connect(chats(), &ChatsProviders::chatSearchQueryChanged, this,
            &ChatSearchFieldState::textChanged);
    emit textChanged();
}

QString ChatSearchFieldState::text() const {
    return chats() ? chats()->chatSearchQuery() : QString();
}

void ChatSearchFieldState::setText(const QString& text) {
    if (chats()) chats()->setChatSearchQuery(text);
}

}  // namespace veltro
