// Scrolling the chat list of 5,000 chats: the wall time between painted frames (frameSwapped)
// while the list moves kStep pixels each frame, its median and 99th percentile, against a bare
// ListView of 5,000 one-line rows (bare_list_window.h) in the same window size scrolled the same
// way, in one run, the two taking turns over several rounds (scroll_frames.h). The real root
// screen in an offscreen window with the software renderer, over the real providers and SQLite
// store. A chat screen that holds no list of every chat (a stand-in) has nothing to scroll: the
// run says so and prints the baseline alone. Each list is timed only once the store is idle
// (ReceivingClient::waitUntilStoreIdle), the same wait for both.

#include "bare_list_window.h"
#include "chat_screen_window.h"
#include "chat_world.h"
#include "features/chats/providers/chat_list_model.h"
#include "painted_frames.h"
#include "receiving_client.h"
#include "scroll_frames.h"
#include "waiting.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace veltro::bench {

namespace {

constexpr int kChats = 5000;
constexpr int kFrames = 1000;
constexpr double kStep = 24;  // pixels per frame: a third of a tile
constexpr int kRowHeight = 72;
constexpr int kTilesTimeoutMs = 10'000;
constexpr int kScrollTimeoutMs = 120'000;
constexpr int kStoreQuietMs = 1000;
constexpr int kStoreIdleTimeoutMs = 300'000;
constexpr QSize kWindowSize{420, 800};

// The list from its top, kFrames frames of kStep pixels down.
std::vector<double> scrollFromTop(QQuickWindow& window, QQuickItem& list) {
    list.setProperty("contentY", list.property("originY"));
    return scrollFrames(window, list, kStep, kFrames, kScrollTimeoutMs);
}

// Both lists scroll over an idle store: the synchronisation that filled it has ended, and so
// has whatever followed it.
void waitForIdleStore(ReceivingClient& client) {
    if (!client.waitUntilStoreIdle(kStoreQuietMs, kStoreIdleTimeoutMs))
        throw std::runtime_error("the store never became idle");
}

struct World {
    ChatWorld chats;
    std::unique_ptr<ReceivingClient> receiver;
    QStringList titles;  // in list order

    World() {
        chats.addReceiver(QStringLiteral("eve"), kChats);
        receiver = std::make_unique<ReceivingClient>(chats.server(), QStringLiteral("eve"),
                                                     chats.storePath(QStringLiteral("eve")));
        ChatListModel& list = receiver->openChatList(kChats);
        for (int row = 0; row < list.rowCount(); ++row)
            titles << valueAt(list, row, "title").toString();
    }
};

std::unique_ptr<World>& theWorld() {
    static std::unique_ptr<World> w;
    return w;
}

World& world() {
    if (!theWorld()) theWorld() = std::make_unique<World>();
    return *theWorld();
}

class ChatListSide : public ScrollSide {
public:
    ChatListSide() : m_screen(*world().receiver, kWindowSize) {
        m_screen.waitForTiles(kTilesTimeoutMs);
        m_list = findItemUnder(m_screen.window().contentItem(), [](QQuickItem* item) {
            return item->inherits("QQuickListView") && item->property("count").toInt() >= kChats;
        });
    }
    bool hasList() const { return m_list != nullptr; }
    std::vector<double> scroll() override {
        waitForIdleStore(*world().receiver);
        return scrollFromTop(m_screen.window(), *m_list);
    }

private:
    ChatScreenWindow m_screen;
    QQuickItem* m_list = nullptr;
};

class BareListSide : public ScrollSide {
public:
    BareListSide() : m_bare(world().titles, kWindowSize, kRowHeight) {}
    std::vector<double> scroll() override {
        waitForIdleStore(*world().receiver);
        return scrollFromTop(m_bare.window(), m_bare.list());
    }

private:
    BareListWindow m_bare;
};

std::unique_ptr<ScrollSide> chatListSide() {
    auto side = std::make_unique<ChatListSide>();
    if (side->hasList()) return side;
    std::printf("the chat screen holds no list of %d chats (a stand-in?): nothing to scroll\n",
                kChats);
    return nullptr;
}

}  // namespace

}  // namespace veltro::bench

int main(int argc, char** argv) {
    using namespace veltro::bench;
    return runScrollComparison(
        argc, argv,
        {"BM_ChatListScroll5000Chats", "BM_BareListScroll5000Rows",
         "scroll_frame_time_chat_list_vs_bare_list_5000_rows", &chatListSide,
         [] { return std::make_unique<BareListSide>(); }, [] { theWorld().reset(); }});
}
