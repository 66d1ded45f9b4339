/*
 * Shows user reports as cards and sends the chosen resolution for one of them. The cards are built
 * from the shared report list on each read, with small helpers turning types and optional fields
 * into text. resolve() goes through the common action path, which shows the outcome and, after a
 * success, has the list fetched again.
 */
#include "features/admin/ui/admin_reports_state.h"

#include "features/admin/ui/admin_texts.h"

namespace veltro {

namespace {
// An unknown type is shown as it came rather than hidden.
QString targetText(const QString& type) {
    if (type == QLatin1String("message")) return QStringLiteral("Сообщение");
    if (type == QLatin1String("user")) return QStringLiteral("Пользователь");
    if (type == QLatin1String("chat")) return QStringLiteral("Чат");
    return type;
}

// Prefers the username, marked with "@", then the bare id, then a dash: username "anna" gives
// "Жалоба от @anna", only the id 42 gives "Жалоба от 42".
QString reporterLine(const AdminReport& report) {
    QString who = QStringLiteral("—");
    if (report.reporterUsername)
        who = QStringLiteral("@") + *report.reporterUsername;
    else if (report.reporterId)
        who = *report.reporterId;
    return QStringLiteral("Жалоба от ") + who;
}

// Takes the first field present, from the most readable to the least: username, user id, chat id,
// message id. A report with both a chat id and a message id therefore names the chat.
QString targetLine(const AdminReport& report) {
    QString what = QStringLiteral("—");
    if (report.targetUsername)
        what = QStringLiteral("@") + *report.targetUsername;
    else if (report.targetUserId)
        what = *report.targetUserId;
    else if (report.targetChatId)
        what = *report.targetChatId;
    else if (report.targetMessageId)
        what = *report.targetMessageId;
    return QStringLiteral("Цель: ") + what;
}

// Also serves as the list of accepted actions: resolve() takes the empty result as "unknown" and
// sends nothing. A new action needs its text here before it can work.
QString doneText(const QString& action) {
    if (action == QLatin1String("dismiss")) return QStringLiteral("Жалоба отклонена");
    if (action == QLatin1String("delete")) return QStringLiteral("Контент удалён");
    if (action == QLatin1String("delete_and_ban"))
        return QStringLiteral("Контент удалён, юзер забанен");
    return QString();
}
}  // namespace

AdminReportsState::AdminReportsState(ScreenServices* services, ChatsProviders* chats,
                                     QObject* parent)
    : AdminSectionState(services, chats, parent) {
    attachOnce();
}

void AdminReportsState::hold(AdminProviders& admin) {
    // Set before follow(), which keeps only a raw pointer to the value and emits changed at once.
    m_reports = admin.reports();
    follow(m_reports);
}

bool AdminReportsState::isEmpty() const {
    // A list not yet loaded doesn't count as empty.
    return m_reports && m_reports->hasValue() && m_reports->value()->isEmpty();
}

QVariantList AdminReportsState::reports() const {
    QVariantList cards;
    if (!m_reports || !m_reports->hasValue()) return cards;
    for (const AdminReport& report : *m_reports->value()) {
        cards.append(
            QVariantMap{{QStringLiteral("id"), report.id},
                        {QStringLiteral("targetText"), targetText(report.targetType)},
                        {QStringLiteral("reasonText"), report.reasonLabel()},
                        {QStringLiteral("createdText"), admin_texts::dateTime(report.createdAt)},
                        {QStringLiteral("reporterLine"), reporterLine(report)},
                        {QStringLiteral("targetLine"), targetLine(report)},
                        {QStringLiteral("messageText"), report.messageText.value_or(QString())},
                        {QStringLiteral("comment"), report.comment.value_or(QString())}});
    }
    return cards;
}

void AdminReportsState::retry() {
    if (admin()) admin()->invalidateReports();
}

void AdminReportsState::resolve(const QString& reportId, const QString& action) {
    const QString done = doneText(action);
    // Stops an unknown action before any request is made.
    if (done.isEmpty()) return;
    runAction(
        {.work = [reportId, action](AdminApi& api) { return api.resolveReport(reportId, action); },
         .doneText = done,
         .refresh = [](AdminProviders& admin) { admin.invalidateReports(); }});
}

}  // namespace veltro
