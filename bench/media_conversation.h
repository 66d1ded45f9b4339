#pragma once
// What the media scrolling benchmarks share: a reader's group of photo messages from the sender,
// single photos and albums (uploaded with their thumbnails, nothing stored on the reader's
// device, so every picture comes from its signed address), and the chat screen opened at a
// chat's newest message.

#include "conversation_world.h"

#include <QSize>
#include <QString>

class QQuickItem;
class QQuickWindow;

namespace veltro::bench {

class ChatScreenWindow;

constexpr int kMediaMessages = 200;  // unless told otherwise
constexpr QSize kMediaWindowSize{420, 800};

struct MediaConversation {
    ConversationWorld world;
    QString photoChatId;
    ReceivingClient* reader = nullptr;

    // `messages` a multiple of 20.
    explicit MediaConversation(int messages = kMediaMessages);
};

// The chat opened at its newest message; gives its message list. Throws when it does not show.
QQuickItem& openAtNewest(ChatScreenWindow& screen, const QString& chatId);
// Whether every picture of the bubbles on screen has been painted with its content.
bool picturesOnScreenReady(QQuickWindow& window);

}  // namespace veltro::bench
