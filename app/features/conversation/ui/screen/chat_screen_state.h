#pragma once

#include "core/async/async_value.h"
#include "core/data/user.h"
#include "features/calls/call_service.h"
#include "features/chats/data/chat.h"
#include "features/chats/data/message.h"
#include "features/chats/ui/search/chats_state_base.h"
#include "features/conversation/ui/header/chat_header_values.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QMetaObject>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

namespace veltro {

class MessageListModel;
class TypingIndicator;

// The services the peer actions of a conversation go through. Made from QML, the screen takes
// the session's moderation API and call service; a test hands in its own.
struct ChatPeerServices {
    std::function<QCoro::Task<void>(QString userId)> block;
    std::function<QCoro::Task<CallPermissionResult>(bool video)> checkCallPermissions;
    // True when the call started.
    std::function<QCoro::Task<bool>(QString chatId, QString userId, QString peerName, bool video)>
        startCall;
};

// The state of one open conversation, outside its message list and composer: the chat as the
// store has it and what follows from it (title, peer, presence, typing, the header's subtitle
// and menu, the pinned message, the unread count of the other chats), the peer actions (profile,
// block, report, call), the way back, and closing when the chat leaves the store. One state per
// screen and chat id.
class ChatScreenState : public ChatsStateBase {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString chatId READ chatId WRITE setChatId NOTIFY chatIdChanged)
    // The route's title, shown until the chat is loaded (a text, or null).
    Q_PROPERTY(QVariant routeTitle READ routeTitle WRITE setRouteTitle NOTIFY valuesChanged)

    Q_PROPERTY(QString currentUserId READ currentUserId NOTIFY valuesChanged)
    // ChatRecord, or null while the chat is not loaded.
    Q_PROPERTY(QVariant chat READ chatRecord NOTIFY valuesChanged)
    Q_PROPERTY(bool hasChat READ hasChat NOTIFY valuesChanged)
    Q_PROPERTY(bool isGroup READ isGroup NOTIFY valuesChanged)
    Q_PROPERTY(bool isChannel READ isChannel NOTIFY valuesChanged)
    Q_PROPERTY(bool isSaved READ isSaved NOTIFY valuesChanged)
    Q_PROPERTY(QString title READ title NOTIFY valuesChanged)
    // The dialog partner as a user record, or null (groups, channels, saved messages, no chat).
    Q_PROPERTY(QVariant peer READ peerRecord NOTIFY valuesChanged)
    Q_PROPERTY(QString peerId READ peerId NOTIFY valuesChanged)
    // The avatar's colour seed and picture: the chat's for groups and channels, the peer's for
    // dialogs.
    Q_PROPERTY(QString avatarSeed READ avatarSeed NOTIFY valuesChanged)
    Q_PROPERTY(QString avatarKey READ avatarKey NOTIFY valuesChanged)
    // The name of someone typing, "" when nobody is.
    Q_PROPERTY(QString typing READ typing NOTIFY valuesChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY valuesChanged)
    // "typing", "subscribers", "members", "presence" or "".
    Q_PROPERTY(QString subtitleKind READ subtitleKind NOTIFY valuesChanged)
    Q_PROPERTY(bool peerOnline READ peerOnline NOTIFY valuesChanged)
    // "group", "channel", "dialog" or "" (the title opens nothing).
    Q_PROPERTY(QString titleTarget READ titleTarget NOTIFY valuesChanged)
    // Each entry: value, key, icon, text; in menu order.
    Q_PROPERTY(QVariantList menuEntries READ menuEntries NOTIFY valuesChanged)
    // Sum of the unread counts of every other chat of the list; 0 while the list is not shown.
    Q_PROPERTY(int otherChatsUnread READ otherChatsUnread NOTIFY otherChatsUnreadChanged)

    // 0 when nothing is pinned.
    Q_PROPERTY(qint64 pinnedSeq READ pinnedSeq NOTIFY valuesChanged)
    // The pinned MessageRecord when it is in the loaded window, else null.
    Q_PROPERTY(QVariant pinnedMessage READ pinnedMessage NOTIFY pinnedChanged)
    Q_PROPERTY(QString pinnedPreview READ pinnedPreview NOTIFY pinnedChanged)
    Q_PROPERTY(bool canPin READ canPin NOTIFY valuesChanged)
    // How many of the newest messages the list shows; the pinned message is looked up there.
    Q_PROPERTY(int windowLimit READ windowLimit WRITE setWindowLimit NOTIFY windowLimitChanged)

    // Users blocked from this screen; the list hides their messages.
    Q_PROPERTY(QStringList blockedUserIds READ blockedUserIds NOTIFY blockedUserIdsChanged)

    // What the system back action must close first, set by the selection, the in-chat search
    // and the emoji panel.
    Q_PROPERTY(
        bool selectionActive READ selectionActive WRITE setSelectionActive NOTIFY backStateChanged)
    Q_PROPERTY(bool searchOpen READ searchOpen WRITE setSearchOpen NOTIFY backStateChanged)
    Q_PROPERTY(bool emojiOpen READ emojiOpen WRITE setEmojiOpen NOTIFY backStateChanged)
public:
    // QML finds the services of its engine; a test passes them.
    explicit ChatScreenState(ScreenServices* services = nullptr, ChatsProviders* chats = nullptr,
                             ChatPeerServices peerServices = {}, QObject* parent = nullptr);
    ~ChatScreenState() override;

    void classBegin() override;

    QString chatId() const { return m_chatId; }
    void setChatId(const QString& chatId);
    QVariant routeTitle() const { return m_routeTitle; }
    void setRouteTitle(const QVariant& title);

    QString currentUserId() const { return m_me; }
    const std::optional<Chat>& chat() const { return m_chat; }
    QVariant chatRecord() const;
    bool hasChat() const { return m_chat.has_value(); }
    bool isGroup() const { return m_chat && m_chat->isGroup(); }
    bool isChannel() const { return m_chat && m_chat->isChannel(); }
    bool isSaved() const { return m_chat && m_chat->isSavedMessages(m_me); }
    QString title() const;
    const std::optional<User>& peer() const { return m_peer; }
    QVariant peerRecord() const;
    QString peerId() const { return m_peer ? m_peer->id : QString(); }
    QString avatarSeed() const;
    QString avatarKey() const;
    QString typing() const { return m_typingName; }
    QString subtitle() const { return m_header.subtitle; }
    QString subtitleKind() const { return m_header.subtitleKind; }
    bool peerOnline() const { return m_header.online; }
    QString titleTarget() const { return m_header.titleTarget; }
    QVariantList menuEntries() const;
    int otherChatsUnread() const { return m_otherChatsUnread; }

    qint64 pinnedSeq() const { return m_chat ? m_chat->pinnedSeq.value_or(0) : 0; }
    QVariant pinnedMessage() const;
    QString pinnedPreview() const;
    bool canPin() const;
    int windowLimit() const { return m_windowLimit; }
    void setWindowLimit(int limit);

    QStringList blockedUserIds() const { return m_blockedUserIds; }

    bool selectionActive() const { return m_selectionActive; }
    void setSelectionActive(bool active);
    bool searchOpen() const { return m_searchOpen; }
    void setSearchOpen(bool open);
    bool emojiOpen() const { return m_emojiOpen; }
    void setEmojiOpen(bool open);

    // Leaves the chat: pops its page when there is one below, else goes to the chat list.
    Q_INVOKABLE void back();
    // The system back action: closes the selection, else the search, else the emoji panel, and
    // answers true; false when nothing is open and the screen may be left.
    Q_INVOKABLE bool handleBack();
    // A choice of the header's menu ("profile", "search", "call_audio", "call_video", or a peer
    // action).
    Q_INVOKABLE void chooseMenu(const QString& value);
    // What a tap on the title opens: the group's or channel's page, or the peer's profile.
    Q_INVOKABLE void openTitleTarget();
    // The peer actions of the header: "block" and "report"; any other does nothing.
    Q_INVOKABLE void onPeerMenu(const QString& action);
    // Asks to confirm blocking the peer (blockConfirmationRequested); the dialog answers with
    // answerBlock.
    Q_INVOKABLE void blockPeer();
    Q_INVOKABLE void answerBlock(bool confirmed);
    Q_INVOKABLE void startCall(bool video);
    // A member's profile, from a bubble; nothing for the user's own id.
    Q_INVOKABLE void openProfile(const QString& userId);
    Q_INVOKABLE void openSearch();
    Q_INVOKABLE void unpin();
    // A tap on the list outside the bubbles: the composer gives up its focus, the emoji panel
    // closes.
    Q_INVOKABLE void dismissInput();

    static bool canPinIn(const std::optional<Chat>& chat, const QString& me);

signals:
    void chatIdChanged();
    void valuesChanged();
    void otherChatsUnreadChanged();
    void pinnedChanged();
    void windowLimitChanged();
    void blockedUserIdsChanged();
    void backStateChanged();

    void blockConfirmationRequested(const QString& title, const QString& text);
    void reportRequested(const QString& userId);
    // `user` is a user record or null; `chatId` is empty outside the dialog's own header.
    void profileRequested(const QVariant& user, const QString& userId, const QString& chatId,
                          bool offersSearch);
    void searchRequested();
    void clearSelectionRequested();
    void closeSearchRequested();
    void dismissInputRequested();
    // A refused microphone or camera, for the calls' own explanation.
    void callPermissionRefused(bool permanently, bool video);

protected:
    void attach() override;

private:
    void follow();
    void onChatValue();
    void recompute();
    void refreshOtherChatsUnread();
    void refreshPinned();
    void followWindow();
    void closeForRemovedChat();
    QCoro::Task<void> runCall(User peer, bool video);

    ChatPeerServices m_peerServices;
    QString m_chatId;
    QVariant m_routeTitle;
    bool m_following = false;

    std::shared_ptr<AsyncValue<std::optional<Chat>>> m_chatValue;
    std::shared_ptr<TypingIndicator> m_typing;
    std::shared_ptr<MessageListModel> m_window;
    QMetaObject::Connection m_windowApplied;
    int m_windowLimit = 100;

    QString m_me;
    std::optional<Chat> m_chat;
    bool m_hadChat = false;
    std::optional<User> m_peer;
    QString m_typingName;
    ChatHeaderValues m_header;
    int m_otherChatsUnread = 0;
    std::optional<Message> m_pinned;

    QStringList m_blockedUserIds;
    QString m_blockTarget;
    bool m_selectionActive = false;
    bool m_searchOpen = false;
    bool m_emojiOpen = false;
};

}  // namespace veltro
