#pragma once

#include "features/chats/data/message.h"
#include "features/media/media_urls.h"

#include <QCoroTask>
#include <QString>

#include <functional>

namespace veltro {

class ChatsProviders;
class MediaProviders;
class ScreenServices;

// What the actions on messages change and reach: the synchronisation service's changes of
// messages, the signed addresses of attachments and the system's opening of an address. Made
// from QML over the engine's services; a test hands in its own.
struct MessageActionServices {
    std::function<QCoro::Task<>(QString chatId, qint64 seq, QString emoji)> toggleReaction;
    std::function<QCoro::Task<>(QString chatId, qint64 seq)> pin;
    std::function<QCoro::Task<>(QString chatId)> unpin;
    std::function<QCoro::Task<>(QString chatId, qint64 seq)> deleteForEveryone;
    std::function<QCoro::Task<>(QString chatId, qint64 seq)> hideForMe;
    std::function<QCoro::Task<>(Message message, QString targetChatId)> forward;
    std::function<QCoro::Task<>(Message message)> retry;
    // Drops a message the server has not confirmed, and its sending.
    std::function<QCoro::Task<>(Message message)> deleteLocal;
    std::function<QCoro::Task<MediaUrls>(QString attachmentId)> mediaUrls;
    // Throws when the address is not opened.
    std::function<void(QString url)> openUrl;

    // Each change goes to the synchronisation service the providers hold at that moment (the
    // signed-in user's); without one it does nothing.
    static MessageActionServices over(ChatsProviders* chats, MediaProviders* media,
                                      ScreenServices* screens);
};

}  // namespace veltro
