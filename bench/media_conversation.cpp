#include "media_conversation.h"

#include "chat_screen_window.h"
#include "painted_frames.h"
#include "receiving_client.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <stdexcept>

namespace veltro::bench {

namespace {

constexpr int kOpenTimeoutMs = 30'000;

// Singles and albums of 3, 4 and 6 in a fixed mixture: 20 messages per round.
QList<int> albumSizes(int messages) {
    const QList<int> round{1, 1, 4, 1, 3, 1, 1, 6, 1, 1};
    QList<int> sizes;
    for (int sum = 0; sum < messages; sum += 20) sizes << round;
    return sizes;
}

QList<SeededPhoto> pictures() {
    QList<SeededPhoto> photos;
    // Landscape, portrait and square photos of a phone's sizes, with 320-pixel thumbnails.
    photos << makeSeededPhoto(1600, 1200, 320, 1) << makeSeededPhoto(1200, 1600, 320, 2)
           << makeSeededPhoto(1400, 1400, 320, 3) << makeSeededPhoto(1920, 1080, 320, 4);
    return photos;
}

}  // namespace

MediaConversation::MediaConversation(int messages) {
    photoChatId = world.addPhotoChat(QStringLiteral("Photos"), albumSizes(messages), pictures());
    reader = &world.openReader();
}

bool picturesOnScreenReady(QQuickWindow& window) {
    // A picture still loading shows a pulsing box (single photos) or a plain one (album tiles);
    // every picture item that exists must be ready.
    const QList<QQuickItem*> bubbles = bubblesOnScreen(window);
    bool ready = true;
    for (QQuickItem* bubble : bubbles) {
        findItemUnder(bubble, [&ready](QQuickItem* item) {
            if (!item->isVisible()) return false;
            const QString key = item->objectName();
            if (key == QLatin1String("remote_media_picture") ||
                key == QLatin1String("album_remote_picture") ||
                key == QLatin1String("local_media_picture")) {
                if (item->property("status").toInt() != 1) ready = false;  // Image.Ready
            }
            if (key == QLatin1String("media_error_view")) ready = false;
            return false;
        });
    }
    return ready;
}

QQuickItem& openAtNewest(ChatScreenWindow& screen, const QString& chatId) {
    QQuickWindow& window = screen.window();
    showChatListOn(screen);
    window.update();
    if (!waitForPaintedFrame(
            window, [&] { return bubblesOnScreen(window).isEmpty(); }, kOpenTimeoutMs))
        throw std::runtime_error("the chat screen did not close");
    openChatOn(screen, chatId, QStringLiteral("Chat"));
    // The list opens at its newest message, at its end.
    const auto atNewest = [&] {
        QQuickItem* list = messageListView(window);
        return list && !bubblesOnScreen(window).isEmpty() && list->property("atYEnd").toBool();
    };
    if (!waitForPaintedFrame(window, atNewest, kOpenTimeoutMs))
        throw std::runtime_error("the chat's newest message never showed");
    return *messageListView(window);
}

}  // namespace veltro::bench
