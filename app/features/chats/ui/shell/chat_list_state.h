#pragma once

#include "features/chats/providers/chat_list_model.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QSet>
#include <QString>

#include <optional>

namespace veltro {

class ChatsProviders;

// The chat list's rows (`ChatList`): the active chats narrowed by the selected folder and the
// unread filter, and the archived chats, each a model that follows the store's row patches (a
// new message costs the chats it touched, never a pass over the whole list). A pass over the
// list is made only when the list is read whole or the folder or the filter changes.
class ChatListState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_MOC_INCLUDE("features/chats/providers/chat_list_model.h")
    Q_PROPERTY(veltro::ChatListModel* activeChats READ activeChats CONSTANT)
    Q_PROPERTY(veltro::ChatListModel* archivedChats READ archivedChats CONSTANT)
    // The sum of the archived chats' unread counts, uncapped.
    Q_PROPERTY(qint64 archiveUnread READ archiveUnread NOTIFY archiveUnreadChanged)
    Q_PROPERTY(bool archiveExpanded READ archiveExpanded WRITE setArchiveExpanded NOTIFY
                   archiveExpandedChanged)
    // "all" or "unread": the process-wide filter.
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY filterChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY statusChanged)
    Q_PROPERTY(QString error READ error NOTIFY statusChanged)
    // The store holds no chat at all (whatever the folder or filter).
    Q_PROPERTY(bool noChats READ noChats NOTIFY rowsChanged)
    Q_PROPERTY(bool hasArchived READ hasArchived NOTIFY rowsChanged)
    // The unread filter left no active chat: the list shows only that.
    Q_PROPERTY(bool nothingUnread READ nothingUnread NOTIFY rowsChanged)
    Q_PROPERTY(QString currentUserId READ currentUserId NOTIFY currentUserIdChanged)
public:
    explicit ChatListState(QObject* parent = nullptr);
    // For tests: follows `providers` at once.
    explicit ChatListState(ChatsProviders& providers, QObject* parent = nullptr);
    ~ChatListState() override;

    ChatListModel* activeChats() { return &m_active; }
    ChatListModel* archivedChats() { return &m_archived; }
    qint64 archiveUnread() const { return m_archiveUnread; }
    bool archiveExpanded() const { return m_archiveExpanded; }
    void setArchiveExpanded(bool expanded);
    Q_INVOKABLE void toggleArchive() { setArchiveExpanded(!m_archiveExpanded); }
    QString filter() const;
    void setFilter(const QString& filter);
    bool loading() const;
    QString error() const;
    bool noChats() const;
    bool hasArchived() const { return m_archived.count() > 0; }
    bool nothingUnread() const;
    QString currentUserId() const;

    void classBegin() override {}
    void componentComplete() override;

signals:
    void archiveUnreadChanged();
    void archiveExpandedChanged();
    void filterChanged();
    void statusChanged();
    void rowsChanged();
    void currentUserIdChanged();

private:
    void follow(ChatsProviders* providers);
    void readFolder();
    std::optional<QSet<QString>> selectedFolderChats() const;
    void rebuild();
    void applyPatch(const ChatRowsPatch& patch);
    bool showsActive(const Chat& chat) const;
    void setArchiveUnread(qint64 sum);

    QPointer<ChatsProviders> m_providers;
    QPointer<ChatListModel> m_list;  // the store's chat list
    ChatListModel m_active;
    ChatListModel m_archived;
    // The chat ids of the selected folder; none when no folder is selected or it is gone.
    std::optional<QSet<QString>> m_folderChats;
    qint64 m_archiveUnread = 0;
    bool m_archiveExpanded = false;
};

}  // namespace veltro
