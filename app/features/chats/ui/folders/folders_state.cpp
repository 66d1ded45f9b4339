#include "features/chats/ui/folders/folders_state.h"

#include "features/chats/providers/chats_providers.h"
#include "features/chats/providers/folders_provider.h"
#include "features/chats/ui/folders/folder_list_model.h"

namespace veltro {

FoldersState::FoldersState(ScreenServices* services, ChatsProviders* chats, QObject* parent)
    : ChatsStateBase(services, chats, parent), m_folders(std::make_unique<FolderListModel>()) {
    attachOnce();
}

FoldersState::~FoldersState() = default;

void FoldersState::attach() {
    m_folders->follow(chats()->chatsList());
    connect(chats()->folders(), &AsyncState::changed, this, &FoldersState::foldersLoaded);
    connect(chats()->selectedFolder(), &FolderSelection::changed, this,
            &FoldersState::selectionChanged);
    connect(chats(), &ChatsProviders::totalUnreadChanged, this, &FoldersState::totalUnreadChanged);
    foldersLoaded();
}

void FoldersState::foldersLoaded() {
    const QList<Folder>* loaded = chats()->folders()->value();
    m_folders->setFolders(loaded ? *loaded : QList<Folder>());
    emit foldersChanged();
}

bool FoldersState::hasFolders() const {
    return m_folders->rowCount() > 0;
}

QString FoldersState::selectedFolderId() const {
    return chats() ? chats()->selectedFolder()->selectedId().value_or(QString()) : QString();
}

int FoldersState::totalUnread() const {
    return chats() ? chats()->totalUnread() : 0;
}

QString FoldersState::totalBadgeText() const {
    return unreadBadgeText(totalUnread());
}

void FoldersState::select(const QString& folderId) {
    if (!chats()) return;
    chats()->selectedFolder()->select(folderId.isEmpty() ? std::nullopt
                                                         : std::optional<QString>(folderId));
}

}  // namespace veltro
