// Cold start: from spawning the program to the first frame that paints chat tiles, for a
// signed-in user with 1,000, 10,000 and 50,000 chats in the store, against a bare Qt Quick
// window that shows one line of text in the program's own font, spawned the same way in the
// same run. Both run offscreen with the software renderer; the stand-in server answers on a
// thread of its own, so that its work never delays the reading of the program's output. Prints
// the median of each and their ratio per chat count. A program whose chat screen makes no tiles
// (a stand-in list) is timed to its chat screen's first frame with the cached chats loaded
// instead, and the run says so.
//
//   bench_cold_start [--rounds N] [--chats N[,N...]]
//
// Needs a D-Bus session with an unlocked Secret Service (the program reads its session from
// there): run it as scripts/with-keyring.sh build/<dir>/bin/bench_cold_start.

#include "sample_stats.h"
#include "signed_in_home.h"
#include "spawned_program.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace veltro::bench {

namespace {

constexpr int kDefaultRounds = 11;
constexpr int kRoundTimeoutMs = 60'000;
constexpr int kTilesTimeoutMs = 30'000;  // for the first round to show whether tiles come
const QList<int> kDefaultChatCounts = {1000, 10'000, 50'000};

// The router's line when it lands on the chat shell, the chat list's line when it makes its
// first tile, and the software render loop's line for every frame it renders (all enabled
// through the logging rules below; "Frame rendered ..." or "... frame rendered in ...",
// depending on the loop).
constexpr auto kChatShellLine = "veltro.router: location: /chats";
constexpr auto kFirstTileLine = "veltro.chatlist: first chat tile made";
constexpr auto kFrameLine = "frame rendered";
constexpr auto kBareFrameLine = "first frame";

struct Options {
    int rounds = kDefaultRounds;
    QList<int> chatCounts = kDefaultChatCounts;
};

Options parse(const QStringList& arguments) {
    Options options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& name = arguments[i];
        const QString value = i + 1 < arguments.size() ? arguments[i + 1] : QString();
        bool ok = false;
        if (name == QLatin1String("--rounds")) {
            options.rounds = value.toInt(&ok);
            ok = ok && options.rounds > 0;
        } else if (name == QLatin1String("--chats")) {
            options.chatCounts.clear();
            for (const QString& count : value.split(QLatin1Char(','))) {
                options.chatCounts << count.toInt(&ok);
                if (!ok || options.chatCounts.last() <= 0) break;
            }
        }
        if (!ok)
            throw std::runtime_error("usage: bench_cold_start [--rounds N] [--chats N[,N...]]");
        ++i;
    }
    return options;
}

// Ends at the first frame after a chat tile was made, or, without `tiles`, at the chat shell's
// first frame with the chats listed.
double programRound(const SignedInHome& home, const QProcessEnvironment& environment, bool tiles,
                    int timeoutMs) {
    home.restoreStore();
    const QByteArray listedLine = home.chatListLoadedLine();
    bool onChatShell = false;
    bool tileMade = false;
    bool drawn = false;
    bool chatsListed = false;
    SpawnedProgram program(QStringLiteral(VELTRO_PROGRAM_PATH), environment);
    return program.waitForLine(
        [&](const QByteArray& line) {
            if (line.contains(kChatShellLine))
                onChatShell = true;
            else if (line.contains(listedLine))
                chatsListed = true;
            else if (line.contains(kFirstTileLine))
                tileMade = true;
            else if (onChatShell && (tileMade || !tiles) && line.toLower().contains(kFrameLine))
                drawn = true;
            return drawn && chatsListed;
        },
        timeoutMs);
}

double bareRound(const QProcessEnvironment& environment) {
    SpawnedProgram bare(QStringLiteral(BARE_WINDOW_PATH), environment);
    return bare.waitForLine([](const QByteArray& line) { return line.trimmed() == kBareFrameLine; },
                            kRoundTimeoutMs);
}

void measure(int chats, int rounds) {
    const SignedInHome home(chats);
    const QProcessEnvironment environment = home.environment(
        traced() ? QStringLiteral("qt.scenegraph.time.renderloop=true\nveltro.*.debug=true")
                 : QStringLiteral("qt.scenegraph.time.renderloop=true\nveltro.chatlist.debug=true\n"
                                  "veltro.router.debug=true"));

    // One pair first, not counted: it fills the file cache for both, and tells whether the chat
    // screen makes tiles at all.
    bool tiles = true;
    try {
        programRound(home, environment, true, kTilesTimeoutMs);
    } catch (const std::runtime_error&) {
        tiles = false;
        std::printf(
            "the chat screen made no chat tiles (a stand-in list?): timed to the chat "
            "screen's first frame with the chats loaded instead\n");
        programRound(home, environment, false, kRoundTimeoutMs);
    }
    bareRound(environment);
    std::vector<double> program, bare, ratios;
    for (int round = 0; round < rounds; ++round) {
        program.push_back(programRound(home, environment, tiles, kRoundTimeoutMs));
        bare.push_back(bareRound(environment));
        ratios.push_back(program.back() / bare.back());
        std::printf("%d chats, round %d: program %.1f ms, bare window %.1f ms, ratio %.2f\n", chats,
                    round + 1, program.back(), bare.back(), ratios.back());
        std::fflush(stdout);
    }
    std::printf("cold start to the first frame %s (%d chats cached), median of %d:\n",
                tiles ? "that paints chat tiles" : "of the chat screen", chats, rounds);
    std::printf("  program      %.1f ms (min %.1f, max %.1f)\n", median(program),
                percentile(program, 0), percentile(program, 1));
    std::printf("  bare window  %.1f ms (min %.1f, max %.1f)\n", median(bare), percentile(bare, 0),
                percentile(bare, 1));
    std::printf(
        "RATIO cold start %d chats: median of per-round ratios %.2f (ratio of medians %.2f; "
        "target <= 2.00, goal 1.50)\n",
        chats, median(ratios), median(program) / median(bare));
    std::fflush(stdout);
}

}  // namespace

}  // namespace veltro::bench

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    try {
        const veltro::bench::Options options = veltro::bench::parse(application.arguments());
        for (const int chats : options.chatCounts) veltro::bench::measure(chats, options.rounds);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cold start bench: %s\n", error.what());
        return 1;
    }
}
