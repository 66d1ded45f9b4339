#pragma once

#include "features/chats/data/chat.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace veltro {

class ChatsApi;
class ChatsProviders;

// Whether a chat the server handed out is written into the signed-in user's store before it
// opens, so that the chat list and the chat screen already have it.
enum class ChatStoring {
    // Stored while the screen that asked is still there; one gone meanwhile neither stores nor
    // opens it.
    whileShown,
    // Stored even when that screen has gone meanwhile, so that the list has what was found.
    evenWhenGone,
    // Not stored: the chat screen opens with the id and the title alone.
    never,
};

// Asks the server for a chat.
using ChatFetch = std::function<QCoro::Task<Chat>(ChatsApi& api)>;

// A chat to open that the server hands out: the dialog with a user (`dialogWith`), a channel by
// its username, a chat just created, the target of a mention.
struct ServerChatOpening {
    ChatFetch fetch;
    ChatStoring storing = ChatStoring::whileShown;
    // The title the chat opens with; without it, the chat's display name for the signed-in user.
    std::function<QString(const Chat& chat, const QString& me)> title{};
    // Takes the user to the chat (`openChat`, `pushChat`, and what the screen does around it);
    // without it the chat is only fetched, as for a call in it.
    std::function<void(const QString& chatId, const QString& title)> route{};
};

// The request of the dialog with `userId`, new or existing.
ChatFetch dialogWith(const QString& userId);

// Opens a chat for `owner`, the screen that asked: fetches it, stores it through the signed-in
// user's store (taken before the request, so that a change of account meanwhile drops the
// write), then routes to it. Nothing is routed once the owner, the chat providers or that
// user's store are gone; the chat is given back once routed to, none then. Throws what the
// request or the store throws, and std::logic_error without chat providers or, for a chat to
// store, without a signed-in user; nothing is routed then either.
QCoro::Task<std::optional<Chat>> openServerChat(QObject* owner, ChatsProviders* chats,
                                                ServerChatOpening opening);

}  // namespace veltro
