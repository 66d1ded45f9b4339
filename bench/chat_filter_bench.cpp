// Filtering 5,000 chats per keystroke: from one more character typed into the chat list's search
// field to the first painted frame whose chat tiles all match the search text and show its first
// match, against a plain Qt Quick program that filters the same 5,000 names with
// QString::contains into the QStringListModel of a bare ListView of one-line rows
// (bare_list_window.h), typed into and painted the same way, in the same window size, in one run.
// The keystrokes spell digit strings ("1", "12", "123", "1234", ...), chosen so that every one
// changes the rows on top; each string starts from an empty field. The real root screen in an
// offscreen window with the software renderer, over the real providers and SQLite store; wall time.
// A chat screen without a search field or tiles (a stand-in) has the providers' search text set
// instead and is timed to the first frame after the filtered chat list holds the matches, and the
// run says so.

#include "bare_list_window.h"
#include "chat_screen_window.h"
#include "chat_world.h"
#include "features/chats/providers/chat_list_model.h"
#include "features/chats/providers/chats_providers.h"
#include "features/chats/providers/qml_records.h"
#include "painted_frames.h"
#include "quick_helpers.h"
#include "ratio_reporter.h"
#include "receiving_client.h"
#include "sample_stats.h"
#include "waiting.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace veltro::bench {

namespace {

constexpr int kChats = 5000;
constexpr int kCycles = 2;
constexpr int kShowTimeoutMs = 30'000;
constexpr int kTilesTimeoutMs = 10'000;
constexpr int kFocusTimeoutMs = 5000;
constexpr int kRowHeight = 72;
constexpr QSize kWindowSize{1200, 800};
// What the keystrokes spell, one character at a time; a string whose steps would leave the top
// row as it was is left out (see planOf).
const QStringList kSpelled = {
    QStringLiteral("1234"), QStringLiteral("3567"), QStringLiteral("2786"), QStringLiteral("1608"),
    QStringLiteral("2075"), QStringLiteral("3850"), QStringLiteral("1357"), QStringLiteral("2468"),
    QStringLiteral("3701"), QStringLiteral("1029")};

struct ListedChat {
    QString id;
    QString title;
};

// One keystroke: the search text after it, and what the rows then show.
struct Step {
    QString query;
    QString firstId;  // the first matching chat in list order
    QString firstTitle;
    int matches = 0;
};

// The keystrokes of every spelled string whose every step changes the first match.
std::vector<Step> planOf(const QList<ListedChat>& chats) {
    std::vector<Step> plan;
    for (const QString& spelled : kSpelled) {
        std::vector<Step> steps;
        QString previousFirst = chats.isEmpty() ? QString() : chats.first().id;
        for (qsizetype n = 1; n <= spelled.size(); ++n) {
            Step step{spelled.left(n), {}, {}, 0};
            for (const ListedChat& chat : chats) {
                if (!chat.title.contains(step.query, Qt::CaseInsensitive)) continue;
                if (step.matches++ == 0) {
                    step.firstId = chat.id;
                    step.firstTitle = chat.title;
                }
            }
            if (step.firstId.isEmpty() || step.firstId == previousFirst) break;
            previousFirst = step.firstId;
            steps.push_back(step);
        }
        if (steps.size() == std::size_t(spelled.size()))
            plan.insert(plan.end(), steps.begin(), steps.end());
    }
    if (plan.empty()) throw std::runtime_error("no keystroke changes the rows on top");
    return plan;
}

QList<ListedChat> chatsOf(const ChatListModel& list) {
    QList<ListedChat> chats;
    for (int row = 0; row < list.rowCount(); ++row)
        chats << ListedChat{valueAt(list, row, "chatId").toString(),
                            valueAt(list, row, "title").toString()};
    return chats;
}

// A search field and the rows it filters, as the keystroke loop drives them.
struct FilterTarget {
    // Empties the field and waits until the whole list shows again (at once when it does);
    // untimed.
    std::function<bool()> clear;
    // Types the step's last character and waits for the frame that shows its rows.
    std::function<bool(const Step&)> typeAndWait;
};

std::vector<double>& secondsOf(const char* name) {
    static std::map<std::string, std::vector<double>> seconds;
    return seconds[name];
}

void runKeystrokes(benchmark::State& state, FilterTarget& target, const std::vector<Step>& plan,
                   std::vector<double>& seconds) {
    std::size_t next = 0;
    for (auto _ : state) {
        const Step& step = plan[next++ % plan.size()];
        if (step.query.size() == 1 && !target.clear()) {
            state.SkipWithError("the list did not show every chat again");
            return;
        }
        QElapsedTimer wall;
        wall.start();
        const bool shown = target.typeAndWait(step);
        seconds.push_back(double(wall.nsecsElapsed()) / 1e9);
        state.SetIterationTime(seconds.back());
        if (!shown) {
            state.SkipWithError(qPrintable(
                QStringLiteral("the rows of \"%1\" were never painted").arg(step.query)));
            return;
        }
    }
    state.counters["median_ms"] = median(seconds) * 1e3;
}

// Types one character into the window's focused item.
void typeLast(QQuickWindow& window, const Step& step) {
    test::typeText(window, step.query.right(1));
}

bool giveFocus(QQuickItem& field) {
    field.window()->requestActivate();
    field.forceActiveFocus();
    return waitUntil([&] { return field.hasActiveFocus(); }, kFocusTimeoutMs);
}

// The server and the receiver with its chat list open, built by the first benchmark that needs
// them and ended before the application.
struct World {
    ChatWorld chats;
    std::unique_ptr<ReceivingClient> receiver;
    ChatListModel* list = nullptr;
    std::vector<Step> plan;
    QStringList titles;  // in list order

    World() {
        chats.addReceiver(QStringLiteral("dan"), kChats);
        receiver = std::make_unique<ReceivingClient>(chats.server(), QStringLiteral("dan"),
                                                     chats.storePath(QStringLiteral("dan")));
        list = &receiver->openChatList(kChats);
        const QList<ListedChat> listed = chatsOf(*list);
        plan = planOf(listed);
        for (const ListedChat& chat : listed) titles << chat.title;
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

bool tilesMatch(ChatScreenWindow& screen, const QString& query, const QString& firstId) {
    const QList<QQuickItem*> tiles = screen.tilesOnScreen();
    bool first = false;
    for (QQuickItem* tile : tiles) {
        const ChatRecord chat = chatOfTile(tile);
        if (!chat.title().contains(query, Qt::CaseInsensitive)) return false;
        first = first || chat.id() == firstId;
    }
    return first;
}

void chatListFilter(benchmark::State& state) {
    World& w = world();
    ChatScreenWindow screen(*w.receiver, kWindowSize);
    QQuickWindow& window = screen.window();
    ChatsProviders& providers = w.receiver->providers();
    QQuickItem* box = findItemUnder(window.contentItem(), [](QQuickItem* item) {
        return item->objectName() == QLatin1String("chat_search_field_box");
    });
    QQuickItem* field =
        findItemUnder(box, [](QQuickItem* item) { return item->inherits("QQuickTextInput"); });
    const bool onScreen = field && screen.waitForTiles(kTilesTimeoutMs) && giveFocus(*field);
    std::printf("%s\n", onScreen
                            ? "typed into the chat list's search field, timed to the painted tiles"
                            : "the chat screen has no search field or tiles (a stand-in?): the "
                              "providers' search text is set, timed to the first frame after the "
                              "filtered chat list holds the matches");
    const QString topId = valueAt(*w.list, 0, "chatId").toString();
    FilterTarget target;
    if (onScreen) {
        target.clear = [&] {
            // Untimed: the field follows the shared text when it is cleared elsewhere.
            providers.setChatSearchQuery(QString());
            const auto whole = [&] { return tilesMatch(screen, QString(), topId); };
            return whole() || waitForPaintedFrame(window, whole, kShowTimeoutMs);
        };
        target.typeAndWait = [&](const Step& step) {
            typeLast(window, step);
            return waitForPaintedFrame(
                window, [&] { return tilesMatch(screen, step.query, step.firstId); },
                kShowTimeoutMs);
        };
    } else {
        ChatListModel& filtered = *providers.filteredChats();
        const auto holds = [&](const Step& step) {
            const auto listed = [&] {
                return filtered.rowCount() == step.matches &&
                       valueAt(filtered, 0, "chatId").toString() == step.firstId;
            };
            return waitForModel(filtered, listed, kShowTimeoutMs) &&
                   paintNextFrame(window, kShowTimeoutMs);
        };
        target.clear = [&] {
            providers.setChatSearchQuery(QString());
            return holds(Step{QString(), topId, {}, kChats});
        };
        target.typeAndWait = [&](const Step& step) {
            providers.setChatSearchQuery(step.query);
            return holds(step);
        };
    }
    runKeystrokes(state, target, w.plan, secondsOf("chats"));
}

void bareListFilter(benchmark::State& state) {
    World& w = world();
    BareListWindow bare(w.titles, kWindowSize, kRowHeight);
    if (!giveFocus(bare.queryField())) {
        state.SkipWithError("the bare list's field took no focus");
        return;
    }
    const auto rowsMatch = [&](const QString& query, const QString& firstTitle) {
        const QStringList rows = bare.rowsOnScreen();
        for (const QString& row : rows) {
            if (!row.contains(query, Qt::CaseInsensitive)) return false;
        }
        return rows.contains(firstTitle);
    };
    FilterTarget target;
    target.clear = [&] {
        bare.queryField().setProperty("text", QString());
        const auto whole = [&] { return rowsMatch(QString(), w.titles.first()); };
        return whole() || waitForPaintedFrame(bare.window(), whole, kShowTimeoutMs);
    };
    target.typeAndWait = [&](const Step& step) {
        typeLast(bare.window(), step);
        return waitForPaintedFrame(
            bare.window(), [&] { return rowsMatch(step.query, step.firstTitle); }, kShowTimeoutMs);
    };
    runKeystrokes(state, target, w.plan, secondsOf("bare"));
}

}  // namespace

}  // namespace veltro::bench

int main(int argc, char** argv) {
    using namespace veltro::bench;
    // Frames follow each other as soon as there is work, not after the offscreen platform's
    // idle timer: the figures are the work done, not a timer shared by both.
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
        const int keystrokes = int(world().plan.size()) * kCycles;
        benchmark::RegisterBenchmark("BM_ChatListFilter5000Chats", chatListFilter)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(keystrokes);
        benchmark::RegisterBenchmark("BM_BareListFilter5000Names", bareListFilter)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(keystrokes);
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        theWorld().reset();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "chat filter bench: %s\n", error.what());
        return 1;
    }
    printRatio("keystroke_to_painted_filtered_chat_list_5000_chats_vs_bare_list_median",
               median(secondsOf("chats")), median(secondsOf("bare")), "no target set");
    benchmark::Shutdown();
    return exitCode();
}
