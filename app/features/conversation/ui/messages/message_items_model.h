#pragma once

#include "features/chats/providers/keyed_list_model.h"
#include "features/chats/providers/qml_records.h"
#include "features/conversation/ui/messages/message_grouping.h"

#include <QtQml/qqmlregistration.h>
#include <QHash>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace veltro {

class ChatsProviders;
class MessageListModel;

// The rows of a chat's message list, newest first (row 0 sits at the bottom of a bottom-to-top
// list): one per bubble (a message or an album) or system line, each carrying the date header
// and unread divider above it. Follows the window of the newest `windowLimit` stored messages,
// or, scrolled far into the history, of the newest `windowLimit` up to `ceilingSeq` (the rows
// newer than that were dropped and come back from the store when paged to again); every change of
// the window, the chat or the divider is applied as row inserts, moves, removals and changes, never
// a reset, so a growing window adds rows at the old end and the view keeps its reading position.
// Messages of blocked users are left out.
class MessageItemsModel : public KeyedListModel<MessageListItem>, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString chatId READ chatId WRITE setChatId NOTIFY chatIdChanged)
    Q_PROPERTY(QString currentUserId READ currentUserId WRITE setCurrentUserId NOTIFY inputsChanged)
    // A ChatRecord, or null while the chat is not loaded.
    Q_PROPERTY(QVariant chat READ chat WRITE setChat NOTIFY inputsChanged)
    Q_PROPERTY(
        QStringList blockedUserIds READ blockedUserIds WRITE setBlockedUserIds NOTIFY inputsChanged)
    Q_PROPERTY(qint64 unreadDividerSeq READ unreadDividerSeq WRITE setUnreadDividerSeq NOTIFY
                   inputsChanged)
    Q_PROPERTY(int windowLimit READ windowLimit WRITE setWindowLimit NOTIFY windowLimitChanged)
    // 0 while the window reaches the chat's newest message.
    Q_PROPERTY(qint64 ceilingSeq READ ceilingSeq NOTIFY ceilingChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY statusChanged)
    Q_PROPERTY(QString error READ error NOTIFY statusChanged)
    Q_PROPERTY(int count READ count NOTIFY messagesChanged)
    Q_PROPERTY(int messageCount READ messageCount NOTIFY messagesChanged)
public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        SeqRole,
        RecordRole,  // MessageRecord (the album's first)
        AlbumRole,   // list of MessageRecord, empty unless an album
        IsSystemRole,
        SystemTextRole,
        DateHeaderRole,  // local QDateTime, or null
        UnreadDividerRole,
        IsMineRole,
        IsReadRole,
        ShowAvatarColumnRole,
        ShowAvatarRole,
        IsLastInRunRole,
        SenderNameRole,  // text or null
        ReplyToRole,     // MessageRecord or null
    };
    Q_ENUM(Role)

    // QML finds the providers of its engine; a test passes them, or none to feed `setWindow`.
    explicit MessageItemsModel(ChatsProviders* providers = nullptr, QObject* parent = nullptr);
    ~MessageItemsModel() override;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString chatId() const { return m_chatId; }
    void setChatId(const QString& chatId);
    QString currentUserId() const { return m_inputs.currentUserId; }
    void setCurrentUserId(const QString& id);
    QVariant chat() const;
    void setChat(const QVariant& chat);
    void setChatData(std::optional<Chat> chat);
    const std::optional<Chat>& chatData() const { return m_inputs.chat; }
    QStringList blockedUserIds() const { return m_blocked; }
    void setBlockedUserIds(const QStringList& ids);
    qint64 unreadDividerSeq() const { return m_inputs.unreadDividerSeq; }
    void setUnreadDividerSeq(qint64 seq);
    int windowLimit() const { return m_limit; }
    void setWindowLimit(int limit);
    qint64 ceilingSeq() const { return m_ceiling; }
    // Whether the store holds messages newer than the window (its newest end was dropped).
    bool hasNewer() const { return m_ceiling > 0; }
    // Follows the newest `limit` messages up to `ceiling` (0: up to the newest).
    void setWindow(int limit, qint64 ceiling);
    // Moves the window up to `count` stored messages towards the oldest end, keeping its length
    // (as many leave at the newest end); when the store holds none older the window counts as
    // not full, so that the server is asked.
    void pageOlder(int count);
    // Moves the window `count` stored messages towards the newest end, keeping its length; at
    // the newest end it follows new messages again.
    void pageNewer(int count);
    bool loading() const { return m_loading; }
    QString error() const { return m_error; }
    int count() const { return rowCount(); }
    int messageCount() const { return int(m_messages.size()); }

    // The window as shown (blocked senders left out), oldest first.
    const QList<Message>& messages() const { return m_messages; }
    // Whether the window last read held `windowLimit` messages or more, before blocked
    // senders were left out: the store may hold older ones.
    bool windowFull() const;
    // Another window is being read; the current one is still shown.
    bool growing() const { return m_next != nullptr || m_readingPage; }
    // Row of the item showing the message with that seq (any message of an album), or -1.
    Q_INVOKABLE int rowOfSeq(qint64 seq) const;
    // The MessageRecord with that seq in the window, or null.
    Q_INVOKABLE QVariant findBySeq(qint64 seq) const;
    // Reads the window again.
    Q_INVOKABLE void reload();

    // Follows this window instead of one from the providers (tests, benchmarks).
    void followWindow(std::shared_ptr<MessageListModel> window);
    // Where the windows come from instead of the providers (tests): the chat, the limit and
    // the ceiling asked for.
    using WindowSource =
        std::function<std::shared_ptr<MessageListModel>(const QString&, int, qint64)>;
    void setWindowSource(WindowSource source);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void chatIdChanged();
    void inputsChanged();
    void windowLimitChanged();
    void ceilingChanged();
    void statusChanged();
    void messagesChanged();
    // A new list of messages from the window was applied (also the first one).
    void windowDelivered();

protected:
    QString keyOf(const MessageListItem& item) const override { return item.key; }
    bool same(const MessageListItem& a, const MessageListItem& b) const override;
    bool before(const MessageListItem& a, const MessageListItem& b) const override {
        return a.order > b.order;
    }

private:
    void openWindow();
    void adopt(std::shared_ptr<MessageListModel> window);
    void readWindow();
    void rebuild();
    void readPage(qint64 fromSeq, int count, bool older);
    void onPageRead(const QList<Message>& page, int asked, bool older);

    QPointer<ChatsProviders> m_providers;
    WindowSource m_source;
    bool m_complete = false;
    QString m_chatId;
    int m_limit = 100;
    qint64 m_ceiling = 0;
    bool m_readingPage = false;
    bool m_noOlderStored = false;  // a page read before the oldest row found none
    MessageListInputs m_inputs;
    QStringList m_blocked;
    // The window shown, and a larger one being read while it loads (the shown one stays until
    // the larger one has its messages, so paging never empties the list).
    std::shared_ptr<MessageListModel> m_window;
    std::shared_ptr<MessageListModel> m_next;
    bool m_loading = true;
    QString m_error;
    int m_windowSize = 0;
    QList<Message> m_messages;
    QHash<qint64, int> m_itemOfSeq;  // seq to the index of its item, oldest item first
};

}  // namespace veltro
