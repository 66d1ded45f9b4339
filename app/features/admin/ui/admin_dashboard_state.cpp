/*
 * Presents the shared statistics as cards and tracks the pull indicator. hold() subscribes to the
 * statistics, cards() builds the cards from the current value, and both retry() and
 * pullToRefresh() invalidate that value to have it fetched again. Only the pull raises the
 * refreshing flag.
 */
#include "features/admin/ui/admin_dashboard_state.h"

#include "features/admin/ui/admin_texts.h"

namespace veltro {

AdminDashboardState::AdminDashboardState(ScreenServices* services, ChatsProviders* chats,
                                         QObject* parent)
    : AdminSectionState(services, chats, parent) {
    attachOnce();
}

void AdminDashboardState::hold(AdminProviders& admin) {
    m_stats = admin.stats();
    // Connected before follow() because Qt calls slots in the order of connection: the flag is
    // already down when follow()'s slot emits the section's changed, which makes the screen read
    // `refreshing` again.
    connect(m_stats.get(), &AsyncState::changed, this, [this] { m_refreshing = false; });
    follow(m_stats);
}

QVariantList AdminDashboardState::cards() const {
    // No cards until the first statistics arrive.
    if (!m_stats || !m_stats->hasValue()) return {};
    const AdminStats& s = *m_stats->value();
    const auto card = [](const QString& label, const QString& value, const char* icon,
                         const char* color = "primary") {
        return QVariantMap{{QStringLiteral("label"), label},
                           {QStringLiteral("value"), value},
                           {QStringLiteral("icon"), QString::fromLatin1(icon)},
                           {QStringLiteral("iconColor"), QString::fromLatin1(color)}};
    };
    const auto n = [](qint64 count) { return QString::number(count); };
    return {
        card(QStringLiteral("Пользователей"), n(s.usersTotal), "people"),
        card(QStringLiteral("Онлайн сейчас"), n(s.onlineNow), "circle", "online"),
        card(QStringLiteral("Новых за 24ч"), n(s.newUsers24h), "person_add"),
        card(QStringLiteral("Новых за 7д"), n(s.newUsers7d), "trending_up"),
        card(QStringLiteral("Диалогов"), n(s.dialog), "chat_bubble"),
        card(QStringLiteral("Групп"), n(s.group), "groups"),
        card(QStringLiteral("Каналов"), n(s.channel), "campaign"),
        card(QStringLiteral("Сообщений"), n(s.messagesTotal), "message"),
        card(QStringLiteral("Хранилище"), admin_texts::bytes(s.storageBytes), "storage"),
    };
}

void AdminDashboardState::retry() {
    if (admin()) admin()->invalidateStats();
}

void AdminDashboardState::pullToRefresh() {
    if (!admin()) return;
    // Raised and announced before the invalidation, so that a change signalled during that call
    // can lower it again.
    m_refreshing = true;
    emit changed();
    admin()->invalidateStats();
}

}  // namespace veltro
