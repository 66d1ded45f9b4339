#pragma once

#include "features/chats/ui/search/chats_state_base.h"

#include <QtQml/qqmlregistration.h>

namespace veltro {

class FolderListModel;

// The folders the rail and the strip show, with their unread badges and the selection that
// narrows the chat list.
class FoldersState : public ChatsStateBase {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("features/chats/ui/folders/folder_list_model.h")
    Q_PROPERTY(veltro::FolderListModel* folders READ folders CONSTANT)
    Q_PROPERTY(bool hasFolders READ hasFolders NOTIFY foldersChanged)
    // "" while all chats are shown.
    Q_PROPERTY(QString selectedFolderId READ selectedFolderId NOTIFY selectionChanged)
    // The unread sum of the chats that are not archived, and its badge text.
    Q_PROPERTY(int totalUnread READ totalUnread NOTIFY totalUnreadChanged)
    Q_PROPERTY(QString totalBadgeText READ totalBadgeText NOTIFY totalUnreadChanged)
public:
    explicit FoldersState(ScreenServices* services = nullptr, ChatsProviders* chats = nullptr,
                          QObject* parent = nullptr);
    ~FoldersState() override;

    FolderListModel* folders() const { return m_folders.get(); }
    bool hasFolders() const;
    QString selectedFolderId() const;
    int totalUnread() const;
    QString totalBadgeText() const;

    // Narrows the chat list to the folder; "" shows all chats.
    Q_INVOKABLE void select(const QString& folderId);

signals:
    void foldersChanged();
    void selectionChanged();
    void totalUnreadChanged();

protected:
    void attach() override;

private:
    void foldersLoaded();

    std::unique_ptr<FolderListModel> m_folders;
};

}  // namespace veltro
