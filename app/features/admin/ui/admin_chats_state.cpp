/*
 * Backs the chats table and the members dialog. The table follows a shared list that a search, a
 * retry or a deletion makes the providers fetch again, and its rows are rebuilt from that value on
 * each read. The dialog instead runs its own request for each chat id and keeps the result in its
 * fields, from which status() and members() are derived. Both reach the server's data through
 * AdminProviders.
 */
#include "features/admin/ui/admin_chats_state.h"

#include "core/async/owner_guard.h"
#include "core/async/start_detached.h"
#include "features/admin/ui/admin_texts.h"

#include <QTextBoundaryFinder>

namespace veltro {

namespace {
// A type not known here is shown as it came, so a new kind of chat still gets a visible label.
QString typeText(const QString& type) {
    if (type == QLatin1String("dialog")) return QStringLiteral("Диалог");
    if (type == QLatin1String("group")) return QStringLiteral("Группа");
    if (type == QLatin1String("channel")) return QStringLiteral("Канал");
    return type;
}

// The title, else "@" and the username, else `fallback`.
QString nameOf(const AdminChat& chat, const QString& fallback) {
    if (chat.title) return *chat.title;
    if (chat.username) return QStringLiteral("@") + *chat.username;
    return fallback;
}

// Falls back to the id rather than to a placeholder as nameOf() does, so the question still tells
// which chat goes: without title and username, a chat with id 17 is asked about as «17».
QString deleteQuestion(const AdminChat& chat) {
    const QString name = chat.title ? *chat.title : chat.username.value_or(chat.id);
    return QStringLiteral("Удалить чат «") + name +
           QStringLiteral("»? Все сообщения удалятся безвозвратно.");
}

// The first user-perceived character in upper case; "?" for an empty name.
QString initialOf(const QString& name) {
    if (name.isEmpty()) return QStringLiteral("?");
    // Cutting by grapheme keeps combined characters whole: for "e" with a separate combining
    // accent the boundary is at 2, so both code units are taken, where left(1) would lose the
    // accent.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = finder.toNextBoundary();
    return name.left(end > 0 ? end : name.size()).toUpper();
}

QString roleText(const QString& role) {
    if (role == QLatin1String("member")) return QString();
    if (role == QLatin1String("owner")) return QStringLiteral("владелец");
    if (role == QLatin1String("admin")) return QStringLiteral("админ");
    return role;
}
}  // namespace

AdminChatsState::AdminChatsState(ScreenServices* services, ChatsProviders* chats, QObject* parent)
    : AdminSectionState(services, chats, parent) {
    attachOnce();
}

void AdminChatsState::hold(AdminProviders& admin) {
    // The member must be set before follow(): it keeps the value alive for the raw pointer
    // captured there, and follow() emits changed at once, upon which chats() may be read.
    m_chats = admin.chats();
    follow(m_chats);
}

// True only for a value that has arrived with no rows; before that the status comes from loading
// or failure.
bool AdminChatsState::isEmpty() const {
    return m_chats && m_chats->hasValue() && m_chats->value()->chats.isEmpty();
}

QVariantList AdminChatsState::chats() const {
    QVariantList rows;
    if (!m_chats || !m_chats->hasValue()) return rows;
    for (const AdminChat& chat : m_chats->value()->chats) {
        rows.append(
            QVariantMap{{QStringLiteral("id"), chat.id},
                        {QStringLiteral("typeText"), typeText(chat.type)},
                        {QStringLiteral("name"), nameOf(chat, QStringLiteral("—"))},
                        {QStringLiteral("dialogTitle"), nameOf(chat, QStringLiteral("Чат"))},
                        {QStringLiteral("deleteQuestion"), deleteQuestion(chat)},
                        {QStringLiteral("membersCount"), chat.membersCount},
                        {QStringLiteral("messagesCount"), chat.messagesCount}});
    }
    return rows;
}

void AdminChatsState::search(const QString& text) {
    if (!admin()) return;
    const QString query = text.trimmed();
    // Must come before showLoading(): an unchanged query sets nothing new, so no answer might
    // follow to end the loading state. Typing "anna " after "anna" stops here.
    if (query == admin()->chatQuery()) return;
    // Raised before the query is set, so that a change signalled from within setChatQuery() clears
    // the flag instead of being overtaken by it.
    showLoading();
    admin()->setChatQuery(query);
}

void AdminChatsState::retry() {
    if (admin()) admin()->invalidateChats();
}

void AdminChatsState::deleteChat(const QString& chatId) {
    runAction({.work = [chatId](AdminApi& api) { return api.deleteChat(chatId); },
               .doneText = QStringLiteral("Чат удалён"),
               .refresh =
                   [](AdminProviders& admin) {
                       admin.invalidateChats();
                       // The dashboard's statistics count chats and messages too, so they are
                       // fetched again along with the list.
                       admin.invalidateStats();
                   }});
}

AdminChatMembersState::AdminChatMembersState(ScreenServices* services, ChatsProviders* chats,
                                             QObject* parent)
    : ChatsStateBase(services, chats, parent) {
    attachOnce();
}

void AdminChatMembersState::attach() {
    load();
}

void AdminChatMembersState::setChatId(const QString& chatId) {
    if (chatId == m_chatId) return;
    m_chatId = chatId;
    emit chatIdChanged();
    load();
}

void AdminChatMembersState::load() {
    // Does nothing until both the chats and an id are there, so attach() and setChatId() may come
    // in either order.
    if (!chats() || m_chatId.isEmpty()) return;
    // The previous chat's members and error are dropped before the request starts, so the dialog
    // shows "loading" and not another chat's rows.
    m_loaded = false;
    m_errorMessage.clear();
    m_members.clear();
    emit changed();
    startDetached(runLoad(m_chatId));
}

// The id is taken by value because m_chatId may change while the request is suspended; the copy
// tells which chat the answer belongs to.
QCoro::Task<void> AdminChatMembersState::runLoad(QString chatId) {
    const OwnerGuard dialog(this);
    std::exception_ptr failure;
    AdminChat detail;
    try {
        QCoro::Task<AdminChat> request = AdminProviders::of(*chats()).api().chatDetail(chatId);
        detail = co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    // The guard is asked first, since m_chatId may not be read once the dialog is gone. An answer
    // for chat A that arrives after a switch to B is dropped, and B's own load fills the fields.
    if (dialog.gone() || chatId != m_chatId) co_return;
    m_loaded = true;
    if (failure)
        m_errorMessage = admin_texts::errorMessage(failure);
    else
        m_members = detail.members;
    emit changed();
}

QString AdminChatMembersState::status() const {
    // The order matters: after a failure the member list is empty as well, so the error has to be
    // checked before "empty".
    if (!m_loaded) return QStringLiteral("loading");
    if (!m_errorMessage.isEmpty()) return QStringLiteral("failed");
    return m_members.isEmpty() ? QStringLiteral("empty") : QStringLiteral("list");
}

QVariantList AdminChatMembersState::members() const {
    QVariantList rows;
    for (const AdminChatMember& member : m_members) {
        rows.append(QVariantMap{{QStringLiteral("id"), member.id},
                                {QStringLiteral("name"), member.name},
                                {QStringLiteral("username"), member.username},
                                {QStringLiteral("initial"), initialOf(member.name)},
                                {QStringLiteral("roleText"), roleText(member.role)}});
    }
    return rows;
}

}  // namespace veltro
