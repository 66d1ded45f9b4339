// The chat count: the real program started over a store of 1,000, 10,000 and 50,000 cached
// chats, in one run. For each start it takes, on the program's own clock (its log lines are
// stamped with the steady clock this process spawns it by): the time from the spawn to the
// first frame that paints chat tiles; the longest stretch without a frame while the list loads
// (from the first frame until the list is whole; the main thread's busy time within each gap
// between frames, read from its schedstat, so that a gap with nothing to paint is no stretch);
// the resident memory once it has settled; and how many
// times the store's chat list was decoded (the chats its list reads logged, per chat stored).
// Loading lasts until the list holds every chat: a long one shows its top and takes the rest in
// slices after the first tiles. Medians of the rounds (the start times as paired ratios: each
// round starts every count once), against the 1,000-chat case. A
// case that fails prints no RATIO and the run exits non-zero.
//
// Offscreen with the software renderer; the stand-in server runs on a thread of its own. The
// program reads its session from the Secret Service: run it as
// scripts/with-keyring.sh build/<dir>/bin/bench_chat_count [rounds]. VELTRO_BENCH_TRACE=1 prints
// every line of the program's output.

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
#include "features/chats/data/local/store_watches.h"
#include "features/chats/data/message.h"
#include "features/chats/providers/chats_providers.h"
#include "sample_stats.h"
#include "secure_storage_plugin.h"
#include "server_on_thread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

namespace veltro::bench {

namespace {

constexpr int kBaseChats = 1000;
constexpr int kChatCounts[] = {kBaseChats, 10'000, 50'000};
constexpr int kDefaultRounds = 5;
// Longer lists come as their top and then the rest in slices.
constexpr int kHandOverFrom = ChatRowsWatch::kTopChats + int(ChatsProviders::kChatListSlice);
constexpr int kTilesTimeoutMs = 60'000;
// Settled: the resident memory moved by less than this share over the quiet span.
constexpr double kSettledShare = 0.01;
constexpr int kQuietMs = 3000;
constexpr int kSampleMs = 250;
constexpr int kSettleTimeoutMs = 40'000;

constexpr auto kChatShellLine = "veltro.router: location: /chats";
constexpr auto kFirstTileLine = "veltro.chatlist: first chat tile made";
constexpr auto kListReadLine = "veltro.store: chat list read:";
// A long list is shown by its top and takes the rest in slices after it: loading lasts until
// this line (when it comes).
constexpr auto kHandedOverLine = "veltro.chatlist: chat list handed over:";
constexpr auto kFrameLine = "frame rendered";

template <class T>
T await(QCoro::Task<T> task) {
    return test::awaitTask(std::move(task), test::kUnbounded);
}

DateTime at(qint64 ms) {
    return DateTime::fromMicros(ms * 1000);
}

// `count` group chats with their last message, as a previous session would have left them.
QCoro::Task<> fillStore(int count, const User& me, const User& peer) {
    SqliteStore store(AppDatabase(AppDatabase::_open()));
    co_await store.init();
    QList<Chat> chats;
    QList<Message> messages;
    for (int c = 0; c < count; ++c) {
        Chat chat;
        chat.id = QStringLiteral("cached-chat-%1").arg(c);
        chat.type = QStringLiteral("group");
        chat.title = QStringLiteral("Room %1").arg(c);
        chat.members = {me, peer};
        chat.roles = {{me.id, QStringLiteral("admin")}, {peer.id, QStringLiteral("member")}};
        chat.createdBy = me.id;
        chat.lastSeq = 1;
        chat.lastReadSeq = c % 3 == 0 ? 0 : 1;
        chat.unreadCount = chat.lastSeq - chat.lastReadSeq;
        Message m;
        m.chatId = chat.id;
        m.seq = 1;
        m.senderId = peer.id;
        m.text = QStringLiteral("message in room %1, a line of ordinary length").arg(c);
        m.createdAt = at(1'765'000'000'000 - qint64(c) * 60'000);
        m.serverId = QStringLiteral("srv-%1").arg(c);
        messages << m;
        chat.lastMessage = LastMessagePreview{m.seq, m.senderId, m.kind, m.text, m.createdAt};
        chats << chat;
    }
    co_await store.upsertChats(chats);
    co_await store.upsertMessages(messages);
}

// The steady clock's milliseconds, as the program stamps its lines ("%{time boot}").
double steadyMs() {
    return double(QDeadlineTimer::current().deadlineNSecs()) / 1e6;
}

qint64 residentBytesOf(qint64 pid) {
    QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// The main thread's time on or waiting for a processor (its schedstat), sampled every
// millisecond or two on a thread of its own, by the steady clock.
class MainThreadSampler {
public:
    explicit MainThreadSampler(qint64 pid)
        : m_file(QStringLiteral("/proc/%1/task/%1/schedstat").arg(pid).toStdString()),
          m_thread([this] { run(); }) {}
    ~MainThreadSampler() {
        m_stop = true;
        m_thread.join();
    }
    // Milliseconds the main thread was busy (running or runnable) between the two stamps.
    double busyMs(double from, double to) const {
        const std::lock_guard lock(m_mutex);
        return busyAt(to) - busyAt(from);
    }

private:
    void run() {
        while (!m_stop) {
            std::ifstream in(m_file);
            double runNs = 0, waitNs = 0;
            if (in >> runNs >> waitNs) {
                const std::lock_guard lock(m_mutex);
                m_samples.push_back({steadyMs(), (runNs + waitNs) / 1e6});
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Interpolated between the samples around `at`.
    double busyAt(double at) const {
        const auto after =
            std::lower_bound(m_samples.begin(), m_samples.end(), at,
                             [](const auto& sample, double t) { return sample.first < t; });
        if (after == m_samples.begin()) return after == m_samples.end() ? 0 : after->second;
        if (after == m_samples.end()) return m_samples.back().second;
        const auto before = after - 1;
        const double share = (at - before->first) / std::max(1e-9, after->first - before->first);
        return before->second + share * (after->second - before->second);
    }

    std::string m_file;
    std::atomic<bool> m_stop = false;
    mutable std::mutex m_mutex;
    std::vector<std::pair<double, double>> m_samples;
    std::thread m_thread;
};

// A field of /proc/<pid>/status in bytes ("RssFile": pages of mapped files, such as the store's).
qint64 statusBytesOf(qint64 pid, const QByteArray& field) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

struct StartFigures {
    double tilesMs = 0;  // spawn to the first frame that paints tiles
    // Longest gap between frames while the list loads, counting only the main thread's busy
    // time in it: a gap with nothing to paint is no stretch.
    double stretchMs = 0;
    double settledMb = 0;    // resident memory once settled
    double fileMb = 0;       // of which pages of mapped files
    double listDecodes = 0;  // chats read from the store's list until then, per chat stored
};

// One start of the program; throws when it shows no tiles or its memory never settles.
StartFigures startOnce(const QProcessEnvironment& environment, int chats) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray pending;
    QByteArray tail;
    StartFigures figures;
    bool onChatShell = false, tileMade = false, tilesShown = false, handedOver = false;
    bool loaded = false;  // tiles shown and the list handed over whole (when it came in slices)
    std::optional<double> lastFrame;
    std::unique_ptr<MainThreadSampler> sampler;
    const auto stretchUntil = [&](double stamp) {
        if (lastFrame && sampler)
            figures.stretchMs = std::max(figures.stretchMs, sampler->busyMs(*lastFrame, stamp));
    };
    // Each line: "<seconds>.<ms> <category>: <message>" on the steady clock.
    const bool traced = qEnvironmentVariableIntValue("VELTRO_BENCH_TRACE") == 1;
    const auto take = [&](const QByteArray& line) {
        tail = (tail + line + '\n').right(3000);
        if (traced) std::printf("  | %s\n", line.constData());
        const qsizetype space = line.indexOf(' ', line.indexOf(QByteArrayLiteral(".")));
        bool stamped = false;
        const double stamp = line.left(space).trimmed().toDouble(&stamped) * 1000;
        if (!stamped) return;
        const QByteArray text = line.mid(space + 1);
        if (const qsizetype at = text.indexOf(kListReadLine); at >= 0) {
            const QByteArray count = text.mid(at + qstrlen(kListReadLine)).trimmed();
            figures.listDecodes += count.left(count.indexOf(' ')).toDouble() / chats;
        }
        if (loaded) return;
        if (text.contains(kChatShellLine)) onChatShell = true;
        if (text.contains(kFirstTileLine)) tileMade = true;
        if (text.contains(kHandedOverLine)) {
            handedOver = true;
            if (tilesShown) {
                // The span since the last frame was loading too.
                stretchUntil(stamp);
                loaded = true;
                return;
            }
        }
        if (!text.toLower().contains(kFrameLine)) return;
        stretchUntil(stamp);
        lastFrame = stamp;
        if (onChatShell && tileMade && !tilesShown) {
            tilesShown = true;
            figures.tilesMs = stamp;
        }
        loaded = tilesShown && (handedOver || chats <= kHandOverFrom);
    };
    QEventLoop loop;
    QObject::connect(&process, &QProcess::readyRead, &loop, [&] {
        pending += process.readAll();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            take(pending.left(end));
            pending.remove(0, end + 1);
        }
        if (loaded) loop.quit();
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kTilesTimeoutMs, &loop, &QEventLoop::quit);
    // VELTRO_BENCH_WRAPPER="perf record -g -o <file> --" starts the program under a profiler
    // (its figures are then the profiler's, not to be read as the program's).
    QStringList command =
        qEnvironmentVariable("VELTRO_BENCH_WRAPPER").split(u' ', Qt::SkipEmptyParts);
    command << QStringLiteral(VELTRO_PROGRAM_PATH);
    const double spawnedAt = steadyMs();
    process.start(command.first(), command.sliced(1));
    if (process.waitForStarted())
        sampler = std::make_unique<MainThreadSampler>(process.processId());
    loop.exec();
    const auto fail = [&](const char* what) {
        std::fprintf(stderr, "%s; the program's output ended with:\n%s\n", what, tail.constData());
        process.kill();
        process.waitForFinished(5000);
        throw std::runtime_error(what);
    };
    if (!tilesShown) fail("the program painted no chat tiles");
    if (!loaded) fail("the program never had its whole chat list");
    figures.tilesMs -= spawnedAt;

    // Settled: the resident memory stays within a share of itself over the quiet span.
    QDeadlineTimer settleDeadline(kSettleTimeoutMs);
    std::vector<qint64> samples;
    const int quietSamples = kQuietMs / kSampleMs;
    for (;;) {
        QEventLoop pause;
        QTimer::singleShot(kSampleMs, &pause, &QEventLoop::quit);
        pause.exec();
        if (process.state() != QProcess::Running) fail("the program ended");
        samples.push_back(residentBytesOf(process.processId()));
        if (int(samples.size()) > quietSamples) {
            const auto quiet = samples.end() - quietSamples - 1;
            const auto [low, high] = std::minmax_element(quiet, samples.end());
            if (double(*high - *low) <= kSettledShare * double(*high)) break;
        }
        if (settleDeadline.hasExpired()) fail("the program's memory never settled");
    }
    figures.settledMb = double(samples.back()) / (1024.0 * 1024.0);
    figures.fileMb = double(statusBytesOf(process.processId(), "RssFile")) / (1024.0 * 1024.0);
    process.kill();
    process.waitForFinished(5000);
    return figures;
}

void copyOver(const QString& from, const QString& to) {
    QFile::remove(to);
    if (QFile::exists(from) && !QFile::copy(from, to))
        throw std::runtime_error("cannot copy " + from.toStdString());
}

template <class Field>
std::vector<double> column(const std::vector<StartFigures>& starts, Field field) {
    std::vector<double> values;
    for (const StartFigures& start : starts) values.push_back(double(start.*field));
    return values;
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

    ServerOnThread server(root.filePath(QStringLiteral("server.sqlite")));
    const server::TestAccount account = server.createAccount(QStringLiteral("ann"));
    const server::TestAccount peerAccount = server.createAccount(QStringLiteral("bob"));

    auto tokens = std::make_shared<InMemoryTokenStorage>();
    await(tokens->writeTokens(account.accessToken, account.refreshToken));
    ApiClient api(tokens, ApiClientSettings{server.origin()});
    const QByteArray profileJson =
        QJsonDocument(await(api.http().get(QStringLiteral("/users/me"))).toObject())
            .toJson(QJsonDocument::Compact);
    const User me = User::fromJson(*decodeJson(profileJson));
    User peer = me;
    peer.id = peerAccount.id;
    peer.username = QStringLiteral("bob");
    peer.name = QStringLiteral("Bob");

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

    // One store per chat count, kept aside; each start begins from a copy of it.
    const QString storePath = AppDatabase::defaultPath();
    const QStringList storeFiles = {storePath, storePath + QStringLiteral("-wal"),
                                    storePath + QStringLiteral("-shm")};
    const auto keptCopy = [](const QString& file, int chats) {
        return file + QStringLiteral(".%1").arg(chats);
    };
    for (const int chats : kChatCounts) {
        for (const QString& file : storeFiles) QFile::remove(file);
        await(fillStore(chats, me, peer));
        for (const QString& file : storeFiles) copyOver(file, keptCopy(file, chats));
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"),
                       QStringLiteral("%{time boot} %{category}: %{message}"));
    environment.insert(
        QStringLiteral("QT_LOGGING_RULES"),
        qEnvironmentVariableIntValue("VELTRO_BENCH_TRACE") == 1
            ? QStringLiteral("qt.scenegraph.time.renderloop=true\nveltro.*.debug=true")
            : QStringLiteral("qt.scenegraph.time.renderloop=true\nveltro.chatlist.debug=true\n"
                             "veltro.router.debug=true\nveltro.store.debug=true"));
    environment.insert(QStringLiteral("VELTRO_API_ORIGIN"), server.origin().toString());

    const auto startWith = [&](int chats) {
        for (const QString& file : storeFiles) copyOver(keptCopy(file, chats), file);
        return startOnce(environment, chats);
    };
    // One start first, not counted: it fills the file cache.
    startWith(kBaseChats);
    std::map<int, std::vector<StartFigures>> starts;
    for (int round = 0; round < rounds; ++round) {
        for (const int chats : kChatCounts) {
            const StartFigures figures = startWith(chats);
            starts[chats].push_back(figures);
            std::printf(
                "round %d, %6d chats: tiles %7.1f ms, longest stretch %6.1f ms, settled "
                "%6.1f MB (%.1f MB of mapped files), list decoded %.2f times\n",
                round + 1, chats, figures.tilesMs, figures.stretchMs, figures.settledMb,
                figures.fileMb, figures.listDecodes);
            std::fflush(stdout);
        }
    }

    std::printf("start to the first frame that paints chat tiles, median of %d:\n", rounds);
    std::map<int, StartFigures> medians;
    for (const int chats : kChatCounts) {
        const std::vector<StartFigures>& all = starts[chats];
        StartFigures& m = medians[chats];
        m.tilesMs = median(column(all, &StartFigures::tilesMs));
        m.stretchMs = median(column(all, &StartFigures::stretchMs));
        m.settledMb = median(column(all, &StartFigures::settledMb));
        m.fileMb = median(column(all, &StartFigures::fileMb));
        m.listDecodes = percentile(column(all, &StartFigures::listDecodes), 1.0);
        std::printf(
            "  %6d chats: %7.1f ms, longest stretch %6.1f ms, settled %6.1f MB (%.1f MB of "
            "mapped files), list decoded at most %.2f times\n",
            chats, m.tilesMs, m.stretchMs, m.settledMb, m.fileMb, m.listDecodes);
    }
    const StartFigures& base = medians[kBaseChats];
    for (const int chats : kChatCounts) {
        if (chats == kBaseChats) continue;
        const StartFigures& m = medians[chats];
        // Each round starts every count one after the other: the ratio of each round's pair.
        std::vector<double> ratios;
        for (int round = 0; round < rounds; ++round)
            ratios.push_back(starts[chats][round].tilesMs / starts[kBaseChats][round].tilesMs);
        std::printf(
            "RATIO start to tiles %d / %d chats = %.2f (median of paired rounds; ratio "
            "of medians %.2f; target <= 1.50 at 50000)\n",
            chats, kBaseChats, median(ratios), m.tilesMs / base.tilesMs);
        std::printf(
            "RATIO settled memory above %d chats per chat, %d chats = %.2f KB (target <= "
            "2.00; %.2f KB without mapped files)\n",
            kBaseChats, chats, (m.settledMb - base.settledMb) * 1024.0 / (chats - kBaseChats),
            (m.settledMb - m.fileMb - base.settledMb + base.fileMb) * 1024.0 /
                (chats - kBaseChats));
        std::printf(
            "RATIO longest stretch without a frame while loading %d chats / 50 ms = "
            "%.2f (target <= 1.00; %.1f ms with %d chats)\n",
            chats, m.stretchMs / 50.0, base.stretchMs, kBaseChats);
        std::printf("RATIO chat list decodes per start, %d chats = %.2f (target 1.00)\n", chats,
                    m.listDecodes);
    }
    std::fflush(stdout);
    return 0;
}

}  // namespace

}  // namespace veltro::bench

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : veltro::bench::kDefaultRounds;
    try {
        return veltro::bench::run(rounds);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "chat count bench: %s\n", error.what());
        return 1;
    }
}
