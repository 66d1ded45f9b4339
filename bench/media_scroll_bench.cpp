// Scrolling a conversation of 200 photos, single and in albums, whose pictures come from their
// signed addresses: the wall time between painted frames (frameSwapped) while the message list
// moves kStep pixels towards older messages each frame, from its newest message, its median and
// 99th percentile, against a bare ListView of 200 one-line rows (bare_list_window.h) in the same
// window size moved the same distance each frame, in one run, the two taking turns over several
// rounds (scroll_frames.h). The photos through the real root screen with the chat open in an
// offscreen window with the software renderer, over the real providers and SQLite store and the
// stand-in server on its own thread. The untimed first pass caches the photos' signed addresses,
// as after a first look at the chat; each pass starts from a freshly opened chat once the
// reader's store is idle (the bare list's too, the same wait for both).

#include "bare_list_window.h"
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
constexpr int kRowHeight = 48;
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

void waitForIdleStore() {
    if (!conversation().reader->waitUntilStoreIdle(kStoreQuietMs, kStoreIdleTimeoutMs))
        throw std::runtime_error("the store never became idle");
}

class PhotoChatSide : public ScrollSide {
public:
    PhotoChatSide() : m_screen(*conversation().reader, kMediaWindowSize) {
        m_screen.waitForTiles(kOpenTimeoutMs);
    }
    std::vector<double> scroll() override {
        QQuickItem& list = openAtNewest(m_screen, conversation().photoChatId);
        waitForIdleStore();
        return scrollFrames(m_screen.window(), list, -kStep, kFrames, kScrollTimeoutMs);
    }

private:
    ChatScreenWindow m_screen;
};

QStringList bareRows() {
    QStringList rows;
    for (int i = 1; i <= kMediaMessages; ++i) rows << QStringLiteral("Photo %1").arg(i);
    return rows;
}

class BareListSide : public ScrollSide {
public:
    BareListSide() : m_bare(bareRows(), kMediaWindowSize, kRowHeight) {}
    std::vector<double> scroll() override {
        m_bare.list().setProperty("contentY", m_bare.list().property("originY"));
        waitForIdleStore();
        return scrollFrames(m_bare.window(), m_bare.list(), kStep, kFrames, kScrollTimeoutMs);
    }

private:
    BareListWindow m_bare;
};

}  // namespace

}  // namespace veltro::bench

int main(int argc, char** argv) {
    using namespace veltro::bench;
    return runScrollComparison(
        argc, argv,
        {"BM_PhotoConversationScroll200Messages", "BM_BareListScroll200Rows",
         "scroll_frame_time_photos_vs_bare_list_200_rows",
         [] { return std::make_unique<PhotoChatSide>(); },
         [] { return std::make_unique<BareListSide>(); }, [] { theConversation().reset(); }});
}
