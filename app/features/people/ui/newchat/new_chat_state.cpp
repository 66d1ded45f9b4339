/*
 * Drives the start of a new chat: a delayed user search supplies dialog partners and group
 * members, and each creation is described by a Creation value that takes one shared path. create()
 * hands it to the base class as a submission, and createAndOpen() sends its request through
 * openServerChat() and puts the new chat in this screen's place. Chosen members are kept as copies
 * apart from the search result, so they survive a new query.
 */
#include "features/people/ui/newchat/new_chat_state.h"

#include "core/api/api_exception.h"
#include "core/router/app_router.h"
#include "core/ui/screen_services.h"
#include "features/chats/data/chats_api.h"
#include "features/chats/providers/chats_providers.h"
#include "features/chats/ui/shell/chat_opening.h"
#include "features/chats/ui/shell/server_chat_opening.h"
#include "features/people/ui/newchat/channel_username.h"

#include <QVariantMap>

#include <algorithm>

namespace veltro {

namespace {
QString shownName(const User& user) {
    return user.name.isEmpty() ? user.username : user.name;
}

}  // namespace

NewChatState::NewChatState(ScreenServices* services, ChatsProviders* chats,
                           NewChatSettings settings, QObject* parent)
    : ChatsStateBase(services, chats, parent), m_settings(settings) {
    // Single shot, and setSearchText() starts it afresh at each change: with a pause of 350 ms,
    // changes at 0, 200 and 400 ms lead to one query at 750 ms.
    m_searchPause.setSingleShot(true);
    connect(&m_searchPause, &QTimer::timeout, this, &NewChatState::runQuery);
}

void NewChatState::setTab(int tab) {
    // A tab outside 0 to 2 is ignored and the current one stays.
    if (tab < DialogTab || tab > ChannelTab) return;
    assignProperty(this, m_tab, tab, &NewChatState::tabChanged);
}

void NewChatState::setSearchText(const QString& text) {
    if (text == m_searchText) return;
    m_searchText = text;
    emit searchTextChanged();
    m_searchPause.start(m_settings.searchPause);
}

void NewChatState::runQuery() {
    const QString query = m_searchText.trimmed();
    // Compares trimmed texts: a space typed after "anna" changes the field but leaves the query
    // and its result as they are.
    if (query == m_query) return;
    m_query = query;
    emit queryChanged();
    // The signal is cut before the pointer is dropped, because a search still held elsewhere would
    // go on reporting changes for a query that is no longer shown.
    if (m_users) m_users->disconnect(this);
    m_users.reset();
    // A blank query asks nothing.
    if (!m_query.isEmpty() && chats()) {
        m_users = chats()->userSearch(m_query);
        connect(m_users.get(), &AsyncState::changed, this, &NewChatState::usersChanged);
    }
    emit usersChanged();
}

QString NewChatState::searchStatus() const {
    // While the typing pause runs, this still describes the previous query, since m_users changes
    // only in runQuery().
    if (!m_users) return QStringLiteral("idle");
    if (m_users->isLoading()) return QStringLiteral("loading");
    return m_users->hasError() ? QStringLiteral("error") : QStringLiteral("ready");
}

QVariantList NewChatState::users() const {
    QVariantList out;
    if (!m_users || !m_users->hasValue()) return out;
    for (const User& user : *m_users->value()) {
        out.append(QVariantMap{{QStringLiteral("id"), user.id},
                               {QStringLiteral("username"), user.username},
                               {QStringLiteral("title"), shownName(user)}});
    }
    return out;
}

QVariantList NewChatState::selectedUsers() const {
    QVariantList out;
    for (const User& user : m_selected) {
        out.append(QVariantMap{{QStringLiteral("id"), user.id},
                               {QStringLiteral("title"), shownName(user)}});
    }
    return out;
}

QStringList NewChatState::selectedIds() const {
    QStringList ids;
    for (const User& user : m_selected) ids << user.id;
    return ids;
}

void NewChatState::setGroupTitle(const QString& title) {
    assignProperty(this, m_groupTitle, title, &NewChatState::fieldsChanged);
}

void NewChatState::setChannelTitle(const QString& title) {
    assignProperty(this, m_channelTitle, title, &NewChatState::fieldsChanged);
}

void NewChatState::setChannelUsername(const QString& username) {
    assignProperty(this, m_channelUsername, username, &NewChatState::fieldsChanged);
}

// The pointer leads into the current search result, so use or copy it at once; it must not be kept
// past a new query or a new answer.
const User* NewChatState::foundUser(const QString& userId) const {
    if (!m_users || !m_users->hasValue()) return nullptr;
    for (const User& user : *m_users->value()) {
        if (user.id == userId) return &user;
    }
    return nullptr;
}

// The channel tab takes the dialog branch too; only the group tab collects users.
void NewChatState::chooseUser(const QString& userId) {
    if (m_tab == GroupTab) {
        toggleSelected(userId);
    } else {
        openDialog(userId);
    }
}

void NewChatState::toggleSelected(const QString& userId) {
    const auto chosen = std::find_if(m_selected.begin(), m_selected.end(),
                                     [&](const User& user) { return user.id == userId; });
    // The chosen members are looked through before the search result, so a member can be removed
    // even when the current query no longer finds them. Adding, in contrast, needs a user from the
    // current result.
    if (chosen != m_selected.end()) {
        m_selected.erase(chosen);
    } else if (const User* found = foundUser(userId)) {
        m_selected.append(*found);
    } else {
        return;
    }
    emit selectionChanged();
}

// The id goes straight to the server request and need not be among the users found. The title
// depends on who is asking, hence the current user's id as the second argument.
void NewChatState::openDialog(const QString& userId) {
    create({.request = dialogWith(userId),
            .title = [](const Chat& chat, const QString& me) { return chat.displayName(me); },
            .failureText =
                [](std::exception_ptr) { return QStringLiteral("Не удалось создать диалог"); }});
}

void NewChatState::openSaved() {
    create(
        {.request = [](ChatsApi& api) { return api.createSavedMessages(); },
         .title = [](const Chat&, const QString&) { return QStringLiteral("Избранное"); },
         .failureText =
             [](std::exception_ptr) { return QStringLiteral("Не удалось открыть «Избранное»"); }});
}

void NewChatState::createGroup() {
    // Checked before the fields, so that a tap during a running creation shows no message about an
    // empty title or missing members.
    if (busy()) return;
    const QString title = m_groupTitle.trimmed();
    if (title.isEmpty()) return showMessage(QStringLiteral("Введите название группы"));
    if (m_selected.isEmpty())
        return showMessage(QStringLiteral("Добавьте хотя бы одного участника"));
    // The ids and the title are copied into the request, so later edits of the fields or the
    // selection don't change what is sent.
    QList<QString> memberIds;
    for (const User& user : m_selected) memberIds.append(user.id);
    create(
        {.request = [memberIds, title](ChatsApi& api) { return api.createGroup(memberIds, title); },
         .title = [](const Chat& chat, const QString&) { return chat.title; },
         .failureText =
             [](std::exception_ptr) { return QStringLiteral("Не удалось создать группу"); }});
}

void NewChatState::createChannel() {
    if (busy()) return;
    const QString title = m_channelTitle.trimmed();
    if (title.isEmpty()) return showMessage(QStringLiteral("Введите название канала"));
    const QString username = normalizedChannelUsername(m_channelUsername);
    if (!isAcceptableChannelUsername(username)) {
        return showMessage(QStringLiteral("Username: 3–32 символа, латиница/цифры/_"));
    }
    // No username is sent as an absent value, not as an empty text: " News_1 " becomes "news_1",
    // while blanks alone become nullopt.
    const std::optional<QString> sent =
        username.isEmpty() ? std::nullopt : std::optional<QString>(username);
    create({.request = [title, sent](ChatsApi& api) { return api.createChannel(title, sent); },
            .title = [](const Chat& chat, const QString&) { return chat.title; },
            .failureText =
                [](std::exception_ptr failure) {
                    // An exception_ptr shows its type only when rethrown. A conflict gets its own
                    // text; another ApiException leaves the try block normally and, like other
                    // exception types, ends at the general text below.
                    try {
                        std::rethrow_exception(failure);
                    } catch (const ApiException& error) {
                        if (isUsernameConflict(error))
                            return QStringLiteral("Этот @username уже занят");
                    } catch (...) {
                    }
                    return QStringLiteral("Не удалось создать канал");
                }});
}

void NewChatState::create(Creation creation) {
    // The work below captures its own copy of the whole creation, because create() returns while
    // the request may still be waiting.
    const auto failureText = creation.failureText;
    startSubmission({.work = [this, creation] { return createAndOpen(creation); },
                     .errorText = failureText,
                     .finished =
                         [this](bool succeeded) {
                             if (!succeeded) showMessage(error());
                         }});
}

// The creation is taken by value so that it lives in the coroutine's frame; a reference could
// outlive its target across the wait.
QCoro::Task<void> NewChatState::createAndOpen(Creation creation) {
    // Created on the server, but a closed screen neither stores nor opens it.
    ServerChatOpening opening{.fetch = std::move(creation.request),
                              .title = std::move(creation.title),
                              .route = [this](const QString& chatId, const QString& title) {
                                  // Looked up when the chat is ready to open, not when the request
                                  // starts; without a router this screen stays.
                                  Router* router = services() ? services()->router() : nullptr;
                                  if (!router) return;
                                  // This screen makes way for the chat.
                                  router->pop();
                                  // Pushed after the pop, so that going back from the chat leads
                                  // to what lay beneath this screen.
                                  pushChat(*router, chatId, title);
                              }};
    QCoro::Task<std::optional<Chat>> opened = openServerChat(this, chats(), std::move(opening));
    co_await std::move(opened);
}

}  // namespace veltro
