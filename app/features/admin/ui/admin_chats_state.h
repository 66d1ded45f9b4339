#pragma once

#include "features/admin/ui/admin_section_state.h"

#include <QVariantList>

namespace veltro {

// The chats section: the search, the table's rows and the deletion of a chat.
class AdminChatsState : public AdminSectionState {
    Q_OBJECT
    QML_ELEMENT
    // Each row: id, typeText, name (the table's), dialogTitle (the members dialog's),
    // deleteQuestion, membersCount, messagesCount.
    Q_PROPERTY(QVariantList chats READ chats NOTIFY changed)
public:
    explicit AdminChatsState(ScreenServices* services = nullptr, ChatsProviders* chats = nullptr,
                             QObject* parent = nullptr);

    QVariantList chats() const;

    Q_INVOKABLE void search(const QString& text);
    void retry() override;
    // Deletes at once: the question is the screen's to ask first.
    Q_INVOKABLE void deleteChat(const QString& chatId);

private:
    void hold(AdminProviders& admin) override;
    bool isEmpty() const override;

    std::shared_ptr<AdminChatsValue> m_chats;
};

// The members dialog of one chat: its detail, fetched when the chat id is given.
class AdminChatMembersState : public ChatsStateBase {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString chatId READ chatId WRITE setChatId NOTIFY chatIdChanged)
    // "loading", "failed", "empty" or "list".
    Q_PROPERTY(QString status READ status NOTIFY changed)
    // The error message while "failed".
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    // Each member: id, name, username, initial, roleText ("" for a plain member).
    Q_PROPERTY(QVariantList members READ members NOTIFY changed)
public:
    explicit AdminChatMembersState(ScreenServices* services = nullptr,
                                   ChatsProviders* chats = nullptr, QObject* parent = nullptr);

    QString chatId() const { return m_chatId; }
    void setChatId(const QString& chatId);
    QString status() const;
    QString errorMessage() const { return m_errorMessage; }
    QVariantList members() const;

signals:
    void chatIdChanged();
    void changed();

private:
    void attach() override;
    void load();
    QCoro::Task<void> runLoad(QString chatId);

    QString m_chatId;
    bool m_loaded = false;
    QString m_errorMessage;
    QList<AdminChatMember> m_members;
};

}  // namespace veltro
