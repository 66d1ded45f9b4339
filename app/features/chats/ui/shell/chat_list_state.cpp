#include "features/chats/ui/shell/chat_list_state.h"

#include "features/chats/providers/chats_providers.h"
#include "features/chats/providers/folders_provider.h"

namespace veltro {

namespace {
const QString kAll = QStringLiteral("all");
const QString kUnread = QStringLiteral("unread");
}  // namespace

ChatListState::ChatListState(QObject* parent) : QObject(parent) {
    for (ChatListModel* model : {&m_active, &m_archived}) {
        connect(model, &ChatListModel::countChanged, this, &ChatListState::rowsChanged);
    }
}

ChatListState::ChatListState(ChatsProviders& providers, QObject* parent) : ChatListState(parent) {
    follow(&providers);
}

ChatListState::~ChatListState() = default;

void ChatListState::componentComplete() {
    follow(ChatsProviders::forObject(this));
}

void ChatListState::follow(ChatsProviders* providers) {
    if (!providers) return;
    m_providers = providers;
    m_list = providers->chatsList();
    ChatListModel* list = m_list;
    connect(providers, &ChatsProviders::chatsListReplaced, this, &ChatListState::rebuild);
    connect(providers, &ChatsProviders::chatsPatched, this, &ChatListState::applyPatch);
    connect(providers, &ChatsProviders::chatFilterChanged, this, [this] {
        emit filterChanged();
        rebuild();
    });
    connect(providers, &ChatsProviders::currentUserIdChanged, this, [this](const QString& userId) {
        m_active.setCurrentUserId(userId);
        m_archived.setCurrentUserId(userId);
        emit currentUserIdChanged();
    });
    connect(list, &ChatListModel::statusChanged, this, &ChatListState::statusChanged);
    connect(list, &ChatListModel::countChanged, this, &ChatListState::rowsChanged);
    connect(providers->selectedFolder(), &FolderSelection::changed, this,
            &ChatListState::readFolder);
    connect(providers->folders(), &AsyncState::changed, this, &ChatListState::readFolder);
    m_active.setCurrentUserId(providers->currentUserId());
    m_archived.setCurrentUserId(providers->currentUserId());
    emit currentUserIdChanged();
    emit filterChanged();
    emit statusChanged();
    m_folderChats = selectedFolderChats();
    rebuild();
}

void ChatListState::setArchiveExpanded(bool expanded) {
    if (expanded == m_archiveExpanded) return;
    m_archiveExpanded = expanded;
    emit archiveExpandedChanged();
}

QString ChatListState::filter() const {
    return m_providers && m_providers->chatFilter() == ChatFilter::Unread ? kUnread : kAll;
}

void ChatListState::setFilter(const QString& filter) {
    if (!m_providers || (filter != kAll && filter != kUnread)) return;
    m_providers->setChatFilter(filter == kUnread ? ChatFilter::Unread : ChatFilter::All);
}

bool ChatListState::loading() const {
    return !m_list || m_list->loading();
}

QString ChatListState::error() const {
    return m_list ? m_list->error() : QString();
}

bool ChatListState::noChats() const {
    return m_list && m_list->count() == 0;
}

bool ChatListState::nothingUnread() const {
    return !noChats() && m_active.count() == 0 && filter() == kUnread;
}

QString ChatListState::currentUserId() const {
    return m_providers ? m_providers->currentUserId() : QString();
}

void ChatListState::readFolder() {
    std::optional<QSet<QString>> chats = selectedFolderChats();
    if (chats == m_folderChats) return;
    m_folderChats = std::move(chats);
    rebuild();
}

// The folder filters only while the folder list has it: a folder that is gone filters nothing.
std::optional<QSet<QString>> ChatListState::selectedFolderChats() const {
    std::optional<QSet<QString>> chats;
    const std::optional<QString> selected = m_providers->selectedFolder()->selectedId();
    const QList<Folder>* folders = m_providers->folders()->value();
    if (selected && folders) {
        for (const Folder& folder : *folders) {
            if (folder.id == *selected)
                chats = QSet<QString>(folder.chatIds.begin(), folder.chatIds.end());
        }
    }
    return chats;
}

bool ChatListState::showsActive(const Chat& chat) const {
    if (chat.archived) return false;
    if (m_folderChats && !m_folderChats->contains(chat.id)) return false;
    return m_providers->chatFilter() != ChatFilter::Unread || chat.unreadCount > 0;
}

void ChatListState::rebuild() {
    const ChatListModel* list = m_list;
    if (!list || list->loading() || !list->error().isEmpty()) return;
    QList<ChatListModel::Row> active;
    QList<ChatListModel::Row> archived;
    qint64 archivedUnread = 0;
    for (int row = 0; row < list->count(); ++row) {
        const ChatListModel::Row& chat = list->rowAt(row);
        if (chat->archived) {
            archived.append(chat);
            archivedUnread += chat->unreadCount;
        } else if (showsActive(*chat)) {
            active.append(chat);
        }
    }
    m_active.setRows(active);
    m_archived.setRows(archived);
    setArchiveUnread(archivedUnread);
    emit rowsChanged();
}

void ChatListState::applyPatch(const ChatRowsPatch& patch) {
    ChatRowsPatch active{{}, patch.removed};
    ChatRowsPatch archived{{}, patch.removed};
    qint64 sum = m_archiveUnread;
    const auto forget = [this, &sum](const QString& chatId) {
        if (const Chat* old = m_archived.chatById(chatId)) sum -= old->unreadCount;
    };
    for (const QString& chatId : patch.removed) forget(chatId);
    for (const Chat& chat : patch.stored) {
        forget(chat.id);
        if (chat.archived) {
            sum += chat.unreadCount;
            archived.stored.append(chat);
            active.removed.insert(chat.id);
        } else {
            archived.removed.insert(chat.id);
            if (showsActive(chat)) {
                active.stored.append(chat);
            } else {
                active.removed.insert(chat.id);
            }
        }
    }
    m_active.applyPatch(active);
    m_archived.applyPatch(archived);
    setArchiveUnread(sum);
    emit rowsChanged();
}

void ChatListState::setArchiveUnread(qint64 sum) {
    if (sum == m_archiveUnread) return;
    m_archiveUnread = sum;
    emit archiveUnreadChanged();
}

}  // namespace veltro
