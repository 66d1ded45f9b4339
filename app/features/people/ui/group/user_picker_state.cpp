/*
 * Turns the typed text into one cached user search at a time and offers its answer to QML as a
 * status and rows. A new text goes through search(), which swaps the watched search and reports
 * the change. status(), users() and userAt() read the same filtered list from offered(), so a row
 * on show can be looked up again by its id.
 */
#include "features/people/ui/group/user_picker_state.h"

#include "features/chats/providers/chats_providers.h"

#include <QVariantMap>

namespace veltro {

UserPickerState::UserPickerState(ScreenServices* services, ChatsProviders* chats, QObject* parent)
    : ChatsStateBase(services, chats, parent) {
    attachOnce();
}

void UserPickerState::setQuery(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed == m_query) return;
    m_query = trimmed;
    emit queryChanged();
    search();
}

void UserPickerState::setExcludedIds(const QStringList& ids) {
    if (ids == m_excluded) return;
    m_excluded = ids;
    emit usersChanged();
}

void UserPickerState::search() {
    // The cache may keep the old search alive after this pointer lets go, so its signal is cut
    // first; a late answer then no longer refreshes the picker.
    if (m_found) m_found->disconnect(this);
    m_found.reset();
    if (chats() && !m_query.isEmpty()) {
        m_found = chats()->userSearch(m_query);
        connect(m_found.get(), &AsyncState::changed, this, &UserPickerState::usersChanged);
    }
    emit usersChanged();
}

QList<User> UserPickerState::offered() const {
    QList<User> users;
    if (!m_found || !m_found->hasValue()) return users;
    for (const User& user : *m_found->value()) {
        if (!m_excluded.contains(user.id)) users.append(user);
    }
    return users;
}

QString UserPickerState::status() const {
    if (!m_found) return QStringLiteral("idle");
    if (m_found->isLoading()) return QStringLiteral("loading");
    if (m_found->hasError()) return QStringLiteral("error");
    // An answer holding one user who is already excluded gives "empty", not "ready".
    return offered().isEmpty() ? QStringLiteral("empty") : QStringLiteral("ready");
}

QVariantList UserPickerState::users() const {
    QVariantList rows;
    for (const User& user : offered()) {
        rows.append(QVariantMap{
            {QStringLiteral("id"), user.id},
            {QStringLiteral("shownName"), user.name.isEmpty() ? user.username : user.name},
            {QStringLiteral("username"), user.username}});
    }
    return rows;
}

QVariant UserPickerState::userAt(const QString& userId) const {
    for (const User& user : offered()) {
        if (user.id == userId) return QVariant::fromValue(user);
    }
    return {};
}

}  // namespace veltro
