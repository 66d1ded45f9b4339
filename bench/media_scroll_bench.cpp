// Scrolling a conversation of 200 photos, single and in albums, whose pictures come from their
// signed addresses: the wall time between painted frames (frameSwapped) while the message list
// moves kStep pixels towards older messages each frame, from its newest message, its median and
// 99th percentile, against the same conversation as 200 one-line texts moved the same way, in
// one run. Both through the real root screen with the chat open in an offscreen window with the
// software renderer, over the real providers and SQLite store and the stand-in server on its own
// thread. Each list is first scrolled once over the same distance, untimed, so that both start
// warm (the photos' signed addresses are then cached, as after a first look at the chat); each
// timed run starts from a freshly opened chat once the reader's store is idle.

#include "chat_screen_window.h"
#include "media_conversation.h"
#include "receiving_client.h"
#include "scroll_frames.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <memory>
#include <stdexcept>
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

void scrollChat(benchmark::State& state, std::vector<double>& seconds, const QString& chatId) {
    MediaConversation& c = conversation();
    ChatScreenWindow screen(*c.reader, kMediaWindowSize);
    screen.waitForTiles(kOpenTimeoutMs);
    const auto fromNewest = [&] {
        QQuickItem& list = openAtNewest(screen, chatId);
        if (!c.reader->waitUntilStoreIdle(kStoreQuietMs, kStoreIdleTimeoutMs))
            throw std::runtime_error("the store never became idle");
        return scrollFrames(screen.window(), list, -kStep, kFrames, kScrollTimeoutMs);
    };
    fromNewest();
    for (auto _ : state) seconds = fromNewest();
    recordFrames(state, seconds);
}

}  // namespace

}  // namespace veltro::bench

int main(int argc, char** argv) {
    using namespace veltro::bench;
    return runScrollComparison(
        argc, argv,
        {"BM_PhotoConversationScroll200Messages", "BM_TextConversationScroll200Messages",
         "scroll_frame_time_photos_vs_texts_200_messages",
         [](benchmark::State& state, std::vector<double>& seconds) {
             scrollChat(state, seconds, conversation().photoChatId);
         },
         [](benchmark::State& state, std::vector<double>& seconds) {
             scrollChat(state, seconds, conversation().textChatId);
         },
         [] { theConversation().reset(); }});
}
