#pragma once

#include "features/chats/providers/qml_records.h"
#include "features/chats/ui/list/chat_tile_values.h"

#include <QtQml/qqmlregistration.h>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>

#include <memory>

namespace veltro {

class ChatsProviders;
class Router;
class TypingIndicator;

// One row of the chat list (`ChatTileState`): what the tile shows of its chat, worked out once
// per record, and the live signs of that chat alone (typing, the draft while not selected, the
// peer's presence for dialogs). Its actions change the chat through the synchronisation
// service, which writes the store at once; nothing is awaited.
class ChatTileState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(veltro::ChatRecord chat READ chat WRITE setChat NOTIFY valuesChanged)
    Q_PROPERTY(QString currentUserId READ currentUserId WRITE setCurrentUserId NOTIFY valuesChanged)
    Q_PROPERTY(bool selected READ selected WRITE setSelected NOTIFY selectedChanged)

    Q_PROPERTY(QString displayName READ displayName NOTIFY valuesChanged)
    Q_PROPERTY(bool saved READ saved NOTIFY valuesChanged)
    Q_PROPERTY(bool channel READ channel NOTIFY valuesChanged)
    Q_PROPERTY(bool hasPreview READ hasPreview NOTIFY valuesChanged)
    Q_PROPERTY(QString senderPrefix READ senderPrefix NOTIFY valuesChanged)
    Q_PROPERTY(QString previewWord READ previewWord NOTIFY valuesChanged)
    // "read", "sent" or "" (no tick).
    Q_PROPERTY(QString tick READ tick NOTIFY valuesChanged)
    Q_PROPERTY(QString time READ time NOTIFY valuesChanged)
    Q_PROPERTY(QString avatarSeed READ avatarSeed NOTIFY valuesChanged)
    Q_PROPERTY(QString avatarKey READ avatarKey NOTIFY valuesChanged)
    // Each entry: id, icon, label; in menu order.
    Q_PROPERTY(QVariantList actions READ actions NOTIFY valuesChanged)

    // "" when nobody types.
    Q_PROPERTY(QString typingText READ typingText NOTIFY liveChanged)
    // "" when there is none or the tile is selected.
    Q_PROPERTY(QString draft READ draft NOTIFY liveChanged)
    Q_PROPERTY(bool online READ online NOTIFY liveChanged)
    // What the last line shows: "typing" before "draft" before "preview".
    Q_PROPERTY(QString lineKind READ lineKind NOTIFY liveChanged)
    // What a screen reader says for the row: the title, the last line and the unread count.
    Q_PROPERTY(QString spokenText READ spokenText NOTIFY spokenTextChanged)
public:
    // QML finds the providers and the router of its engine; a test passes them.
    explicit ChatTileState(ChatsProviders* providers = nullptr, Router* router = nullptr,
                           QObject* parent = nullptr);
    ~ChatTileState() override;

    ChatRecord chat() const { return m_record; }
    void setChat(const ChatRecord& record);
    QString currentUserId() const { return m_me; }
    void setCurrentUserId(const QString& me);
    bool selected() const { return m_selected; }
    void setSelected(bool selected);

    const ChatTileValues& values() const { return m_values; }
    QString displayName() const { return m_values.displayName; }
    bool saved() const { return m_values.saved; }
    bool channel() const { return m_values.channel; }
    bool hasPreview() const { return m_values.hasPreview; }
    QString senderPrefix() const { return m_values.senderPrefix; }
    QString previewWord() const { return m_values.previewWord; }
    QString tick() const;
    QString time() const { return m_time; }
    QString avatarSeed() const { return m_values.avatarSeed; }
    QString avatarKey() const { return m_values.avatarKey; }
    QVariantList actions() const;

    QString typingText() const { return m_typingText; }
    QString draft() const { return m_draft; }
    bool online() const { return m_online; }
    QString lineKind() const;
    // The last line as the row draws it: its lead ("Черновик: " or the sender prefix, in its own
    // colour) and its text.
    struct Line {
        QString lead;
        QString body;
    };
    Line lastLine() const;
    QString spokenText() const;

    // Opens the chat by the opening rule, titled with its display name.
    Q_INVOKABLE void open(double windowWidth);
    // Runs the action with that id ("mark_read", "pin", "mute", "archive").
    Q_INVOKABLE void runAction(const QString& id);
    Q_INVOKABLE void markRead();
    Q_INVOKABLE void togglePin();
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void toggleArchive();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void valuesChanged();
    void selectedChanged();
    void liveChanged();
    void spokenTextChanged();

private:
    const Chat& chatData() const { return m_record.chat(); }
    void recompute();
    void follow();
    void refreshLive();
    void setChatState(std::optional<bool> pinned, std::optional<bool> muted,
                      std::optional<bool> archived);

    QPointer<ChatsProviders> m_providers;
    QPointer<Router> m_router;
    bool m_complete = false;

    ChatRecord m_record;
    QString m_me;
    bool m_selected = false;
    ChatTileValues m_values;
    QString m_time;

    QString m_typingChatId;
    std::shared_ptr<TypingIndicator> m_typing;
    QMetaObject::Connection m_typingChanged;
    QMetaObject::Connection m_draftChanged;
    QMetaObject::Connection m_presenceChanged;
    QString m_typingText;
    QString m_draft;
    bool m_online = false;
};

}  // namespace veltro
