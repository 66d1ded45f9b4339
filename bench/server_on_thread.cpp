#include "server_on_thread.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QMetaObject>

#include <sqlite3.h>

#include <pthread.h>

#include <stdexcept>

namespace veltro::bench {

ServerOnThread::ServerOnThread(const QString& databasePath) : m_databasePath(databasePath) {
    // A line per request would bury the figures (QT_LOGGING_RULES still turns them on).
    QLoggingCategory::setFilterRules(QStringLiteral("veltro.server.info=false"));
    m_thread.start();
    m_anchor = new QObject;
    // A queued call runs on the thread its receiver belongs to, so run() works only after this
    // move.
    m_anchor->moveToThread(&m_thread);
    bool started = false;
    // The server is created inside the call so that it belongs to the server's thread. Capturing
    // locals by reference is fine here because run() returns only when the work is done.
    run([&] {
        m_server = new server::StandInServer;
        server::ServerOptions options;
        options.databasePath = databasePath;
        started = m_server->start(options);
        m_origin = m_server->origin();
        // pthread_self() must be asked on the server's thread: outside this call it would name the
        // constructing thread.
        pthread_getcpuclockid(pthread_self(), &m_cpuClock);
    });
    if (!started) throw std::runtime_error("the stand-in server did not start");
}

ServerOnThread::~ServerOnThread() {
    // Both objects are deleted on the thread they belong to, while its event loop still runs. Work
    // posted earlier is delivered first, as it waits in the same queue.
    run([&] {
        delete m_server;
        delete m_anchor;
    });
    m_thread.quit();
    m_thread.wait();
}

QUrl ServerOnThread::webSocketUrl() const {
    QUrl url = m_origin;
    url.setScheme(QStringLiteral("ws"));
    url.setPath(QStringLiteral("/api/v1/ws"));
    return url;
}

void ServerOnThread::run(const std::function<void()>& work) {
    // Must not be called from the server's own thread: it would wait for itself for ever.
    QMetaObject::invokeMethod(m_anchor, work, Qt::BlockingQueuedConnection);
}

void ServerOnThread::post(std::function<void()> work) {
    // The caller does not wait, so `work` must not refer to locals of the caller.
    QMetaObject::invokeMethod(m_anchor, std::move(work), Qt::QueuedConnection);
}

server::TestAccount ServerOnThread::createAccount(const QString& name) {
    server::TestAccount account;
    run([&] {
        account = m_server->createAccount(name + QStringLiteral("@example.org"), name,
                                          kAccountPassword, name.toUpper());
    });
    return account;
}

double ServerOnThread::cpuSeconds() const {
    return cpuSecondsOf(m_cpuClock);
}

double cpuSecondsOf(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void seedServerMessages(const QString& databasePath, const QStringList& chatIds, int perChat,
                        const QString& senderId) {
    sqlite3* db = nullptr;
    if (sqlite3_open(databasePath.toUtf8().constData(), &db) != SQLITE_OK)
        throw std::runtime_error("cannot open the server database");
    sqlite3_busy_timeout(db, 5000);
    // One transaction holds the whole seeding, so no row is visible to the server before the
    // COMMIT.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO messages (chat_id, seq, sender_id, kind, content, plain_text,"
                       " created_at, updated_at) VALUES (?, (SELECT last_seq FROM chats WHERE id"
                       " = ?) + ?, ?, 'text', ?, ?, ?, ?)",
                       -1, &insert, nullptr);
    sqlite3_stmt* advance = nullptr;
    sqlite3_prepare_v2(db, "UPDATE chats SET last_seq = last_seq + ? WHERE id = ?", -1, &advance,
                       nullptr);
    // Times begin an hour ago and rise by one millisecond per message across the chats: with 200
    // per chat, the first message of the second chat is at start + 201.
    const qint64 start = QDateTime::currentMSecsSinceEpoch() - 3'600'000;
    for (int c = 0; c < chatIds.size(); ++c) {
        const qint64 chat = chatIds[c].toLongLong();
        for (int i = 1; i <= perChat; ++i) {
            const QByteArray text =
                QStringLiteral("message %1 in room %2, a line of ordinary length")
                    .arg(i)
                    .arg(c)
                    .toUtf8();
            // The JSON is joined by hand, which holds only while the text has no quotes or
            // backslashes.
            const QByteArray content = "{\"text\":\"" + text + "\"}";
            const qint64 at = start + qint64(c) * perChat + i;
            sqlite3_bind_int64(insert, 1, chat);
            sqlite3_bind_int64(insert, 2, chat);
            sqlite3_bind_int64(insert, 3, i);
            sqlite3_bind_int64(insert, 4, senderId.toLongLong());
            sqlite3_bind_text(insert, 5, content.constData(), int(content.size()),
                              SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 6, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 7, at);
            sqlite3_bind_int64(insert, 8, at);
            if (sqlite3_step(insert) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
            sqlite3_reset(insert);
        }
        // last_seq moves only after the chat's last insert, because each insert adds `i` to it: a
        // chat at 7 given three messages gets 8, 9 and 10, and then stands at 10.
        sqlite3_bind_int64(advance, 1, perChat);
        sqlite3_bind_int64(advance, 2, chat);
        if (sqlite3_step(advance) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
        sqlite3_reset(advance);
    }
    sqlite3_finalize(insert);
    sqlite3_finalize(advance);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    sqlite3_close(db);
}

}  // namespace veltro::bench
