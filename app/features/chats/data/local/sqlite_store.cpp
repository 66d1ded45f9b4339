/*
 * Keeps chats, messages, outgoing items, drafts, media paths and update cursors in SQLite tables
 * behind a coroutine interface. A read hands a job to the database connection; the job prepares
 * SQL, maps the rows and returns plain values. A write passes its body to write or writeAnswering,
 * which run it in a transaction while it notes what it touched in a Written; publish turns those
 * notes into signals once the job has returned. Rows are stored through upsert, whose SQL is
 * derived from the table definitions. The sign of a message's seq carries its state: negative
 * while pending, positive once confirmed, and many queries here rely on that.
 */
#include "features/chats/data/local/sqlite_store.h"

#include "core/logging/log_categories.h"

#include "features/chats/data/local/sqlite_mapping.h"

#include <exception>
#include <thread>
#include <vector>

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <unordered_map>

namespace veltro {

namespace {

using namespace sqlite_mapping;

// Quoting lets column names such as "key" or "type" be used whatever SQL makes of the word. A
// quote inside the name is not doubled, so pass only the constant names of the schema.
QByteArray quoted(const char* name) {
    return '"' + QByteArray(name) + '"';
}

// How often a write meets a lock held by another connection before it fails.
constexpr int kWriteAttempts = 3;

// INSERT of the columns in `present` (bit i: the table's column i); on a primary-key conflict
// the given non-key columns are updated and the others keep their values. The text is built
// once per column set.
const QByteArray& upsertSql(const TableDef& table, quint64 present) {
    // One cache per thread needs no lock. The key is the address of the TableDef, so the table has
    // to be a long-lived object such as the one chatsTable() refers to. Growing an unordered_map
    // does not move its elements, so the returned reference stays valid when later calls add other
    // column sets.
    thread_local std::unordered_map<const TableDef*, std::unordered_map<quint64, QByteArray>> cache;
    // Looking up a new column set inserts an empty text, and an empty text is the sign that the
    // statement has yet to be built.
    QByteArray& sql = cache[&table][present];
    if (!sql.isEmpty()) return sql;
    QByteArray names, params, updates;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        // One bit per column limits a table to 64 columns. With present = 5 (binary 101) the
        // columns 0 and 2 are named and column 1 is left to its default, or to its stored value on
        // a conflict.
        if (!(present & (quint64{1} << i))) continue;
        const ColumnDef& column = table.columns[i];
        names += (names.isEmpty() ? "" : ", ") + quoted(column.name);
        params += params.isEmpty() ? "?" : ", ?";
        // The key columns are what the conflict was found on, so they already hold the same values
        // and need no update.
        if (!table.isKey(column)) {
            updates += (updates.isEmpty() ? "" : ", ") + quoted(column.name) + " = excluded." +
                       quoted(column.name);
        }
    }
    // The conflict target is the whole primary key, whether or not its columns are in the present
    // set.
    QByteArray keys;
    for (const char* key : table.primaryKey) keys += (keys.isEmpty() ? "" : ", ") + quoted(key);
    // For sync_state with both columns present and chat_id as its key this gives INSERT INTO
    // "sync_state" ("chat_id", "upd_cursor_ms") VALUES (?, ?) ON CONFLICT ("chat_id") DO UPDATE
    // SET "upd_cursor_ms" = excluded."upd_cursor_ms". When only key columns are present there is
    // nothing to update, and DO NOTHING keeps the statement valid.
    sql = "INSERT INTO " + quoted(table.name) + " (" + names + ") VALUES (" + params +
          ") ON CONFLICT (" + keys + ") DO " +
          (updates.isEmpty() ? QByteArray("NOTHING") : "UPDATE SET " + updates);
    return sql;
}

void bindField(SqliteStatement& stmt, int index, const QString& value) {
    stmt.bind(index, value);
}
void bindField(SqliteStatement& stmt, int index, qint64 value) {
    stmt.bind(index, value);
}
// SQLite has no boolean storage class, so flags are kept as 0 and 1; queries such as
// "hidden_locally" = 0 depend on that.
void bindField(SqliteStatement& stmt, int index, bool value) {
    stmt.bind(index, qint64{value ? 1 : 0});
}
// An empty optional writes NULL. That differs from a member that is not present at all, which
// upsert leaves out of the statement so that a stored value survives.
template <typename T>
void bindField(SqliteStatement& stmt, int index, const std::optional<T>& value) {
    if (value) {
        bindField(stmt, index, *value);
    } else {
        stmt.bindNull(index);
    }
}

// Writes a partial row with insert-or-update. The members are visited in the table's declared
// column order, so a member's place is its column's index; the values are bound straight from
// the row, without an intermediate column map.
template <typename Companion>
void upsert(SqliteSession& session, const Companion& row) {
    validateIntegrity(row, true);
    // Bit i stands for the i-th visited member. A row with its first and third members present
    // gives 1 + 4 = 5.
    quint64 present = 0;
    int column = 0;
    row.visit([&](const char*, const char*, const auto& member) {
        if (member.present) present |= quint64{1} << column;
        ++column;
    });
    auto stmt = session.prepare(upsertSql(Companion::table(), present));
    // Parameters are numbered over the present members only, in the same ascending order in which
    // upsertSql wrote the placeholders: members 0 and 2 become parameters 1 and 2. Both visits
    // must therefore see the same members in the same order.
    int param = 1;
    row.visit([&](const char*, const char*, const auto& member) {
        if (member.present) bindField(stmt, param++, member.value);
    });
    stmt.run();
}

// Maps each remaining row of the statement in the order SQLite delivers them. The parameters have
// to be bound before the call, and no row gives an empty list.
template <typename Row, typename Map>
auto readAll(SqliteStatement& stmt, Map map) {
    QList<decltype(map(std::declval<Row>()))> out;
    if (!stmt.step()) return out;
    // The reader is made once, after the first step has succeeded, and serves the whole result.
    // The loop tests at its end because that first row is already waiting to be read.
    const RowReader<Row> reader(stmt);
    do {
        out.append(map(reader.read(stmt)));
    } while (stmt.step());
    return out;
}

// Decoding thousands of rows (their JSON columns above all) is what a whole-table read spends its
// time on: a large read is decoded in parallel, each thread taking one stretch of the rows.
template <typename Row, typename Map>
auto readAllInParallel(SqliteStatement& stmt, Map map) {
    using Record = decltype(map(std::declval<Row>()));
    // The statement is stepped on the calling thread alone; only the mapping of the copied rows is
    // shared out between threads.
    std::vector<Row> rows;
    if (stmt.step()) {
        const RowReader<Row> reader(stmt);
        do {
            rows.push_back(reader.read(stmt));
        } while (stmt.step());
    }
    constexpr std::size_t kRowsPerThread = 250;
    // Whole blocks of 250 rows decide the number: 499 rows stay on one thread, 600 use two, 1000
    // and more use four. The lower bound of 1 also covers an empty result, which still needs
    // parts[0] below.
    const std::size_t threads = std::clamp<std::size_t>(rows.size() / kRowsPerThread, 1, 4);
    std::vector<QList<Record>> parts(threads);
    std::vector<std::exception_ptr> errors(threads);
    // Each thread decodes with a map of its own (a map may keep what it decoded).
    auto decode = [&, map](std::size_t part) mutable {
        try {
            // The end of one stretch is the beginning of the next, so no row is skipped or mapped
            // twice. With 1001 rows on four threads the stretches start at 0, 250, 500 and 750,
            // and the last one takes 251 rows.
            const std::size_t begin = rows.size() * part / threads;
            const std::size_t end = rows.size() * (part + 1) / threads;
            parts[part].reserve(qsizetype(end - begin));
            for (std::size_t i = begin; i < end; ++i) parts[part].append(map(rows[i]));
        } catch (...) {
            // An exception that leaves a thread's function ends the process, so it is kept here
            // and thrown again on the calling thread.
            errors[part] = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    // Starting a thread copies decode, and the map captured in it, so the helpers do not share
    // decoding state with each other or with the call below.
    for (std::size_t part = 1; part < threads; ++part) helpers.emplace_back(decode, part);
    // The calling thread takes the first stretch itself, so one thread fewer than the number of
    // parts has to be started.
    decode(0);
    // The helpers refer to local variables of this function, so they must have ended before any
    // error is thrown or the function returns.
    for (std::thread& helper : helpers) helper.join();
    // If several parts failed, the error of the earliest stretch is the one the caller sees.
    for (const std::exception_ptr& error : errors)
        if (error) std::rethrow_exception(error);
    QList<Record> out = std::move(parts[0]);
    out.reserve(qsizetype(rows.size()));
    // Joining the parts by their number restores the order of the query, whichever thread finished
    // first.
    for (std::size_t part = 1; part < threads; ++part) out.append(std::move(parts[part]));
    return out;
}

// Maps the first row, or answers nullopt when there is none. The statement is left standing on
// that row, so a caller that goes on to use it again has to reset it first.
template <typename Row, typename Map>
auto readFirst(SqliteStatement& stmt, Map map)
    -> std::optional<decltype(map(std::declval<Row>()))> {
    if (!stmt.step()) return std::nullopt;
    return map(mapRow<Row>(stmt));
}

// Deletes the pending copies of an own message, in every chat; notes the chats touched.
void removePendingByClientId(SqliteSession& s, const QString& clientMsgId,
                             SqliteStore::Written& w) {
    // Only negative seqs are deleted, so a confirmed message with the same client id stays.
    // RETURNING names the chat and seq of each deleted row, which the change notice needs and the
    // client id alone does not tell.
    auto del = s.prepare(
        "DELETE FROM \"messages\" WHERE \"client_msg_id\" = ? AND \"seq\" < 0 RETURNING "
        "\"chat_id\", \"seq\"");
    del.bind(1, clientMsgId);
    while (del.step()) w.messageOf(del.text(0), del.integer(1));
}

// A pending copy and its confirmed message differ in seq, so the upsert finds no conflict between
// them. Without the deletion first, a message pending as seq -5 and confirmed as seq 42 would be
// stored, and shown, twice.
void upsertOne(SqliteSession& s, const Message& message, SqliteStore::Written& w) {
    if (message.clientMsgId && message.seq > 0) removePendingByClientId(s, *message.clientMsgId, w);
    upsert(s, messageCompanion(message));
    w.messageOf(message.chatId, message.seq);
}

// upsertOne of each message in order. Confirmed messages of a list without pending ones can
// only remove pending copies that were there before the list: those go in one statement for
// the whole list instead of one look-up per message.
void upsertAll(SqliteSession& s, const QList<Message>& messages, SqliteStore::Written& w) {
    // A list with pending messages must be taken one by one. For a pending copy with seq -5
    // followed by its confirmed message with seq 12, a single deletion up front would run before
    // the copy is written and leave both rows behind.
    const bool anyPending =
        std::any_of(messages.cbegin(), messages.cend(), [](const Message& m) { return m.seq < 0; });
    if (anyPending) {
        for (const Message& message : messages) upsertOne(s, message, w);
        return;
    }
    // The ids travel as one JSON array in one parameter, so the SQL text stays the same for any
    // number of ids and does not run into SQLite's limit on parameters.
    QJsonArray clientIds;
    for (const Message& message : messages) {
        if (message.clientMsgId && message.seq > 0) clientIds.append(*message.clientMsgId);
    }
    // Messages without client ids, or none with a positive seq, have no pending copy to look for,
    // and the deletion is skipped.
    if (!clientIds.isEmpty()) {
        auto del = s.prepare(
            "DELETE FROM \"messages\" WHERE \"seq\" < 0 AND \"client_msg_id\" IN (SELECT "
            "\"value\" FROM json_each(?)) RETURNING \"chat_id\", \"seq\"");
        del.bind(1, QString::fromUtf8(QJsonDocument(clientIds).toJson(QJsonDocument::Compact)));
        while (del.step()) w.messageOf(del.text(0), del.integer(1));
    }
    for (const Message& message : messages) {
        upsert(s, messageCompanion(message));
        w.messageOf(message.chatId, message.seq);
    }
}

Message readMessage(const MessageRow& row) {
    return toMessage(row);
}

std::optional<Chat> readChat(SqliteSession& s, const QString& chatId) {
    auto stmt = s.prepare("SELECT * FROM \"chats\" WHERE \"id\" = ?");
    stmt.bind(1, chatId);
    return readFirst<ChatRow>(stmt, toChat);
}

// Applies `changes` (when any) to the stored chat and writes it; answers the chat afterwards.
std::optional<Chat> writeChatChanges(SqliteSession& s, const std::optional<Chat>& chat,
                                     const std::optional<Chat::Changes>& changes,
                                     SqliteStore::Written& w) {
    // A chat that is not stored, or a change that declines, passes straight through. Nothing is
    // written and no id is noted, so listeners hear nothing.
    if (!chat || !changes) return chat;
    Chat updated = chat->copyWith(*changes);
    upsert(s, chatCompanion(updated));
    // Noted only after the write, and only by id: a listener learns which chat changed, not what
    // changed in it.
    w.chats.ids.insert(updated.id);
    return updated;
}

// Counts what others sent after the given position, leaving out deleted and locally hidden
// messages as well as the user's own. The caller supplies the session, so the count can take part
// in a running transaction.
qint64 countUnreadIn(SqliteSession& s, const QString& chatId, qint64 afterSeq,
                     const QString& myUserId) {
    // A range of the primary key: the cost follows the unread messages, not the chat.
    auto stmt = s.prepare(
        "SELECT COUNT(*) FROM \"messages\" WHERE \"chat_id\" = ? AND \"seq\" > ? AND "
        "\"sender_id\" <> ? AND \"deleted_at_ms\" IS NULL AND \"hidden_locally\" = 0");
    stmt.bind(1, chatId);
    // A negative position would open the range to pending rows, whose seqs lie below zero; raising
    // it to 0 keeps the count to confirmed messages.
    stmt.bind(2, std::max<qint64>(afterSeq, 0));
    stmt.bind(3, myUserId);
    return stmt.step() ? stmt.integer(0) : qint64{0};
}

}  // namespace

SqliteStore::SqliteStore(AppDatabase database, QObject* parent)
    : LocalStore(parent), database_(std::move(database)) {}

// Runs the body in a transaction and emits the signals for what it noted. The body may run more
// than once, so it has to give the same outcome when it starts over, and it is called through a
// const copy, so it cannot be a mutable lambda.
template <typename F>
QCoro::Task<> SqliteStore::write(F body) {
    // The store can be destroyed while the coroutine waits for the job. The guarded pointer then
    // becomes null and the signals are skipped, instead of being emitted on a dead object.
    QPointer<SqliteStore> self(this);
    auto job = [body](SqliteSession& s) {
        // Another process reading or writing the file (a backup tool, an indexer) can hold its
        // lock longer than the connection's busy timeout: the whole transaction is tried again
        // a few times before its failure reaches the caller.
        for (int attempt = 1;; ++attempt) {
            // Each attempt starts with empty notes, so what a failed attempt had noted is not
            // announced.
            Written w;
            try {
                s.transaction([&] { body(s, w); });
                return w;
            } catch (const SqliteError& error) {
                // With three attempts, a lock met on the first or second leads to another round
                // and on the third is thrown on. Any other SQLite error is thrown at once, since
                // repeating the same statements would not cure it.
                if (!error.isLockContention() || attempt >= kWriteAttempts) throw;
            }
        }
    };
    // If the job throws, control does not get to publish, so a failed write sends no signals.
    const Written written = co_await database_.connection().run(std::move(job));
    if (self) self->publish(written);
}

// The counterpart of write for bodies that also return a value. The notes and the answer are made
// in the same transaction, so the answer describes the state that the signals announce.
template <typename R, typename F>
QCoro::Task<R> SqliteStore::writeAnswering(F body) {
    QPointer<SqliteStore> self(this);
    auto job = [body](SqliteSession& s) {
        // The pair exists before the body has run, so R must be default-constructible and
        // assignable.
        std::pair<Written, R> out;
        s.transaction([&] { out.second = body(s, out.first); });
        return out;
    };
    std::pair<Written, R> out = co_await database_.connection().run(std::move(job));
    // The signals go out before the caller resumes with its answer, so directly connected slots
    // have already run by the time the caller continues.
    if (self) self->publish(out.first);
    // A member of a local pair is not moved implicitly on return, hence the explicit move; it
    // spares a copy of the answer.
    co_return std::move(out.second);
}

// Translates the notes into signals, the broadest message notice first and then one per chat.
// Notes that were left empty emit nothing, so a write that found nothing to do stays silent.
void SqliteStore::publish(const Written& written) {
    if (written.allMessages) emit allMessagesChanged();
    for (const QString& chatId : written.messageChats) {
        emit messagesChanged(chatId, written.messages.value(chatId));
    }
    if (written.drafts) emit draftsChanged();
    // Chats are announced in one signal however many changed; the receiver looks at the flag for
    // all of them or at the set of ids.
    if (written.chats.all || !written.chats.ids.isEmpty()) emit chatsChanged(written.chats);
    for (const QString& key : written.mediaKeys) emit mediaLocalChanged(key);
}

QCoro::Task<> SqliteStore::init() {
    // The first statement: the worker opens the file and brings its schema up to date.
    auto job = [](SqliteSession& s) {
        auto stmt = s.prepare("SELECT 1");
        stmt.run();
    };
    co_await database_.connection().run(std::move(job));
}

// Empties the tables in a single transaction, so a failure part-way does not leave messages
// without their chats or the reverse.
QCoro::Task<> SqliteStore::clearAll() {
    auto job = [](SqliteSession& s, Written& w) {
        // The names are listed by hand: a table added to the schema has to be added here too, or
        // its rows outlive the clearing.
        for (const char* table :
             {"messages", "chats", "outbox", "media_local", "drafts", "sync_state"}) {
            s.prepare("DELETE FROM " + quoted(table)).run();
        }
        // The deleted rows are not read back, so the change is noted as affecting everything
        // rather than by single ids.
        w.chats.all = w.drafts = w.allMessages = true;
    };
    co_await write(std::move(job));
}

// ---- chats --------------------------------------------------------------------------------

QCoro::Task<QList<Chat>> SqliteStore::readChatList(QByteArray clauses,
                                                   std::function<void(SqliteStatement&)> bind) {
    // The clauses are glued directly to the table name, so they must begin with a space, and
    // values belong in the bind function rather than in the text. An empty bind function means the
    // clauses have no parameters. Both are captured by value because the job outlives this call's
    // first suspension.
    auto job = [clauses, bind](SqliteSession& s) {
        auto stmt = s.prepare(QByteArray("SELECT * FROM \"chats\"") + clauses);
        if (bind) bind(stmt);
        return readAllInParallel<ChatRow>(stmt, ChatDecoder());
    };
    QList<Chat> chats = co_await database_.connection().run(std::move(job));
    // Each read decodes its chats: a start should decode the list once.
    qCDebug(lcStore).noquote() << QStringLiteral("chat list read: %1 chats").arg(chats.size());
    co_return chats;
}

// NULLs come last in a descending order: chats without a preview follow the others.
QCoro::Task<QList<Chat>> SqliteStore::getChats() {
    return readChatList(" ORDER BY \"last_activity_ms\" DESC", {});
}

// The id settles ties, which gives the list one definite order. getChatsBelow needs that to go on
// exactly where getChatsTop stopped: without it, chats with the same activity could change places
// between two reads and be repeated or missed.
constexpr auto kChatListOrder = " ORDER BY \"last_activity_ms\" DESC, \"id\"";

QCoro::Task<QList<Chat>> SqliteStore::getChatsTop(int limit) {
    return readChatList(QByteArray(kChatListOrder) + " LIMIT ?",
                        [limit](SqliteStatement& stmt) { stmt.bind(1, qint64(limit)); });
}

// Answers the chats that follow the given one in kChatListOrder, without a limit. The position is
// compared by value, not by counting rows, so it holds even if chats above it were added or
// removed meanwhile. The time of the last message must equal the stored last_activity_ms for the
// cut to fall in the right place.
QCoro::Task<QList<Chat>> SqliteStore::getChatsBelow(Chat last) {
    const std::optional<qint64> activity =
        last.lastMessage ? std::optional(last.lastMessage->createdAt.millis()) : std::nullopt;
    // After a chat with activity 500 and id "b" come activity 499, activity 500 with id "c", and
    // the chats without activity; activity 500 with id "a" came earlier. NULL needs a condition of
    // its own because comparing it with a number is not true. After a chat without activity, only
    // further NULL rows with a higher id remain.
    const char* below =
        activity ? " WHERE \"last_activity_ms\" < ?1 OR (\"last_activity_ms\" = ?1 AND \"id\" > ?2)"
                   " OR \"last_activity_ms\" IS NULL"
                 : " WHERE \"last_activity_ms\" IS NULL AND \"id\" > ?2";
    return readChatList(QByteArray(below) + kChatListOrder,
                        [activity, id = last.id](SqliteStatement& stmt) {
                            // The numbered parameter ?1 occurs twice in the text but is bound
                            // once. The other text does not use it, so there is nothing to bind.
                            if (activity) stmt.bind(1, *activity);
                            stmt.bind(2, id);
                        });
}

// Any type other than group or channel counts as a dialog here. Selecting the members column alone
// avoids decoding the other JSON of each chat. The result holds one list per chat and carries no
// chat ids.
QCoro::Task<QList<QList<User>>> SqliteStore::getDialogMembers() {
    auto job = [](SqliteSession& s) {
        auto stmt = s.prepare(
            "SELECT \"members_json\" FROM \"chats\" WHERE \"type\" NOT IN ('group', 'channel')");
        QList<QList<User>> members;
        while (stmt.step()) members.append(toMembers(stmt.text(0)));
        return members;
    };
    co_return co_await database_.connection().run(std::move(job));
}

QCoro::Task<std::optional<Chat>> SqliteStore::getChat(QString chatId) {
    auto job = [chatId](SqliteSession& s) { return readChat(s, chatId); };
    co_return co_await database_.connection().run(std::move(job));
}

// Reads, changes and writes the chat in one transaction, so no other write can slip in between.
// The callback runs inside the job, not in the caller's context, so it should work only on the
// chat it is given and on what it captured by value.
QCoro::Task<std::optional<Chat>> SqliteStore::updateChat(QString chatId, ChatChange change) {
    auto job = [chatId, change = std::move(change)](SqliteSession& s, Written& w) {
        // The callback is not called for a chat that is not stored; the answer is then nullopt. If
        // the callback declines, the stored chat comes back unchanged.
        const std::optional<Chat> chat = readChat(s, chatId);
        return writeChatChanges(s, chat, chat ? change(*chat) : std::nullopt, w);
    };
    co_return co_await writeAnswering<std::optional<Chat>>(std::move(job));
}

// Moves the read position forward and recounts the unread messages from it. The counter is derived
// from the stored messages rather than decreased, so repeated or late calls cannot make it drift.
QCoro::Task<> SqliteStore::applyReadPosition(QString chatId, qint64 seq, QString myUserId) {
    auto job = [chatId, seq, myUserId](SqliteSession& s, Written& w) {
        auto read =
            s.prepare("SELECT \"last_read_seq\", \"unread_count\" FROM \"chats\" WHERE \"id\" = ?");
        read.bind(1, chatId);
        // An unknown chat gets no row from this: a read position alone is not enough to create a
        // chat.
        if (!read.step()) return;
        const qint64 storedPosition = read.integer(0);
        const qint64 storedUnread = read.integer(1);
        // Both values have been copied out, so the read is ended before the same row is updated.
        read.reset();
        // The position does not move back: with 40 stored, a late report of 35 keeps 40, while 42
        // moves it to 42. The count below still runs in the first case and can correct a stale
        // counter.
        const qint64 position = std::max(storedPosition, seq);
        const qint64 unread = countUnreadIn(s, chatId, position, myUserId);
        // An unchanged result is not written, which also spares the listeners a chat notice.
        if (position == storedPosition && unread == storedUnread) return;
        auto update = s.prepare(
            "UPDATE \"chats\" SET \"last_read_seq\" = ?, \"unread_count\" = ? WHERE \"id\" = ?");
        update.bind(1, position);
        update.bind(2, unread);
        update.bind(3, chatId);
        update.run();
        w.chats.ids.insert(chatId);
    };
    co_await write(std::move(job));
}

QCoro::Task<> SqliteStore::upsertChat(Chat chat) {
    // The conversion is done before the job is queued, so the job only has to bind finished
    // values.
    const ChatsCompanion row = chatCompanion(chat);
    auto job = [row, id = chat.id](SqliteSession& s, Written& w) {
        upsert(s, row);
        w.chats.ids.insert(id);
    };
    co_await write(std::move(job));
}

QCoro::Task<> SqliteStore::upsertChats(QList<Chat> chats) {
    if (chats.isEmpty()) co_return;
    std::vector<ChatsCompanion> rows;
    rows.reserve(chats.size());
    QSet<QString> ids;
    for (const Chat& chat : chats) {
        rows.push_back(chatCompanion(chat));
        ids.insert(chat.id);
    }
    auto job = [rows = std::move(rows), ids = std::move(ids)](SqliteSession& s, Written& w) {
        // Rows are written in list order, so for an id that occurs twice the later row decides the
        // columns it carries, while the id is announced once.
        for (const auto& row : rows) upsert(s, row);
        w.chats.ids = ids;
    };
    co_await write(std::move(job));
}

// Combines each fetched chat with its stored version and answers the merged chats in the order of
// the input. Reading and writing share one transaction, so a local change cannot fall between them
// and be overwritten unseen.
QCoro::Task<QList<Chat>> SqliteStore::mergeChats(QList<Chat> chats, FetchedChatMerge merge) {
    if (chats.isEmpty()) co_return QList<Chat>{};
    auto job = [chats = std::move(chats), merge = std::move(merge)](SqliteSession& s, Written& w) {
        QList<Chat> written;
        written.reserve(chats.size());
        for (const Chat& chat : chats) {
            // The stored chat is read inside the loop, after the earlier ones were written. If an
            // id occurs twice, the second merge sees the result of the first. The merge receives
            // nullopt for a chat that is not stored yet.
            written.append(merge(chat, readChat(s, chat.id)));
            upsert(s, chatCompanion(written.last()));
            w.chats.ids.insert(written.last().id);
        }
        return written;
    };
    co_return co_await writeAnswering<QList<Chat>>(std::move(job));
}

QCoro::Task<> SqliteStore::deleteChat(QString chatId) {
    auto job = [chatId](SqliteSession& s, Written& w) {
        // The chat's queued outgoing messages go with it: sending into a deleted chat can only
        // fail, and a failed item would wait for a retry that cannot succeed.
        for (const char* sql : {"DELETE FROM \"messages\" WHERE \"chat_id\" = ?",
                                "DELETE FROM \"drafts\" WHERE \"chat_id\" = ?",
                                "DELETE FROM \"sync_state\" WHERE \"chat_id\" = ?",
                                "DELETE FROM \"outbox\" WHERE \"chat_id\" = ?",
                                "DELETE FROM \"chats\" WHERE \"id\" = ?"}) {
            auto stmt = s.prepare(sql);
            stmt.bind(1, chatId);
            stmt.run();
            // The draft notice is sent only if a draft was really removed. The number of changes
            // belongs to the latest statement, so it has to be asked for before the next one runs.
            if (QByteArray(sql).contains("\"drafts\"") && s.changes() > 0) w.drafts = true;
        }
        // The messages are noted as a whole for this chat, since the deletion does not return the
        // single seqs.
        w.allMessagesOf(chatId);
        w.chats.ids.insert(chatId);
    };
    co_await write(std::move(job));
}

// ---- messages -----------------------------------------------------------------------------

QCoro::Task<QList<Message>> SqliteStore::getMessages(QString chatId) {
    auto job = [chatId](SqliteSession& s) {
        // Confirmed messages come first by seq, pending ones after them by creation time. Seqs 7,
        // 5 and -1000001 come out as 5, 7, -1000001. Between -1000001 and -1000002, both created
        // in millisecond 1000, the last term puts -1000001 first.
        auto stmt = s.prepare(
            "SELECT * FROM \"messages\" WHERE \"chat_id\" = ? AND \"hidden_locally\" = 0 "
            "ORDER BY CASE WHEN seq < 0 THEN 1 ELSE 0 END ASC, "
            "CASE WHEN seq < 0 THEN created_at_ms ELSE seq END ASC, "
            // Pending messages created in the same millisecond: their seqs are minus the
            // creation time in microseconds, so the higher seq was created first.
            "seq DESC");
        stmt.bind(1, chatId);
        return readAll<MessageRow>(stmt, readMessage);
    };
    co_return co_await database_.connection().run(std::move(job));
}

QCoro::Task<QList<Message>> SqliteStore::getMessageWindow(QString chatId, int limit) {
    auto job = [chatId, limit](SqliteSession& s) {
        // The newest `limit` of the display order: pending messages (latest created first),
        // then confirmed ones by seq descending. Two range reads of the primary key, so the
        // cost follows the window, not the length of the chat.
        auto pending = s.prepare(
            "SELECT * FROM \"messages\" WHERE \"chat_id\" = ? AND \"seq\" < 0 AND "
            "\"hidden_locally\" = 0 ORDER BY \"created_at_ms\" DESC, \"seq\" ASC LIMIT ?");
        pending.bind(1, chatId);
        pending.bind(2, qint64{limit});
        // This is the exact reverse of the pending part of getMessages, down to the ascending seq
        // for equal times; otherwise the window would order such messages differently from the
        // full list.
        QList<Message> newestFirst = readAll<MessageRow>(pending, readMessage);
        if (newestFirst.size() < limit) {
            auto confirmed = s.prepare(
                "SELECT * FROM \"messages\" WHERE \"chat_id\" = ? AND \"seq\" >= 0 AND "
                "\"hidden_locally\" = 0 ORDER BY \"seq\" DESC LIMIT ?");
            confirmed.bind(1, chatId);
            // Pending messages use up the limit first: with a limit of 50 and 3 pending, at most
            // 47 confirmed ones are read.
            confirmed.bind(2, qint64{limit - newestFirst.size()});
            newestFirst.append(readAll<MessageRow>(confirmed, readMessage));
        }
        // The newest rows had to be picked from the end, but callers get them oldest first, as
        // from getMessages.
        std::reverse(newestFirst.begin(), newestFirst.end());
        return newestFirst;
    };
    co_return co_await database_.connection().run(std::move(job));
}

QCoro::Task<> SqliteStore::upsertMessage(Message message) {
    auto job = [message](SqliteSession& s, Written& w) { upsertOne(s, message, w); };
    co_await write(std::move(job));
}

QCoro::Task<> SqliteStore::upsertMessages(QList<Message> messages) {
    if (messages.isEmpty()) co_return;
    auto job = [messages = std::move(messages)](SqliteSession& s, Written& w) {
        upsertAll(s, messages, w);
    };
    co_await write(std::move(job));
}

QCoro::Task<QList<IncomingStored>> SqliteStore::storeIncomingMessages(QList<Message> messages,
                                                                      IncomingChatChange change) {
    if (messages.isEmpty()) co_return QList<IncomingStored>();
    auto job = [messages = std::move(messages), change = std::move(change)](SqliteSession& s,
                                                                            Written& w) {
        // Each chat is read once and written once, however many of the messages are its.
        QHash<QString, std::optional<Chat>> chats;
        // Changed chats are kept apart from those merely read, so a chat whose messages led to no
        // change is neither written nor announced.
        QSet<QString> changed;
        QList<IncomingStored> out;
        out.reserve(messages.size());
        for (const Message& message : messages) {
            auto exists =
                s.prepare("SELECT 1 FROM \"messages\" WHERE \"chat_id\" = ? AND \"seq\" = ?");
            exists.bind(1, message.chatId);
            exists.bind(2, message.seq);
            IncomingStored stored;
            // This must be asked before the upsert, after which the row exists in any case. A
            // pending copy of the same message has a different seq and so does not count as
            // stored.
            stored.wasStored = exists.step();
            exists.reset();
            upsertOne(s, message, w);
            // The cache also keeps nullopt for a chat that is not stored, so a missing chat is
            // looked up only once.
            auto chat = chats.find(message.chatId);
            if (chat == chats.end())
                chat = chats.insert(message.chatId, readChat(s, message.chatId));
            if (*chat) {
                // The callback sees the chat with the changes of the earlier messages already
                // applied. If it adds one to an unread count of 4 for each of two messages, the
                // second call starts from 5 and the single write below stores 6.
                if (const auto changes = change(**chat, message, stored.wasStored)) {
                    *chat = (*chat)->copyWith(*changes);
                    changed.insert(message.chatId);
                }
            }
            // Each answer holds the chat as it stood after its own message, not after the whole
            // list.
            stored.chat = *chat;
            out.append(std::move(stored));
        }
        // An id gets into this set only when its chat was found, so the optional taken from the
        // cache holds a value here.
        for (const QString& chatId : changed) upsert(s, chatCompanion(*chats.value(chatId)));
        w.chats.ids.unite(changed);
        return out;
    };
    co_return co_await writeAnswering<QList<IncomingStored>>(std::move(job));
}

QCoro::Task<qint64> SqliteStore::countUnread(QString chatId, qint64 afterSeq, QString myUserId) {
    auto job = [chatId, afterSeq, myUserId](SqliteSession& s) {
        return countUnreadIn(s, chatId, afterSeq, myUserId);
    };
    co_return co_await database_.connection().run(std::move(job));
}

QCoro::Task<qint64> SqliteStore::newestVisibleSeq(QString chatId) {
    auto job = [chatId](SqliteSession& s) {
        auto stmt = s.prepare(
            "SELECT \"seq\" FROM \"messages\" WHERE \"chat_id\" = ? AND \"hidden_locally\" = 0 "
            "ORDER BY \"seq\" DESC LIMIT 1");
        stmt.bind(1, chatId);
        // Pending rows sort below the confirmed ones, so they surface only when no visible
        // confirmed message exists, and then the negative seq is raised to 0. With seq 9 hidden, 8
        // visible and one pending, the answer is 8. Messages marked as deleted still count; only
        // hiding takes them out.
        return stmt.step() ? std::max<qint64>(stmt.integer(0), 0) : qint64{0};
    };
    co_return co_await database_.connection().run(std::move(job));
}

QCoro::Task<std::optional<Message>> SqliteStore::updateMessage(QString chatId, qint64 seq,
                                                               MessageChange change) {
    auto job = [chatId, seq, change = std::move(change)](SqliteSession& s, Written& w) {
        auto stmt = s.prepare("SELECT * FROM \"messages\" WHERE \"chat_id\" = ? AND \"seq\" = ?");
        stmt.bind(1, chatId);
        stmt.bind(2, seq);
        const std::optional<Message> stored = readFirst<MessageRow>(stmt, readMessage);
        // The read is ended before the same table is written.
        stmt.reset();
        const std::optional<Message::Changes> changes = stored ? change(*stored) : std::nullopt;
        // Nothing is written for a missing message or a callback that declines. The answer tells
        // the two apart: nullopt for the first, the unchanged message for the second.
        if (!changes) return stored;
        const Message updated = stored->copyWith(*changes);
        // Going through upsertOne means that updating a confirmed message also clears a leftover
        // pending copy with its client id.
        upsertOne(s, updated, w);
        return std::optional<Message>(updated);
    };
    co_return co_await writeAnswering<std::optional<Message>>(std::move(job));
}

// Looks the message up by its key whether or not it is hidden locally, unlike the list reads.
QCoro::Task<std::optional<Message>> SqliteStore::findBySeq(QString chatId, qint64 seq) {
    auto job = [chatId, seq](SqliteSession& s) {
        auto stmt = s.prepare("SELECT * FROM \"messages\" WHERE \"chat_id\" = ? AND \"seq\" = ?");
        stmt.bind(1, chatId);
        stmt.bind(2, seq);
        return readFirst<MessageRow>(stmt, readMessage);
    };
    co_return co_await database_.connection().run(std::move(job));
}

// The search spans all chats and both pending and confirmed rows, because the caller knows only
// the client id.
QCoro::Task<std::optional<Message>> SqliteStore::findByClientMsgId(QString clientMsgId) {
    auto job = [clientMsgId](SqliteSession& s) {
        auto stmt = s.prepare("SELECT * FROM \"messages\" WHERE \"client_msg_id\" = ? LIMIT 1");
        stmt.bind(1, clientMsgId);
        return readFirst<MessageRow>(stmt, readMessage);
    };
    co_return co_await database_.connection().run(std::move(job));
}

QCoro::Task<std::optional<Message>> SqliteStore::findByPollId(QString pollId) {
    auto job = [pollId](SqliteSession& s) {
        auto stmt = s.prepare("SELECT * FROM \"messages\" WHERE \"poll_id\" = ? LIMIT 1");
        stmt.bind(1, pollId);
        return readFirst<MessageRow>(stmt, readMessage);
    };
    co_return co_await database_.connection().run(std::move(job));
}

// The row stays in the table with a flag, so its seq still counts for localLastSeq and
// localFirstSeq and the message is not taken for one yet to be fetched.
QCoro::Task<> SqliteStore::hideMessageLocally(QString chatId, qint64 seq) {
    auto job = [chatId, seq](SqliteSession& s, Written& w) {
        auto stmt = s.prepare(
            "UPDATE \"messages\" SET \"hidden_locally\" = 1 WHERE \"chat_id\" = ? AND \"seq\" = ?");
        stmt.bind(1, chatId);
        stmt.bind(2, seq);
        stmt.run();
        // SQLite counts matched rows, so hiding a message that is already hidden still sends a
        // notice; a message that is not stored sends none.
        if (s.changes() > 0) w.messageOf(chatId, seq);
    };
    co_await write(std::move(job));
}

// Stores each count as given, even if it is lower than the stored one. Counts for messages that
// are not stored are passed over, as no row matches them.
QCoro::Task<> SqliteStore::applyReadCounts(QString chatId, ReadCounts counts) {
    if (counts.isEmpty()) co_return;
    auto job = [chatId, counts](SqliteSession& s, Written& w) {
        auto stmt = s.prepare(
            "UPDATE \"messages\" SET \"read_count\" = ? WHERE \"chat_id\" = ? AND \"seq\" = ?");
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            stmt.bind(1, it.value());
            stmt.bind(2, chatId);
            stmt.bind(3, it.key());
            stmt.run();
            if (s.changes() > 0) w.messageOf(chatId, it.key());
            // A statement that has been stepped must be reset before its parameters can be bound
            // for the next message.
            stmt.reset();
        }
    };
    co_await write(std::move(job));
}

QCoro::Task<> SqliteStore::removePendingMessage(QString clientMsgId) {
    auto job = [clientMsgId](SqliteSession& s, Written& w) {
        removePendingByClientId(s, clientMsgId, w);
    };
    co_await write(std::move(job));
}

// Turns the pending row into the confirmed one under the seq the server gave. The key of the row
// changes, say from -5 to 42, so the old row is deleted and a new one inserted, all in one
// transaction, and readers do not see the message missing in between.
QCoro::Task<> SqliteStore::ackMessage(QString clientMsgId, qint64 seq, QString serverId,
                                      DateTime createdAt) {
    auto job = [=](SqliteSession& s, Written& w) {
        auto select = s.prepare("SELECT * FROM \"messages\" WHERE \"client_msg_id\" = ?");
        select.bind(1, clientMsgId);
        // The raw rows are kept as they are, since only their columns are carried over and
        // decoding them into messages would be wasted. They are copied out of the statement, so
        // they remain usable after the deletions below.
        const QList<MessageRow> rows = readAll<MessageRow>(select, [](MessageRow r) { return r; });
        // Without a local copy there is no chat, sender or content to build the confirmed message
        // from.
        if (rows.isEmpty()) return;

        // A seq another message of the chat holds is no confirmation of this one.
        auto taken = s.prepare(
            "SELECT 1 FROM \"messages\" WHERE \"chat_id\" = ? AND \"seq\" = ? AND "
            "\"client_msg_id\" IS NOT ?");
        taken.bind(1, rows.first().chatId);
        taken.bind(2, seq);
        taken.bind(3, clientMsgId);
        // IS NOT treats NULL as an ordinary value, so a message without a client id also counts as
        // another holder of the seq; with <> the comparison would be NULL and the row missed.
        // Leaving here keeps the pending row as it was.
        if (taken.step()) return;

        // Acknowledgements repeat. When the confirmed row is already there, a repeat must not
        // undo what happened since (an edit, a deletion, read counts, hiding): only leftover
        // copies with the same client id go.
        const auto confirmed = std::find_if(rows.begin(), rows.end(), [&](const MessageRow& r) {
            return r.seq == seq && r.status == QLatin1String("sent");
        });
        if (confirmed != rows.end()) {
            // The confirmed row is spared by its chat and seq together, since a copy in another
            // chat might have the same seq.
            auto del = s.prepare(
                "DELETE FROM \"messages\" WHERE \"client_msg_id\" = ? AND NOT (\"chat_id\" = ? "
                "AND \"seq\" = ?) RETURNING \"chat_id\", \"seq\"");
            del.bind(1, clientMsgId);
            del.bind(2, confirmed->chatId);
            del.bind(3, seq);
            while (del.step()) w.messageOf(del.text(0), del.integer(1));
            return;
        }

        const MessageRow& first = rows.first();
        auto del = s.prepare(
            "DELETE FROM \"messages\" WHERE \"client_msg_id\" = ? RETURNING \"chat_id\", "
            "\"seq\"");
        del.bind(1, clientMsgId);
        while (del.step()) w.messageOf(del.text(0), del.integer(1));

        // Only these columns are carried over. The others take their defaults in the new row: not
        // edited, not deleted, read count 0, not hidden. A column added to the table later has to
        // be copied here if it should survive the confirmation.
        MessagesCompanion row;
        row.chatId = first.chatId;
        row.seq = seq;
        row.senderId = first.senderId;
        row.kind = first.kind;
        row.content = first.content;
        row.replyToSeq = first.replyToSeq;
        // The creation time from the acknowledgement replaces the local one.
        row.createdAtMs = createdAt.millis();
        row.clientMsgId = std::optional<QString>(clientMsgId);
        row.serverId = std::optional<QString>(serverId);
        row.status = QStringLiteral("sent");
        row.pollId = first.pollId;
        row.reactionsJson = first.reactionsJson;
        upsert(s, row);
        w.messageOf(first.chatId, seq);
    };
    co_await write(std::move(job));
}

// The highest confirmed seq, or 0 when the chat has none. Hidden messages are included, because
// the question is what is stored, not what is shown.
QCoro::Task<qint64> SqliteStore::localLastSeq(QString chatId) {
    auto job = [chatId](SqliteSession& s) {
        auto stmt = s.prepare(
            "SELECT COALESCE(MAX(\"seq\"), 0) FROM \"messages\" WHERE \"chat_id\" = ? AND "
            "\"seq\" > 0");
        stmt.bind(1, chatId);
        return stmt.step() ? stmt.integer(0) : qint64{0};
    };
    co_return co_await database_.connection().run(std::move(job));
}

// The counterpart for the oldest confirmed message; the answer 0 means there is none, as a
// confirmed seq starts above 0.
QCoro::Task<qint64> SqliteStore::localFirstSeq(QString chatId) {
    auto job = [chatId](SqliteSession& s) {
        auto stmt = s.prepare(
            "SELECT COALESCE(MIN(\"seq\"), 0) FROM \"messages\" WHERE \"chat_id\" = ? AND "
            "\"seq\" > 0");
        stmt.bind(1, chatId);
        return stmt.step() ? stmt.integer(0) : qint64{0};
    };
    co_return co_await database_.connection().run(std::move(job));
}

// Pending messages are kept: they exist only locally and could not be fetched again.
QCoro::Task<> SqliteStore::clearConfirmedMessages(QString chatId) {
    auto job = [chatId](SqliteSession& s, Written& w) {
        auto stmt = s.prepare("DELETE FROM \"messages\" WHERE \"chat_id\" = ? AND \"seq\" > 0");
        stmt.bind(1, chatId);
        stmt.run();
        w.allMessagesOf(chatId);
    };
    co_await write(std::move(job));
}

// The chats come in the order of the ids. Ids that are not stored are left out, so the result may
// be shorter than the list and must not be matched to it by position.
QCoro::Task<QList<Chat>> SqliteStore::getChatsById(QList<QString> ids) {
    auto job = [ids = std::move(ids)](SqliteSession& s) {
        QList<Chat> chats;
        auto stmt = s.prepare("SELECT * FROM \"chats\" WHERE \"id\" = ?");
        for (const QString& id : ids) {
            stmt.bind(1, id);
            if (auto chat = readFirst<ChatRow>(stmt, toChat)) chats.append(std::move(*chat));
            // The read may have stopped on a row; the statement has to be reset before the next id
            // is bound.
            stmt.reset();
        }
        return chats;
    };
    co_return co_await database_.connection().run(std::move(job));
}

// Follows the order of the given seqs and leaves out those that are missing or hidden locally.
QCoro::Task<QList<Message>> SqliteStore::getMessagesBySeq(QString chatId, QList<qint64> seqs) {
    auto job = [chatId, seqs = std::move(seqs)](SqliteSession& s) {
        QList<Message> messages;
        auto stmt = s.prepare(
            "SELECT * FROM \"messages\" WHERE \"chat_id\" = ? AND \"seq\" = ? AND "
            "\"hidden_locally\" = 0");
        for (const qint64 seq : seqs) {
            stmt.bind(1, chatId);
            stmt.bind(2, seq);
            if (auto message = readFirst<MessageRow>(stmt, readMessage)) {
                messages.append(std::move(*message));
            }
            stmt.reset();
        }
        return messages;
    };
    co_return co_await database_.connection().run(std::move(job));
}

QCoro::Task<QList<Message>> SqliteStore::getMessagesBefore(QString chatId, qint64 beforeSeq,
                                                           int limit) {
    auto job = [chatId, beforeSeq, limit](SqliteSession& s) {
        // Descending order makes the limit keep the messages nearest to the boundary. With seqs 1
        // to 100 stored, beforeSeq 50 and limit 20 select 49 down to 30, and the reversal below
        // returns them as 30 to 49.
        auto stmt = s.prepare(
            "SELECT * FROM \"messages\" WHERE \"chat_id\" = ? AND \"seq\" > 0 AND "
            "\"seq\" < ? AND \"hidden_locally\" = 0 ORDER BY \"seq\" DESC LIMIT ?");
        stmt.bind(1, chatId);
        stmt.bind(2, beforeSeq);
        stmt.bind(3, qint64{limit});
        QList<Message> newestFirst = readAll<MessageRow>(stmt, readMessage);
        std::reverse(newestFirst.begin(), newestFirst.end());
        return newestFirst;
    };
    co_return co_await database_.connection().run(std::move(job));
}

QCoro::Task<QList<Message>> SqliteStore::getMessagesAfter(QString chatId, qint64 afterSeq,
                                                          int limit) {
    auto job = [chatId, afterSeq, limit](SqliteSession& s) {
        // Here the nearest messages are the lowest ones, so ascending order already fits the
        // limit: afterSeq 50 and limit 20 give 51 to 70. The separate test for seqs above 0 keeps
        // pending rows out even if afterSeq is negative.
        auto stmt = s.prepare(
            "SELECT * FROM \"messages\" WHERE \"chat_id\" = ? AND \"seq\" > 0 AND "
            "\"seq\" > ? AND \"hidden_locally\" = 0 ORDER BY \"seq\" ASC LIMIT ?");
        stmt.bind(1, chatId);
        stmt.bind(2, afterSeq);
        stmt.bind(3, qint64{limit});
        return readAll<MessageRow>(stmt, readMessage);
    };
    co_return co_await database_.connection().run(std::move(job));
}

// ---- update cursors -----------------------------------------------------------------------

QCoro::Task<qint64> SqliteStore::getUpdateCursor(QString chatId) {
    auto job = [chatId](SqliteSession& s) {
        auto stmt = s.prepare("SELECT \"upd_cursor_ms\" FROM \"sync_state\" WHERE \"chat_id\" = ?");
        stmt.bind(1, chatId);
        // A chat without a cursor row answers 0, the same value as the column's default.
        return stmt.step() ? stmt.integer(0) : qint64{0};
    };
    co_return co_await database_.connection().run(std::move(job));
}

// The cursor is stored as given, without comparing it with the old one, so a caller can also set
// it back.
QCoro::Task<> SqliteStore::setUpdateCursor(QString chatId, qint64 ms) {
    SyncStateCompanion row;
    row.chatId = chatId;
    row.updCursorMs = ms;
    auto job = [row](SqliteSession& s, Written&) { upsert(s, row); };
    co_await write(std::move(job));
}

QCoro::Task<QHash<QString, SyncPosition>> SqliteStore::syncPositions(QList<QString> chatIds) {
    auto job = [chatIds = std::move(chatIds)](SqliteSession& s) {
        // One query for the whole list, two range reads of the primary keys per chat; the ids
        // travel as one JSON array bound to one parameter.
        const QByteArray ids =
            QJsonDocument(QJsonArray::fromStringList(chatIds)).toJson(QJsonDocument::Compact);
        auto stmt = s.prepare(
            "SELECT \"ids\".\"value\", "
            "(SELECT COALESCE(MAX(\"seq\"), 0) FROM \"messages\" WHERE \"chat_id\" = "
            "\"ids\".\"value\" AND \"seq\" > 0), "
            "(SELECT \"upd_cursor_ms\" FROM \"sync_state\" WHERE \"chat_id\" = \"ids\".\"value\") "
            "FROM json_each(?) AS \"ids\"");
        stmt.bind(1, QString::fromUtf8(ids));
        QHash<QString, SyncPosition> positions;
        while (stmt.step()) {
            // The subquery for the cursor yields NULL when the chat has no sync_state row, which
            // is read as 0. The one for the seq cannot be NULL, thanks to COALESCE.
            const SyncPosition position{stmt.integer(1), stmt.isNull(2) ? 0 : stmt.integer(2)};
            // Chats with neither messages nor a cursor are left out, so a caller has to read a
            // missing id as the position zero.
            if (position != SyncPosition{}) positions.insert(stmt.text(0), position);
        }
        return positions;
    };
    co_return co_await database_.connection().run(std::move(job));
}

// ---- outbox -------------------------------------------------------------------------------

QCoro::Task<> SqliteStore::enqueueOutbox(OutboxItem item) {
    const OutboxCompanion row = outboxCompanion(item);
    auto job = [row](SqliteSession& s, Written&) { upsert(s, row); };
    co_await write(std::move(job));
}

QCoro::Task<> SqliteStore::queueMessages(QList<QueuedMessage> messages) {
    QList<std::pair<Message, OutboxCompanion>> rows;
    for (const QueuedMessage& queued : messages)
        rows.append({queued.message, outboxCompanion(queued.item)});
    // Each message and its outbox row are stored in the same transaction. A message without its
    // outbox row would not be sent and would later be marked as failed by
    // failOrphanedPendingMessages.
    auto job = [rows](SqliteSession& s, Written& w) {
        for (const auto& [message, row] : rows) {
            upsertOne(s, message, w);
            upsert(s, row);
        }
    };
    co_await write(std::move(job));
}

QCoro::Task<int> SqliteStore::failOrphanedPendingMessages(DateTime before) {
    auto failed = std::make_shared<int>(0);
    auto job = [cutoff = before.millis(), failed](SqliteSession& s, Written& w) {
        // Marks pending messages that no outbox row will send any more. The cutoff spares those
        // created at or after the given time. A message without a client id matches no outbox row,
        // so it is marked as well.
        auto stmt = s.prepare(
            "UPDATE \"messages\" SET \"status\" = 'failed' WHERE \"seq\" < 0 AND "
            "\"status\" = 'pending' AND \"created_at_ms\" < ? AND NOT EXISTS (SELECT 1 FROM "
            "\"outbox\" WHERE \"outbox\".\"client_msg_id\" = \"messages\".\"client_msg_id\") "
            "RETURNING \"chat_id\", \"seq\"");
        stmt.bind(1, cutoff);
        while (stmt.step()) {
            ++*failed;
            w.messageOf(stmt.text(0), stmt.integer(1));
        }
    };
    co_await write(std::move(job));
    co_return *failed;
}

QCoro::Task<QList<OutboxItem>> SqliteStore::pendingOutbox() {
    auto job = [](SqliteSession& s) {
        // Items with any other status stay in the table but are not answered. The oldest come
        // first, so they can be sent in the order in which they were written.
        auto stmt = s.prepare(
            "SELECT * FROM \"outbox\" WHERE \"status\" = 'pending' ORDER BY \"created_at_ms\" ASC");
        return readAll<OutboxData>(stmt, toOutbox);
    };
    co_return co_await database_.connection().run(std::move(job));
}

QCoro::Task<> SqliteStore::setOutboxStatus(QString clientMsgId, QString status) {
    auto job = [clientMsgId, status](SqliteSession& s, Written&) {
        auto stmt = s.prepare("UPDATE \"outbox\" SET \"status\" = ? WHERE \"client_msg_id\" = ?");
        stmt.bind(1, status);
        stmt.bind(2, clientMsgId);
        stmt.run();
    };
    co_await write(std::move(job));
}

// Only the attachment id is touched, so the status and the other columns of the item keep their
// values; an unknown client id changes nothing.
QCoro::Task<> SqliteStore::setOutboxAttachment(QString clientMsgId, QString attachmentId) {
    auto job = [clientMsgId, attachmentId](SqliteSession& s, Written&) {
        auto stmt =
            s.prepare("UPDATE \"outbox\" SET \"attachment_id\" = ? WHERE \"client_msg_id\" = ?");
        stmt.bind(1, attachmentId);
        stmt.bind(2, clientMsgId);
        stmt.run();
    };
    co_await write(std::move(job));
}

QCoro::Task<> SqliteStore::removeOutbox(QString clientMsgId) {
    auto job = [clientMsgId](SqliteSession& s, Written&) {
        auto stmt = s.prepare("DELETE FROM \"outbox\" WHERE \"client_msg_id\" = ?");
        stmt.bind(1, clientMsgId);
        stmt.run();
    };
    co_await write(std::move(job));
}

// ---- drafts -------------------------------------------------------------------------------

QCoro::Task<std::optional<QString>> SqliteStore::getDraft(QString chatId) {
    auto job = [chatId](SqliteSession& s) {
        auto stmt = s.prepare("SELECT \"content\" FROM \"drafts\" WHERE \"chat_id\" = ?");
        stmt.bind(1, chatId);
        // No row gives nullopt, which keeps a missing draft apart from a stored text.
        return stmt.step() ? std::optional<QString>(stmt.text(0)) : std::nullopt;
    };
    co_return co_await database_.connection().run(std::move(job));
}

QCoro::Task<DraftMap> SqliteStore::getDrafts() {
    auto job = [](SqliteSession& s) {
        auto stmt = s.prepare("SELECT \"chat_id\", \"content\" FROM \"drafts\"");
        DraftMap drafts;
        while (stmt.step()) drafts.insert(stmt.text(0), stmt.text(1));
        return drafts;
    };
    co_return co_await database_.connection().run(std::move(job));
}

// Saves the text exactly as given, without trimming, or deletes the draft when the text is blank.
// " hi " is stored with its spaces, while "  " and an empty text, for which the test below holds
// trivially, remove the row.
QCoro::Task<> SqliteStore::setDraft(QString chatId, QString text) {
    // Blank: only white space (Unicode white space and the byte-order mark), as elsewhere.
    const bool blank = std::all_of(text.cbegin(), text.cend(),
                                   [](QChar c) { return c.isSpace() || c == QChar(0xFEFF); });
    DraftsCompanion row;
    row.chatId = chatId;
    row.content = text;
    row.updatedAtMs = DateTime::now().millis();
    auto job = [blank, row](SqliteSession& s, Written& w) {
        if (blank) {
            auto stmt = s.prepare("DELETE FROM \"drafts\" WHERE \"chat_id\" = ?");
            stmt.bind(1, row.chatId.value);
            stmt.run();
        } else {
            upsert(s, row);
        }
        // Noted in both cases, even when there was no draft to delete.
        w.drafts = true;
    };
    co_await write(std::move(job));
}

// ---- media paths --------------------------------------------------------------------------

QCoro::Task<std::optional<MediaLocalPaths>> SqliteStore::getMediaLocal(QString key) {
    auto job = [key](SqliteSession& s) {
        auto stmt = s.prepare("SELECT * FROM \"media_local\" WHERE \"key\" = ?");
        stmt.bind(1, key);
        // A row whose paths are both NULL still gives a value with two empty paths; nullopt means
        // that the key is not stored.
        return readFirst<MediaLocalRow>(stmt, [](const MediaLocalRow& row) {
            return MediaLocalPaths{row.localPath, row.thumbPath};
        });
    };
    co_return co_await database_.connection().run(std::move(job));
}

QCoro::Task<> SqliteStore::putMediaLocal(QString key, MediaLocalPaths paths) {
    MediaLocalCompanion row;
    row.key = key;
    // Both paths are set on the row, so both columns are written: storing a key again with one
    // path missing replaces that stored path with NULL.
    row.localPath = paths.localPath;
    row.thumbPath = paths.thumbPath;
    auto job = [row, key](SqliteSession& s, Written& w) {
        upsert(s, row);
        w.mediaKeys.append(key);
    };
    co_await write(std::move(job));
}

}  // namespace veltro
