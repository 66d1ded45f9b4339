// The chat database against raw sqlite3 on the same file, and the cost of a watch update
// against the chat's length. Each figure ends as a "RATIO" line measured in this run.

#include "await_task.h"
#include "ram_folder.h"
#include "ratio_reporter.h"
#include "raw_db.h"

#include "features/chats/data/local/sqlite_store.h"
#include "features/chats/data/local/store_watches.h"
#include "features/chats/data/message.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace veltro {

namespace {

template <class T>
T await(QCoro::Task<T> task) {
    // Blocks until the task has its result, so the store's asynchronous calls can be timed like
    // plain ones.
    return test::awaitTask(std::move(task), test::kUnbounded);
}

// The large file holds 1000 × 200 = 200,000 messages. A chat's 200 must stay above kPage, or the
// window benchmarks report a short page.
constexpr int kChats = 1000;
constexpr int kMessagesPerChat = 200;
constexpr int kPage = 50;
constexpr int kBulk = 10'000;
constexpr int kBulkRounds = 3;
constexpr int kWatchRounds = 300;
constexpr int kWatchWarmUpRounds = 30;

QTemporaryDir& scratch() {
    // One folder serves the whole process, so files built by one benchmark are found by the next.
    // It is removed at exit.
    static QTemporaryDir dir(bench::ramFolderTemplate());
    return dir;
}

std::unique_ptr<SqliteStore> openStore(const QString& path) {
    auto store = std::make_unique<SqliteStore>(AppDatabase(AppDatabase::openFile(path)));
    await(store->init());
    return store;
}

QString chatId(int chat) {
    return QStringLiteral("chat-%1").arg(chat);
}

// A received or own text message; one in four is own and carries its client id.
Message textMessage(const QString& chat, qint64 seq) {
    Message m;
    m.chatId = chat;
    m.seq = seq;
    const bool own = seq % 4 == 0;
    m.senderId = own ? QStringLiteral("me") : QStringLiteral("peer");
    m.text = QStringLiteral("message %1 in %2, a line of ordinary length").arg(seq).arg(chat);
    // One second apart by seq, in microseconds: seq 5 is at 1'700'000'005'000 ms, a whole number
    // of milliseconds, so nothing is lost when a raw row keeps millis().
    m.createdAt = DateTime::fromMicros((1'700'000'000'000 + seq * 1000) * 1000);
    m.status = MessageStatus::sent;
    m.serverId = QStringLiteral("srv-%1-%2").arg(chat).arg(seq);
    if (own) m.clientMsgId = QStringLiteral("cm-%1-%2").arg(chat).arg(seq);
    return m;
}

// The columns the store writes for such a message, bound the same way.
constexpr const char* kRawInsert =
    "INSERT INTO \"messages\" (\"chat_id\", \"seq\", \"sender_id\", \"kind\", \"content\", "
    "\"created_at_ms\", \"client_msg_id\", \"server_id\", \"status\") "
    "VALUES (?, ?, ?, 'text', ?, ?, ?, ?, 'sent')";

// A message already turned into the bytes to bind, so that the raw side's timed part is sqlite3's
// work and not text conversion. It owns the bytes that bindText() only points to.
struct RawRow {
    QByteArray chat, sender, content, clientMsgId, serverId;
    qint64 seq, createdAtMs;
    bool hasClientId;
};

RawRow rawRow(const Message& m) {
    return {m.chatId.toUtf8(),
            m.senderId.toUtf8(),
            Message::contentForStore(m).toUtf8(),
            m.clientMsgId.value_or(QString()).toUtf8(),
            m.serverId.value_or(QString()).toUtf8(),
            m.seq,
            m.createdAt.millis(),
            m.clientMsgId.has_value()};
}

void bindText(sqlite3_stmt* stmt, int index, const QByteArray& text) {
    // SQLITE_STATIC makes no copy: `text` must stay alive and unchanged until the statement has
    // stepped and is bound anew or finalized.
    sqlite3_bind_text(stmt, index, text.constData(), static_cast<int>(text.size()), SQLITE_STATIC);
}

void rawInsertAll(sqlite3* db, const std::vector<RawRow>& rows) {
    // All rows share one transaction; with one for each insert, the commits would outweigh the
    // inserts and the baseline would be too slow to compare with.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, kRawInsert, -1, &stmt, nullptr);
    for (const RawRow& r : rows) {
        bindText(stmt, 1, r.chat);
        sqlite3_bind_int64(stmt, 2, r.seq);
        bindText(stmt, 3, r.sender);
        bindText(stmt, 4, r.content);
        sqlite3_bind_int64(stmt, 5, r.createdAtMs);
        if (r.hasClientId) {
            bindText(stmt, 6, r.clientMsgId);
        } else {
            // Bindings survive sqlite3_reset, so NULL must be bound explicitly: otherwise the
            // peer's message 5 would carry the client id of the user's message 4.
            sqlite3_bind_null(stmt, 6);
        }
        bindText(stmt, 7, r.serverId);
        if (sqlite3_step(stmt) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// A file at the current schema (as the store creates it) holding `chats` chats of
// `perChat` messages each.
QString buildFile(const QString& name, int chats, int perChat) {
    const QString path = scratch().filePath(name);
    // The benchmark library may call a function several times while it looks for an iteration
    // count, and several benchmarks share a file, so it is built once. Benchmarks that add
    // messages must work on a copyOf() it.
    if (QFile::exists(path)) return path;
    // Opening the store creates the tables; it is closed again before the raw connection fills
    // them.
    openStore(path).reset();
    std::vector<RawRow> rows;
    rows.reserve(static_cast<std::size_t>(chats) * perChat);
    for (int c = 0; c < chats; ++c) {
        for (int seq = 1; seq <= perChat; ++seq)
            rows.push_back(rawRow(textMessage(chatId(c), seq)));
    }
    test::RawDb db(path);
    rawInsertAll(db.handle(), rows);
    return path;
}

QString largeFile() {
    return buildFile(QStringLiteral("large.sqlite"), kChats, kMessagesPerChat);
}

QString copyOf(const QString& path, const QString& name) {
    const QString copy = scratch().filePath(name);
    // QFile::copy does not overwrite, and a copy left by an earlier call would already hold the
    // rows about to be inserted.
    QFile::remove(copy);
    QFile::copy(path, copy);
    return copy;
}

// ---- (a) the newest page of a chat ---------------------------------------------------------

void BM_WindowRaw(benchmark::State& state) {
    test::RawDb db(largeFile(), true);
    // The two reads the store runs for a window: pending messages first, then confirmed ones.
    const char* sql[] = {
        "SELECT * FROM \"messages\" WHERE \"chat_id\" = ? AND \"seq\" < 0 AND "
        "\"hidden_locally\" = 0 ORDER BY \"created_at_ms\" DESC, \"seq\" ASC LIMIT ?",
        "SELECT * FROM \"messages\" WHERE \"chat_id\" = ? AND \"seq\" >= 0 AND "
        "\"hidden_locally\" = 0 ORDER BY \"seq\" DESC LIMIT ?"};
    // Prepared once outside the timed loop, so the raw figure covers binding, stepping and reading
    // only.
    sqlite3_stmt* stmts[2];
    for (int i = 0; i < 2; ++i) sqlite3_prepare_v2(db.handle(), sql[i], -1, &stmts[i], nullptr);
    int chat = 0;
    for (auto _ : state) {
        // Goes round the chats, 0 to 999 and then 0 again, so that successive reads touch
        // different parts of the file.
        const QByteArray id = chatId(chat++ % kChats).toUtf8();
        int rows = 0;
        for (sqlite3_stmt* stmt : stmts) {
            bindText(stmt, 1, id);
            // The second read gets what the first left of the page. The file has no negative seq,
            // so the first finds nothing and the second reads 50 rows, seq 200 down to 151.
            sqlite3_bind_int64(stmt, 2, kPage - rows);
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                // Every column is fetched, as a reader building messages would need, and
                // DoNotOptimize keeps the compiler from dropping the unused values.
                for (int col = 0; col < sqlite3_column_count(stmt); ++col) {
                    if (sqlite3_column_type(stmt, col) == SQLITE_INTEGER) {
                        benchmark::DoNotOptimize(sqlite3_column_int64(stmt, col));
                    } else {
                        benchmark::DoNotOptimize(sqlite3_column_text(stmt, col));
                        benchmark::DoNotOptimize(sqlite3_column_bytes(stmt, col));
                    }
                }
                ++rows;
            }
            sqlite3_reset(stmt);
        }
        // Fewer rows would make the read look faster than a full page is, so the run is marked as
        // failed.
        if (rows != kPage) state.SkipWithError("short page");
    }
    for (sqlite3_stmt* stmt : stmts) sqlite3_finalize(stmt);
}

void BM_WindowStore(benchmark::State& state) {
    auto store = openStore(largeFile());
    int chat = 0;
    for (auto _ : state) {
        // The time includes building the Message objects and awaiting the task, which the raw side
        // does not do; the ratio shows what they cost.
        const QList<Message> page = await(store->getMessageWindow(chatId(chat++ % kChats), kPage));
        if (page.size() != kPage) state.SkipWithError("short page");
        benchmark::DoNotOptimize(page.constData());
    }
}

// ---- (b) 10,000 upserts in one operation -------------------------------------------------

QList<Message> bulkMessages(int round) {
    // Each round has a chat of its own, "bulk-0", "bulk-1" and so on, none of which is in the
    // large file. So every upsert adds a new row, and no round meets the rows of another.
    QList<Message> messages;
    messages.reserve(kBulk);
    for (int seq = 1; seq <= kBulk; ++seq)
        messages.append(textMessage(QStringLiteral("bulk-%1").arg(round), seq));
    return messages;
}

void BM_Upsert10kRaw(benchmark::State& state) {
    test::RawDb db(copyOf(largeFile(), QStringLiteral("bulk-raw.sqlite")));
    // Rows for all rounds are made before the timing starts. The loop takes one set per iteration,
    // so the iteration count must not exceed kBulkRounds; the registration below fixes it.
    std::vector<std::vector<RawRow>> rounds;
    for (int r = 0; r < kBulkRounds; ++r) {
        std::vector<RawRow> rows;
        for (const Message& m : bulkMessages(r)) rows.push_back(rawRow(m));
        rounds.push_back(std::move(rows));
    }
    int round = 0;
    for (auto _ : state) rawInsertAll(db.handle(), rounds[round++]);
}

// The store as it ran before the lookups by client id had their index: each confirmed own
// message then scans the whole message table for its pending copy.
void dropIndexes(const QString& path) {
    test::RawDb db(path);
    db.exec(
        "DROP INDEX IF EXISTS \"messages_client_msg_id\"; "
        "DROP INDEX IF EXISTS \"messages_poll_id\";");
}

void upsert10kStore(benchmark::State& state, bool withIndexes) {
    // The flag is part of the name, so the two variants work on separate copies,
    // bulk-store1.sqlite and bulk-store0.sqlite.
    const QString path =
        copyOf(largeFile(), QStringLiteral("bulk-store%1.sqlite").arg(int(withIndexes)));
    auto store = openStore(path);
    // Dropped only after the store has opened, so indexes made during opening are gone as well.
    if (!withIndexes) dropIndexes(path);
    std::vector<QList<Message>> rounds;
    for (int r = 0; r < kBulkRounds; ++r) rounds.push_back(bulkMessages(r));
    int round = 0;
    for (auto _ : state) await(store->upsertMessages(rounds[round++]));
}

void BM_Upsert10kStore(benchmark::State& state) {
    upsert10kStore(state, true);
}
void BM_Upsert10kStoreWithoutIndexes(benchmark::State& state) {
    upsert10kStore(state, false);
}

// ---- (c) a watch update after one new message --------------------------------------------

void watchUpdate(benchmark::State& state, int length, bool withIndexes) {
    const QString name = QStringLiteral("watch-%1.sqlite").arg(length);
    // The chat is built once per length and copied for each variant: length 1000 gives
    // chat-watch-1000.sqlite, copied to 1-watch-1000.sqlite with the indexes and
    // 0-watch-1000.sqlite without. The messages added here therefore never reach the built file.
    const QString path = copyOf(buildFile(QStringLiteral("chat-") + name, 1, length),
                                QStringLiteral("%1-%2").arg(int(withIndexes)).arg(name));
    auto store = openStore(path);
    if (!withIndexes) dropIndexes(path);
    auto watch = store->watchMessages(chatId(0), kPage);
    int updates = 0;
    QEventLoop loop;
    // The loop is the connection's context and is destroyed before the watch and the counter, so
    // the handler cannot run after the locals it refers to are gone.
    QObject::connect(watch.get(), &MessagesWatch::changed, &loop, [&] {
        ++updates;
        loop.quit();
    });
    watch->start();
    // Waits for the first report, which follows from start() and not from a message, so that it is
    // not taken for the first round's update. It must come after start() returns: a quit before
    // exec() is lost.
    loop.exec();
    qint64 seq = length;
    const auto newMessage = [&] {
        // An own message confirmed by the server: it carries its client id.
        Message m = textMessage(chatId(0), ++seq);
        // textMessage() gives a client id to one message in four; here every round gets one, so
        // that all rounds cost the same kind of work.
        m.clientMsgId = QStringLiteral("new-%1").arg(seq);
        // Counted before the upsert, because the change may be reported while the upsert is still
        // awaited. The loop then sees the higher count and does not wait for a report that has
        // already come.
        const int before = updates;
        await(store->upsertMessage(m));
        while (updates == before) loop.exec();
    };
    // Not counted: the first rounds on a fresh file and store cost more, whatever its length.
    for (int round = 0; round < kWatchWarmUpRounds; ++round) newMessage();
    // For length 1000 the warm-up adds seq 1001 to 1030 and the timed rounds 1031 to 1330, so the
    // chat stays near its nominal length.
    for (auto _ : state) newMessage();
}

void BM_WatchUpdateLength1000(benchmark::State& state) {
    watchUpdate(state, 1000, true);
}
void BM_WatchUpdateLength10000(benchmark::State& state) {
    watchUpdate(state, 10'000, true);
}
void BM_WatchUpdateLength1000WithoutIndexes(benchmark::State& state) {
    watchUpdate(state, 1000, false);
}
void BM_WatchUpdateLength10000WithoutIndexes(benchmark::State& state) {
    watchUpdate(state, 10'000, false);
}

// Wall time is used because work done on another thread or spent waiting for the disk would not
// show in this thread's CPU time.
BENCHMARK(BM_WindowRaw)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_WindowStore)->Unit(benchmark::kMicrosecond)->UseRealTime();
// The fixed count matches the number of prepared rounds, which the loop indexes without a check.
BENCHMARK(BM_Upsert10kRaw)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kBulkRounds);
BENCHMARK(BM_Upsert10kStore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kBulkRounds);
// One round: it is slow, and it only shows what the indexes are for.
BENCHMARK(BM_Upsert10kStoreWithoutIndexes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
// Both lengths run the same fixed number of rounds, so both chats grow by the same number of
// messages.
BENCHMARK(BM_WatchUpdateLength1000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Iterations(kWatchRounds);
BENCHMARK(BM_WatchUpdateLength10000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Iterations(kWatchRounds);
BENCHMARK(BM_WatchUpdateLength1000WithoutIndexes)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Iterations(kWatchRounds);
BENCHMARK(BM_WatchUpdateLength10000WithoutIndexes)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Iterations(kWatchRounds);

}  // namespace

}  // namespace veltro

int main(int argc, char** argv) {
    // The event loops and awaited tasks of the benchmarks need the application object, so it is
    // made first and outlives them.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    veltro::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The first name is divided by the second, here store time over raw time. The names are those
    // of the functions registered above and must change with them.
    reporter.printRatio("newest_page_of_50_store_vs_raw_sqlite", "BM_WindowStore", "BM_WindowRaw",
                        "target <= 1.5");
    reporter.printRatio("upsert_10000_store_vs_raw_inserts", "BM_Upsert10kStore", "BM_Upsert10kRaw",
                        "target <= 2");
    reporter.printRatio("upsert_10000_store_without_indexes_vs_raw_inserts",
                        "BM_Upsert10kStoreWithoutIndexes", "BM_Upsert10kRaw",
                        "before the client id index");
    // Both sides are the store here: a ratio near 1 means an update costs the same in a chat ten
    // times as long.
    reporter.printRatio("watch_update_chat_10000_vs_1000", "BM_WatchUpdateLength10000",
                        "BM_WatchUpdateLength1000", "must not grow: about 1");
    reporter.printRatio("watch_update_chat_10000_vs_1000_without_indexes",
                        "BM_WatchUpdateLength10000WithoutIndexes",
                        "BM_WatchUpdateLength1000WithoutIndexes", "before the client id index");
    benchmark::Shutdown();
    return veltro::bench::exitCode();
}
