// Scrolling a conversation of 200 photos, single and in albums, whose pictures come from their
// signed addresses: the wall time between painted frames (frameSwapped) while the message list
// moves kStep pixels towards older messages each frame, from its newest message, its median and
// 99th percentile, against the same conversation as 200 one-line texts moved the same way, in
// one run, the two taking turns over several rounds (scroll_frames.h). Both through the real root
// screen with the chat open in one offscreen window with the software renderer, over the real
// providers and SQLite store and the stand-in server on its own thread. The untimed first pass
// caches the photos' signed addresses, as after a first look at the chat; each pass starts from
// a freshly opened chat once the reader's store is idle.

#include "chat_screen_window.h"
#include "media_conversation.h"
#include "receiving_client.h"
#include "scroll_frames.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace veltro::bench {

namespace {

constexpr int kFrames = 300;
constexpr double kStep = 24;  // pixels per frame
constexpr int kOpenTimeoutMs = 30'000;
constexpr int kScrollTimeoutMs = 120'000;
constexpr int kStoreQuietMs = 1000;
constexpr int kStoreIdleTimeoutMs = 300'000;

std::unique_ptr<MediaConversation>& theConversation() {
    static std::unique_ptr<MediaConversation> conversation;
    return conversation;
}

MediaConversation& conversation() {
    if (!theConversation()) theConversation() = std::make_unique<MediaConversation>();
    return *theConversation();
}

// Both chats scroll in one window, the sides taking turns to open theirs.
std::shared_ptr<ChatScreenWindow> sharedScreen() {
    static std::weak_ptr<ChatScreenWindow> shared;
    if (auto screen = shared.lock()) return screen;
    auto screen = std::make_shared<ChatScreenWindow>(*conversation().reader, kMediaWindowSize);
    screen->waitForTiles(kOpenTimeoutMs);
    shared = screen;
    return screen;
}

class ChatSide : public ScrollSide {
public:
    explicit ChatSide(QString chatId) : m_chatId(std::move(chatId)), m_screen(sharedScreen()) {}
    std::vector<double> scroll() override {
        QQuickItem& list = openAtNewest(*m_screen, m_chatId);
        if (!conversation().reader->waitUntilStoreIdle(kStoreQuietMs, kStoreIdleTimeoutMs))
            throw std::runtime_error("the store never became idle");
        return scrollFrames(m_screen->window(), list, -kStep, kFrames, kScrollTimeoutMs);
    }

private:
    QString m_chatId;
    std::shared_ptr<ChatScreenWindow> m_screen;
};

}  // namespace

}  // namespace veltro::bench

int main(int argc, char** argv) {
    using namespace veltro::bench;
    return runScrollComparison(
        argc, argv,
        {"BM_PhotoConversationScroll200Messages", "BM_TextConversationScroll200Messages",
         "scroll_frame_time_photos_vs_texts_200_messages",
         [] { return std::make_unique<ChatSide>(conversation().photoChatId); },
         [] { return std::make_unique<ChatSide>(conversation().textChatId); },
         [] { theConversation().reset(); }});
}
