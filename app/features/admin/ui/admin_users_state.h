#pragma once

#include "features/admin/ui/admin_section_state.h"

#include <QVariantList>

namespace veltro {

// The users section: the search, the table's rows, the users' CSV and the actions of a user's
// dialog (ban, unban, the administrator switch, deletion), each ending in a message.
class AdminUsersState : public AdminSectionState {
    Q_OBJECT
    QML_ELEMENT
    // Each row: id, name, username, email, isAdmin, banned, online, chatCount, status
    // ("banned", "online" or "offline"), statusText, dialogTitle, createdText.
    Q_PROPERTY(QVariantList users READ users NOTIFY changed)
public:
    explicit AdminUsersState(ScreenServices* services = nullptr, ChatsProviders* chats = nullptr,
                             QObject* parent = nullptr);

    QVariantList users() const;

    // Trimmed; a changed text fetches the list anew.
    Q_INVOKABLE void search(const QString& text);
    void retry() override;

    // The loaded users as CSV text; empty when nothing is loaded or the list is empty.
    Q_INVOKABLE QString csv() const;
    // Puts the CSV on the clipboard; nothing with no list or an empty one.
    Q_INVOKABLE void exportCsv();

    Q_INVOKABLE void ban(const QString& userId);
    Q_INVOKABLE void unban(const QString& userId);
    Q_INVOKABLE void setAdmin(const QString& userId, bool value);
    Q_INVOKABLE void deleteUser(const QString& userId);

private:
    void hold(AdminProviders& admin) override;
    bool isEmpty() const override;
    void runUserAction(std::function<QCoro::Task<void>(AdminApi&)> work, const QString& doneText);

    std::shared_ptr<AdminUsersValue> m_users;
};

// The users' CSV: a header line, then one line per user; every line ends with a line feed.
QString adminUsersCsv(const QList<AdminUser>& users);

}  // namespace veltro
