/*
 * Resolves a mentioned name to a chat with up to three server requests in a row: the channel
 * look-up, then the user search, then the creation of a dialog. Each helper turns its own
 * exceptions into an empty optional, so a failure of one step reads the same as "not found" and
 * lets findMentionTarget() go on.
 */
#include "features/conversation/ui/text/mention_target.h"

#include "core/logging/log_categories.h"
#include "features/chats/data/chats_api.h"

#include <optional>

namespace veltro {

namespace {

// `name` is taken by value because a coroutine outlives the call that made it; `api` is a
// reference and must stay alive until the task ends.
QCoro::Task<std::optional<Chat>> channelNamed(ChatsApi& api, QString name) {
    try {
        QCoro::Task<Chat> request = api.getChannelByUsername(name);
        co_return co_await std::move(request);
    } catch (const std::exception& error) {
        qCDebug(lcChatsApi).noquote() << QStringLiteral("mention: no channel @%1: %2")
                                             .arg(name, QString::fromUtf8(error.what()));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<Chat>> dialogWithUserNamed(ChatsApi& api, QString name) {
    try {
        QCoro::Task<QList<User>> search = api.searchUsers(name);
        const QList<User> users = co_await std::move(search);
        for (const User& user : users) {
            // The search may return near matches: for "ann" a user "anna" is passed over while
            // "Ann" is taken. The dialog is created only after this check, so a mere resemblance
            // creates none.
            if (user.username.compare(name, Qt::CaseInsensitive) != 0) continue;
            QCoro::Task<Chat> dialog = api.createDialog(user.id);
            co_return co_await std::move(dialog);
        }
    } catch (const std::exception& error) {
        qCDebug(lcChatsApi).noquote() << QStringLiteral("mention: no user @%1: %2")
                                             .arg(name, QString::fromUtf8(error.what()));
    }
    co_return std::nullopt;
}

}  // namespace

QCoro::Task<Chat> findMentionTarget(ChatsApi& api, QString name) {
    QCoro::Task<std::optional<Chat>> channel = channelNamed(api, name);
    std::optional<Chat> target = co_await std::move(channel);
    if (!target) {
        QCoro::Task<std::optional<Chat>> dialog = dialogWithUserNamed(api, name);
        target = co_await std::move(dialog);
    }
    // The exception's text is the bare name, without "@".
    if (!target) throw NoMentionTarget(name.toStdString());
    const Chat found = *target;
    co_return found;
}

}  // namespace veltro
