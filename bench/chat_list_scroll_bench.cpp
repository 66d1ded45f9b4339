// Scrolling the chat list of 5,000 chats: the wall time between painted frames (frameSwapped)
// while the list moves kStep pixels each frame, its median and 99th percentile, against a bare
// ListView of 5,000 one-line rows (bare_list_window.h) in the same window size scrolled the same
// way, in one run. Each list is first scrolled once over the same distance, untimed, so that both
// start warm. The real root screen in an offscreen window with the software renderer, over the
// real providers and SQLite store. A chat screen that holds no list of every chat (a stand-in)
// has nothing to scroll: the run says so and prints the baseline alone. Each list is timed only
// once the store is idle (ReceivingClient::waitUntilStoreIdle), the same wait for both.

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

void timeScrolling(benchmark::State& state, QQuickWindow& window, QQuickItem& list,
                   ReceivingClient& client, std::vector<double>& seconds) {
    scrollFromTop(window, list);  // warms both lists the same way
    for (auto _ : state) {
        waitForIdleStore(client);
        seconds = scrollFromTop(window, list);
    }
    recordFrames(state, seconds);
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
        for (int row = 0; row < list.rowCount(); ++row) titles << valueAt(list, row, "title").toString();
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

void chatListScroll(benchmark::State& state, std::vector<double>& seconds) {
    World& w = world();
    ChatScreenWindow screen(*w.receiver, kWindowSize);
    screen.waitForTiles(kTilesTimeoutMs);
    QQuickItem* list = findItemUnder(screen.window().contentItem(), [](QQuickItem* item) {
        return item->inherits("QQuickListView") && item->property("count").toInt() >= kChats;
    });
    if (!list) {
        std::printf("the chat screen holds no list of %d chats (a stand-in?): nothing to scroll\n", kChats);
        state.SkipWithError("no chat list to scroll");
        return;
    }
    timeScrolling(state, screen.window(), *list, *w.receiver, seconds);
}

void bareListScroll(benchmark::State& state, std::vector<double>& seconds) {
    World& w = world();
    BareListWindow bare(w.titles, kWindowSize, kRowHeight);
    timeScrolling(state, bare.window(), bare.list(), *w.receiver, seconds);
}

}  // namespace

}  // namespace veltro::bench

int main(int argc, char** argv) {
    using namespace veltro::bench;
    return runScrollComparison(argc, argv,
                               {"BM_ChatListScroll5000Chats", "BM_BareListScroll5000Rows",
                                "scroll_frame_time_chat_list_vs_bare_list_5000_rows",
                                &chatListScroll, &bareListScroll, [] { theWorld().reset(); }});
}
