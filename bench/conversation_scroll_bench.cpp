// Scrolling a conversation of 1,000 messages of mixed lengths (a word to a paragraph): the wall
// time between painted frames (frameSwapped) while the message list moves kStep pixels towards
// older messages each frame, from its newest message, its median and 99th percentile, against a
// bare ListView of 1,000 one-line rows of the same texts (bare_list_window.h) in the same window
// size moved the same distance each frame, in one run, the two taking turns over several rounds
// (scroll_frames.h). Older pages are read into the list as it goes, as they are for the user.
// Each pass starts once the reader's store is idle (ReceivingClient::waitUntilStoreIdle), the
// same wait for both. The real root screen with the chat open in an offscreen window with the
// software renderer, over the real providers and SQLite store.

#include "bare_list_window.h"
#include "chat_screen_window.h"
#include "conversation_world.h"
#include "painted_frames.h"
#include "scroll_frames.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <memory>
#include <stdexcept>
#include <vector>

namespace veltro::bench {

namespace {

constexpr int kMessages = 1000;
constexpr int kFrames = 1000;
constexpr double kStep = 24;  // pixels per frame
constexpr int kRowHeight = 48;
constexpr int kOpenTimeoutMs = 30'000;
constexpr int kScrollTimeoutMs = 120'000;
constexpr int kStoreQuietMs = 1000;
constexpr int kStoreIdleTimeoutMs = 300'000;
constexpr QSize kWindowSize{420, 800};

// Texts from a word to a paragraph, in a fixed mixture; the number keeps each one apart.
QStringList mixedTexts(int count) {
    const QString sentence =
        QStringLiteral("We could meet at the station after work and walk over together. ");
    QStringList texts;
    for (int i = 1; i <= count; ++i) {
        switch (i % 6) {
            case 0:
                texts << QStringLiteral("ok %1").arg(i);
                break;
            case 1:
                texts << QStringLiteral("Sounds good, see you then (%1)").arg(i);
                break;
            case 2:
                texts << sentence.repeated(2) + QString::number(i);
                break;
            case 3:
                texts << QStringLiteral("%1: ").arg(i) + sentence.repeated(6);
                break;
            case 4:
                texts << QStringLiteral("Line one %1\nline two\nline three").arg(i);
                break;
            default:
                texts << QStringLiteral("Thanks! %1").arg(i);
                break;
        }
    }
    return texts;
}

struct World {
    QStringList texts = mixedTexts(kMessages);
    ConversationWorld conversation;
    QString chatId;
    ReceivingClient* reader = nullptr;

    World() {
        chatId = conversation.addChat(QStringLiteral("Mixed talk"), texts);
        reader = &conversation.openReader();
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

// What the opening of the chat and the read reports wrote has ended, and so has every sync.
void waitForIdleStore() {
    if (!world().reader->waitUntilStoreIdle(kStoreQuietMs, kStoreIdleTimeoutMs))
        throw std::runtime_error("the store never became idle");
}

// The chat opened at its newest message, its list scrolled back to it and the client idle.
QQuickItem& openedAtNewest(ChatScreenWindow& screen, const QString& chatId, const QString& newest) {
    QQuickWindow& window = screen.window();
    showChatListOn(screen);
    window.update();
    if (!waitForPaintedFrame(
            window, [&] { return bubblesOnScreen(window).isEmpty(); }, kOpenTimeoutMs))
        throw std::runtime_error("the chat screen did not close");
    openChatOn(screen, chatId, QStringLiteral("Mixed talk"));
    if (!waitForPaintedFrame(
            window, [&] { return showsBubbleWith(window, newest); }, kOpenTimeoutMs))
        throw std::runtime_error("the chat's newest message never showed");
    QQuickItem* list = messageListView(window);
    if (!list) throw std::runtime_error("the chat screen holds no message list");
    waitForIdleStore();
    return *list;
}

class ConversationSide : public ScrollSide {
public:
    ConversationSide() : m_screen(*world().reader, kWindowSize) {
        m_screen.waitForTiles(kOpenTimeoutMs);
    }
    // The list shows its newest message at the bottom; older ones lie at smaller contentY.
    std::vector<double> scroll() override {
        World& w = world();
        return scrollFrames(m_screen.window(), openedAtNewest(m_screen, w.chatId, w.texts.last()),
                            -kStep, kFrames, kScrollTimeoutMs);
    }

private:
    ChatScreenWindow m_screen;
};

QStringList bareRows() {
    QStringList rows = world().texts;
    for (QString& row : rows) row.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return rows;
}

class BareListSide : public ScrollSide {
public:
    BareListSide() : m_bare(bareRows(), kWindowSize, kRowHeight) {}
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
        {"BM_ConversationScroll1000Messages", "BM_BareListScroll1000Rows",
         "scroll_frame_time_conversation_vs_bare_list_1000_rows",
         [] { return std::make_unique<ConversationSide>(); },
         [] { return std::make_unique<BareListSide>(); }, [] { theWorld().reset(); }});
}
