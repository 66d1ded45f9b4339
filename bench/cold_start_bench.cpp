// Cold start: from spawning the program to the first frame that paints chat tiles, for a
// signed-in user with 1,000 chats in the store, against a bare Qt Quick window spawned the same
// way in the same run. Both run offscreen with the software renderer. Prints the median of each
// and the ratio. A program whose chat screen makes no tiles (a stand-in list) is timed to its
// chat screen's first frame with the cached chats loaded instead, and the run says so.
//
// Needs a D-Bus session with an unlocked Secret Service (the program reads its session from
// there): run it as scripts/with-keyring.sh build/<dir>/bin/bench_cold_start [rounds].

#include "await_task.h"
#include "core/api/api_client.h"
#include "core/data/json_read.h"
#include "core/data/user.h"
#include "core/storage/in_memory_token_storage.h"
#include "core/storage/secure_token_storage.h"
#include "features/auth/local_data_owner.h"
#include "features/chats/data/chat.h"
#include "features/chats/data/local/sqlite_database.h"
#include "features/chats/data/local/sqlite_store.h"
#include "features/chats/data/message.h"
#include "secure_storage_plugin.h"
#include "stand_in_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <vector>

namespace veltro {

namespace {

constexpr int kChats = 1000;
constexpr int kMessagesPerChat = 3;
constexpr int kDefaultRounds = 21;
constexpr int kRoundTimeoutMs = 60'000;
constexpr int kTilesTimeoutMs = 15'000;  // for the first round to show whether tiles come

// The router's line when it lands on the chat shell, the chat list's line once it holds the
// cached chats, the chat list's line when it makes its first tile, and the software render
// loop's line for every frame it renders (all enabled through the logging rules below; "Frame
// rendered ..." or "... frame rendered in ...", depending on the loop).
constexpr auto kChatShellLine = "veltro.router: location: /chats";
constexpr auto kChatListLine = "veltro.chatlist: chat list loaded: 1000 chats";
constexpr auto kFirstTileLine = "veltro.chatlist: first chat tile made";
constexpr auto kFrameLine = "frame rendered";
constexpr auto kBareFrameLine = "first frame";

template <class T>
T await(QCoro::Task<T> task) {
    return test::awaitTask(std::move(task), test::kUnbounded);
}

DateTime at(qint64 ms) {
    return DateTime::fromMicros(ms * 1000);
}

// The chats and their last messages as a previous session would have left them in the store.
QCoro::Task<> fillStore(const User& me, const User& peer) {
    SqliteStore store(AppDatabase(AppDatabase::_open()));
    co_await store.init();
    QList<Chat> chats;
    QList<Message> messages;
    for (int c = 0; c < kChats; ++c) {
        Chat chat;
        chat.id = QStringLiteral("cached-chat-%1").arg(c);
        chat.type = QStringLiteral("group");
        chat.title = QStringLiteral("Room %1").arg(c);
        chat.members = {me, peer};
        chat.roles = {{me.id, QStringLiteral("admin")}, {peer.id, QStringLiteral("member")}};
        chat.createdBy = me.id;
        chat.lastSeq = kMessagesPerChat;
        chat.lastReadSeq = c % 3 == 0 ? kMessagesPerChat - 1 : kMessagesPerChat;
        chat.unreadCount = chat.lastSeq - chat.lastReadSeq;
        const qint64 base = 1'765'000'000'000 - qint64(c) * 60'000;
        for (int seq = 1; seq <= kMessagesPerChat; ++seq) {
            Message m;
            m.chatId = chat.id;
            m.seq = seq;
            m.senderId = seq % 2 == 0 ? me.id : peer.id;
            m.text =
                QStringLiteral("message %1 in room %2, a line of ordinary length").arg(seq).arg(c);
            m.createdAt = at(base + seq * 1000);
            m.serverId = QStringLiteral("srv-%1-%2").arg(c).arg(seq);
            messages << m;
        }
        const Message& last = messages.last();
        chat.lastMessage =
            LastMessagePreview{last.seq, last.senderId, last.kind, last.text, last.createdAt};
        chats << chat;
    }
    co_await store.upsertChats(chats);
    co_await store.upsertMessages(messages);
    const auto stored = co_await store.getChats();
    if (stored.size() != kChats) throw std::runtime_error("the store did not keep every chat");
}

// VELTRO_BENCH_TRACE=1 prints every line of the spawned programs' output with the milliseconds
// since the spawn, as this process reads it: where a start spends its time.
bool traced() {
    static const bool on = qEnvironmentVariableIntValue("VELTRO_BENCH_TRACE") == 1;
    return on;
}

// Spawns the program and gives the milliseconds until `done` accepts a line of its output; throws
// when none does in `timeoutMs`.
double timeToLine(const QString& program, const QProcessEnvironment& environment,
                  const std::function<bool(const QByteArray&)>& done,
                  int timeoutMs = kRoundTimeoutMs) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QEventLoop loop;
    QByteArray pending;
    double elapsedMs = -1;
    QElapsedTimer clock;
    QObject::connect(&process, &QProcess::readyRead, &loop, [&] {
        pending += process.readAll();
        qsizetype end;
        while (elapsedMs < 0 && (end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (traced())
                std::printf("%8.1f ms  %s\n", double(clock.nsecsElapsed()) / 1e6, line.constData());
            if (done(line)) {
                elapsedMs = double(clock.nsecsElapsed()) / 1e6;
                loop.quit();
            }
        }
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    clock.start();
    process.start(program, {});
    loop.exec();
    process.kill();
    process.waitForFinished(5000);
    if (elapsedMs < 0) {
        std::fprintf(stderr, "%s never showed the awaited frame; its output ended with:\n%s\n",
                     qPrintable(program), pending.right(2000).constData());
        throw std::runtime_error("no first frame");
    }
    return elapsedMs;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void copyOver(const QString& from, const QString& to) {
    QFile::remove(to);
    if (QFile::exists(from) && !QFile::copy(from, to))
        throw std::runtime_error("cannot copy " + from.toStdString());
}

int run(int rounds) {
    QTemporaryDir root;
    if (!root.isValid()) throw std::runtime_error("no temporary folder");
    const QString home = root.filePath(QStringLiteral("home"));
    const QString config = QDir(home).filePath(QStringLiteral(".config"));
    QDir().mkpath(config);
    // The program's folders follow HOME: the store in its documents folder, the preferences in
    // its configuration folder.
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    qputenv("XDG_DATA_HOME", QDir(home).filePath(QStringLiteral(".local/share")).toUtf8());
    qputenv("XDG_CACHE_HOME", QDir(home).filePath(QStringLiteral(".cache")).toUtf8());
    qunsetenv("XDG_DOCUMENTS_DIR");

    server::StandInServer server;
    server::ServerOptions options;
    options.databasePath = root.filePath(QStringLiteral("server.sqlite"));
    if (!server.start(options)) throw std::runtime_error(server.errorString().toStdString());
    const server::TestAccount account =
        server.createAccount(QStringLiteral("ann@example.org"), QStringLiteral("ann"),
                             QStringLiteral("secret-pass-1"), QStringLiteral("Ann"));
    const server::TestAccount peerAccount =
        server.createAccount(QStringLiteral("bob@example.org"), QStringLiteral("bob"),
                             QStringLiteral("secret-pass-1"), QStringLiteral("Bob"));

    // The profile as the server describes the signed-in user.
    auto tokens = std::make_shared<InMemoryTokenStorage>();
    await(tokens->writeTokens(account.accessToken, account.refreshToken));
    ApiClient api(tokens, ApiClientSettings{server.origin()});
    const QByteArray profileJson =
        QJsonDocument(await(api.http().get(QStringLiteral("/users/me"))).toObject())
            .toJson(QJsonDocument::Compact);
    const User me = User::fromJson(*decodeJson(profileJson));
    User peer = me;
    peer.id = peerAccount.id;
    peer.email = QStringLiteral("bob@example.org");
    peer.username = QStringLiteral("bob");
    peer.name = QStringLiteral("Bob");

    // The signed-in session, where the program looks for it.
    auto secure = std::make_shared<plugins::KeychainSecureStorage>();
    SecureTokenStorage session(secure);
    await(session.writeTokens(account.accessToken, account.refreshToken));
    await(session.writeProfileJson(QString::fromUtf8(profileJson)));
    {
        QSettings preferences(QDir(config).filePath(QStringLiteral("ru.veltro/Lumora.ini")),
                              QSettings::IniFormat);
        preferences.setValue(QString::fromLatin1(LocalDataOwner::key), me.id);
        preferences.sync();
    }

    const QString storePath = AppDatabase::defaultPath();
    if (storePath != QDir(home).filePath(QStringLiteral("Documents/veltro_chats.sqlite")))
        throw std::runtime_error("unexpected store path " + storePath.toStdString());
    await(fillStore(me, peer));
    // Each round starts from this copy: a running program may change its store.
    const QStringList storeFiles = {storePath, storePath + QStringLiteral("-wal"),
                                    storePath + QStringLiteral("-shm")};
    for (const QString& file : storeFiles) copyOver(file, file + QStringLiteral(".pristine"));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                       traced() ? QStringLiteral("qt.scenegraph.time.renderloop=true\nveltro.*.debug=true")
                                : QStringLiteral("qt.scenegraph.time.renderloop=true\nveltro.chatlist.debug=true\n"
                                                 "veltro.router.debug=true"));
    environment.insert(QStringLiteral("VELTRO_API_ORIGIN"), server.origin().toString());

    // Ends at the first frame after a chat tile was made, or, without `tiles`, at the chat
    // shell's first frame with the chats listed.
    const auto programRound = [&](bool tiles, int timeoutMs) {
        for (const QString& file : storeFiles) copyOver(file + QStringLiteral(".pristine"), file);
        bool onChatShell = false;
        bool tileMade = false;
        bool drawn = false;
        bool chatsListed = false;
        return timeToLine(
            QStringLiteral(VELTRO_PROGRAM_PATH), environment,
            [&](const QByteArray& line) {
                if (line.contains(kChatShellLine))
                    onChatShell = true;
                else if (line.contains(kChatListLine))
                    chatsListed = true;
                else if (line.contains(kFirstTileLine))
                    tileMade = true;
                else if (onChatShell && (tileMade || !tiles) && line.toLower().contains(kFrameLine))
                    drawn = true;
                return drawn && chatsListed;
            },
            timeoutMs);
    };
    const auto bareRound = [&] {
        return timeToLine(QStringLiteral(BARE_WINDOW_PATH), environment,
                          [](const QByteArray& line) { return line.trimmed() == kBareFrameLine; });
    };

    // One pair first, not counted: it fills the file cache for both, and tells whether the chat
    // screen makes tiles at all.
    bool tiles = true;
    try {
        programRound(true, kTilesTimeoutMs);
    } catch (const std::runtime_error&) {
        tiles = false;
        std::printf("the chat screen made no chat tiles (a stand-in list?): timed to the chat "
                    "screen's first frame with the chats loaded instead\n");
        programRound(false, kRoundTimeoutMs);
    }
    bareRound();
    std::vector<double> program, bare, ratios;
    for (int round = 0; round < rounds; ++round) {
        program.push_back(programRound(tiles, kRoundTimeoutMs));
        bare.push_back(bareRound());
        ratios.push_back(program.back() / bare.back());
        std::printf("round %d: program %.1f ms, bare window %.1f ms, ratio %.2f\n", round + 1,
                    program.back(), bare.back(), ratios.back());
        std::fflush(stdout);
    }
    std::printf("cold start to the first frame %s (%d chats cached), median of %d:\n",
                tiles ? "that paints chat tiles" : "of the chat screen", kChats, rounds);
    std::printf("  program      %.1f ms\n  bare window  %.1f ms\n", median(program), median(bare));
    std::printf("RATIO median of per-round ratios %.2f (ratio of medians %.2f; target <= 2.00)\n",
                median(ratios), median(program) / median(bare));
    return 0;
}

}  // namespace

}  // namespace veltro

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : veltro::kDefaultRounds;
    try {
        return veltro::run(rounds);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cold start bench: %s\n", error.what());
        return 1;
    }
}
