#pragma once

#include "features/chats/data/chat.h"
#include "features/chats/data/message.h"
#include "features/chats/ui/search/chats_state_base.h"
#include "features/conversation/ui/actions/message_action_services.h"
#include "features/conversation/ui/messages/message_items_model.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace veltro {

// The actions on the messages of one chat screen: the message menu and what its choices do,
// reactions and the quick reaction, deleting with its confirmation, forwarding through the
// picker, saving media, reporting, and the selection of several messages. The dialogs and the
// picker are the QML file's: the state asks for them by signal and takes their answers.
class MessageActionsState : public ChatsStateBase {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString chatId READ chatId WRITE setChatId NOTIFY inputsChanged)
    Q_PROPERTY(QString currentUserId READ currentUserId WRITE setCurrentUserId NOTIFY inputsChanged)
    // A ChatRecord, or null while the chat is not loaded.
    Q_PROPERTY(QVariant chat READ chatRecord WRITE setChat NOTIFY inputsChanged)
    // The window of the list, where selected and album messages are looked up.
    Q_PROPERTY(veltro::MessageItemsModel* items READ items WRITE setItems NOTIFY inputsChanged)

    // The seqs of the selected messages, in the order they were chosen.
    Q_PROPERTY(QVariantList selectedSeqs READ selectedSeqList NOTIFY selectionChanged)
    Q_PROPERTY(bool selectionMode READ selectionMode NOTIFY selectionChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(QString lastReaction READ lastReaction NOTIFY lastReactionChanged)
public:
    static inline const QString kFirstQuickReaction = QStringLiteral("👍");

    // QML finds the services of its engine; a test passes them.
    explicit MessageActionsState(ScreenServices* services = nullptr,
                                 ChatsProviders* chats = nullptr,
                                 MessageActionServices actions = {}, QObject* parent = nullptr);
    ~MessageActionsState() override;

    void classBegin() override;

    QString chatId() const { return m_chatId; }
    void setChatId(const QString& chatId);
    QString currentUserId() const { return m_me; }
    void setCurrentUserId(const QString& me);
    QVariant chatRecord() const;
    void setChat(const QVariant& chat);
    void setChatData(std::optional<Chat> chat);
    MessageItemsModel* items() const { return m_items; }
    void setItems(MessageItemsModel* items);
    // The window's messages without a list model (tests).
    void setWindowMessages(QList<Message> messages);

    const QList<qint64>& selected() const { return m_selected; }
    QVariantList selectedSeqList() const;
    bool selectionMode() const { return !m_selected.isEmpty(); }
    int selectedCount() const { return int(m_selected.size()); }
    QString lastReaction() const { return m_lastReaction; }

    // The menu of a MessageRecord: {shown, reactions, current (the user's reaction or ""),
    // entries: [{action, key, label, icon}]}.
    Q_INVOKABLE QVariantMap menuFor(const QVariant& message) const;
    // Carries out a choice of the menu: an action, or "react:" + emoji.
    Q_INVOKABLE void choose(const QVariant& message, const QString& result);
    void chooseFor(const Message& message, const QString& result);

    Q_INVOKABLE void toggleReaction(const QVariant& message, const QString& emoji);
    Q_INVOKABLE void quickReact(const QVariant& message);
    Q_INVOKABLE void toggleSelect(const QVariant& message);
    Q_INVOKABLE void clearSelection();
    void toggleReactionOn(const Message& message, const QString& emoji);
    void toggleSelectOf(const Message& message);

    // Asks to confirm deleting the selection (deleteConfirmationRequested).
    Q_INVOKABLE void deleteSelected();
    // Asks for the chat to forward the selection to (forwardTargetRequested).
    Q_INVOKABLE void forwardSelected();
    bool canDeleteSelected() const;

    // The delete dialog's answer: "all", "me", or "" when it was dismissed.
    Q_INVOKABLE void answerDelete(const QString& answer);
    // The forward picker's answer: the chosen chat's id, or "" when it was dismissed.
    Q_INVOKABLE void answerForward(const QString& chatId);

    // The delete dialog's title for n messages.
    static QString deleteTitle(int count);

signals:
    void inputsChanged();
    void selectionChanged();
    void lastReactionChanged();
    void replyRequested(const QVariant& message);
    void editRequested(const QVariant& message);
    // The dialog that answers with answerDelete.
    void deleteConfirmationRequested(const QString& title, bool allowForEveryone);
    // The picker that answers with answerForward.
    void forwardTargetRequested();
    // The server ids of the message, or of every item of its album.
    void reportRequested(const QStringList& messageServerIds);

private:
    struct PendingDelete {
        bool selection = false;
        QList<Message> messages{};  // one bubble's deletion: a message, or an album's items
    };
    struct PendingForward {
        bool selection = false;
        QList<Message> messages{};
    };

    const QList<Message>& windowMessages() const;
    std::optional<Message> inWindow(qint64 seq) const;
    // The messages of the bubble that shows `message`: its album's items, else itself.
    QList<Message> bubbleOf(const Message& message) const;
    // Those of them that `keep` takes.
    QList<Message> bubbleOf(const Message& message,
                            const std::function<bool(const Message&)>& keep) const;
    bool mayDeleteForEveryone(const QList<Message>& messages) const;
    void forward(const Message& message);
    void confirmDelete(const Message& message);
    void setSelected(QList<qint64> seqs);
    void run(QCoro::Task<> task, const char* what) const;
    QCoro::Task<> deleteAll(QList<qint64> seqs, bool forEveryone);
    QCoro::Task<> forwardAll(QList<Message> messages, QString targetChatId);
    QCoro::Task<> saveMedia(Message message);
    QList<Message> mediaToSave(const Message& message) const;

    MessageActionServices m_actions;
    QString m_chatId;
    QString m_me;
    std::optional<Chat> m_chat;
    QPointer<MessageItemsModel> m_items;
    std::optional<QList<Message>> m_windowMessages;
    QList<qint64> m_selected;
    QString m_lastReaction = kFirstQuickReaction;
    std::optional<PendingDelete> m_pendingDelete;
    std::optional<PendingForward> m_pendingForward;
};

}  // namespace veltro
