/*
 * Backs the users table: it searches the shared user list, turns it into rows or CSV text, and
 * runs the actions on one user. Rows and CSV are both made from the value currently held, so an
 * export contains the users the table has at that moment. Each action goes through
 * runUserAction(), which after a success renews the users and the statistics; the table changes by
 * that new fetch, not by a local edit.
 */
#include "features/admin/ui/admin_users_state.h"

#include "features/admin/ui/admin_texts.h"

#include <QClipboard>
#include <QGuiApplication>

namespace veltro {

namespace {
// CSV quoting: inner quotes are doubled and the whole is wrapped, so commas and line breaks stay
// within the field. The name Ann "A" Lee becomes "Ann ""A"" Lee".
QString quoted(QString text) {
    return QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

QString yesNo(bool value) {
    return value ? QStringLiteral("да") : QStringLiteral("нет");
}

// Local ISO-8601 without a zone: milliseconds always, microseconds only when not zero.
QString localIso(const DateTime& time) {
    QString text = time.toLocal().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // The remainder is negative for a negative count, so 1000 is added and the remainder taken
    // again: -1 gives 999, and 1234567 gives 567.
    const qint64 micros = ((time.micros() % 1000) + 1000) % 1000;
    // Padded to three digits because they continue the milliseconds: 45 has to be appended as
    // "045".
    if (micros != 0) text += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    return text;
}

QVariantMap rowOf(const AdminUser& user) {
    // A ban outranks presence: a banned user who is online gets "banned", though the `online`
    // field stays true. statusText below must keep the same order of checks.
    const QString status = user.banned   ? QStringLiteral("banned")
                           : user.online ? QStringLiteral("online")
                                         : QStringLiteral("offline");
    const QString statusText = user.banned   ? QStringLiteral("Забанен")
                               : user.online ? QStringLiteral("Онлайн")
                                             : QStringLiteral("Оффлайн");
    return {{QStringLiteral("id"), user.id},
            {QStringLiteral("name"), user.name},
            {QStringLiteral("username"), user.username},
            {QStringLiteral("email"), user.email},
            {QStringLiteral("isAdmin"), user.isAdmin},
            {QStringLiteral("banned"), user.banned},
            {QStringLiteral("online"), user.online},
            {QStringLiteral("chatCount"), user.chatCount},
            {QStringLiteral("status"), status},
            {QStringLiteral("statusText"), statusText},
            {QStringLiteral("dialogTitle"), user.name + QStringLiteral("  ·  @") + user.username},
            {QStringLiteral("createdText"), admin_texts::dateTime(user.createdAt)}};
}
}  // namespace

QString adminUsersCsv(const QList<AdminUser>& users) {
    QString csv = QStringLiteral("Имя,Username,Email,Админ,Бан,Онлайн,Чатов,Регистрация\n");
    for (const AdminUser& user : users) {
        // The order must match the header line above. Only the free text fields are quoted; the
        // others can't contain a comma or a quote. A missing registration date leaves the last
        // field empty.
        const QStringList fields{quoted(user.name),
                                 quoted(user.username),
                                 quoted(user.email),
                                 yesNo(user.isAdmin),
                                 yesNo(user.banned),
                                 yesNo(user.online),
                                 QString::number(user.chatCount),
                                 user.createdAt ? localIso(*user.createdAt) : QString()};
        csv += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return csv;
}

AdminUsersState::AdminUsersState(ScreenServices* services, ChatsProviders* chats, QObject* parent)
    : AdminSectionState(services, chats, parent) {
    attachOnce();
}

void AdminUsersState::hold(AdminProviders& admin) {
    // The member owns the value that follow() watches by raw pointer, so it is set first.
    m_users = admin.users();
    follow(m_users);
}

bool AdminUsersState::isEmpty() const {
    return m_users && m_users->hasValue() && m_users->value()->users.isEmpty();
}

QVariantList AdminUsersState::users() const {
    QVariantList rows;
    if (!m_users || !m_users->hasValue()) return rows;
    for (const AdminUser& user : m_users->value()->users) rows.append(rowOf(user));
    return rows;
}

void AdminUsersState::search(const QString& text) {
    if (!admin()) return;
    const QString query = text.trimmed();
    // An unchanged query leaves before showLoading(), since no new answer may come to end the
    // loading state.
    if (query == admin()->userQuery()) return;
    // Comes before setUserQuery(), so that a change signalled during that call ends the loading
    // state.
    showLoading();
    admin()->setUserQuery(query);
}

void AdminUsersState::retry() {
    if (admin()) admin()->invalidateUsers();
}

QString AdminUsersState::csv() const {
    // Returns nothing rather than a lone header line when there are no users, which lets
    // exportCsv() leave the clipboard as it was.
    if (!m_users || !m_users->hasValue() || m_users->value()->users.isEmpty()) return QString();
    return adminUsersCsv(m_users->value()->users);
}

void AdminUsersState::exportCsv() {
    const QString text = csv();
    if (text.isEmpty()) return;
    if (auto* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
}

// The common path of the four user actions. The statistics are renewed too, as the user counts on
// the dashboard may have changed.
void AdminUsersState::runUserAction(std::function<QCoro::Task<void>(AdminApi&)> work,
                                    const QString& doneText) {
    runAction({.work = std::move(work), .doneText = doneText, .refresh = [](AdminProviders& admin) {
                   admin.invalidateUsers();
                   admin.invalidateStats();
               }});
}

void AdminUsersState::ban(const QString& userId) {
    // The id is captured by value, here and in the actions below, because the request may still
    // run after the caller's string is gone.
    runUserAction([userId](AdminApi& api) { return api.ban(userId); }, QStringLiteral("Забанен"));
}

void AdminUsersState::unban(const QString& userId) {
    runUserAction([userId](AdminApi& api) { return api.unban(userId); },
                  QStringLiteral("Разбанен"));
}

void AdminUsersState::setAdmin(const QString& userId, bool value) {
    runUserAction(
        [userId, value](AdminApi& api) { return api.setAdmin(userId, value); },
        value ? QStringLiteral("Назначен админом") : QStringLiteral("Права админа сняты"));
}

void AdminUsersState::deleteUser(const QString& userId) {
    runUserAction([userId](AdminApi& api) { return api.deleteUser(userId); },
                  QStringLiteral("Пользователь удалён"));
}

}  // namespace veltro
