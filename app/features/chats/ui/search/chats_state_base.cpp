#include "features/chats/ui/search/chats_state_base.h"

#include "core/ui/transient_messages.h"
#include "features/chats/providers/chats_providers.h"

namespace veltro {

ChatsStateBase::ChatsStateBase(ScreenServices* services, ChatsProviders* chats, QObject* parent)
    : FormScreenState(services, parent), m_chats(chats) {}

void ChatsStateBase::classBegin() {
    FormScreenState::classBegin();
    if (!m_chats) m_chats = ChatsProviders::forObject(this);
    attachOnce();
}

void ChatsStateBase::attachOnce() {
    if (m_attached || !m_chats) return;
    m_attached = true;
    attach();
}

ChatsProviders* ChatsStateBase::chats() const {
    return m_chats.data();
}

void ChatsStateBase::showMessage(const QString& text) const {
    if (services() && services()->messages()) services()->messages()->show(text);
}

}  // namespace veltro
