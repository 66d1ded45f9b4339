/*
 * Prepares everything a spawned copy of the program needs to start as a signed-in user. The
 * constructor points this process's environment at a temporary home, starts the server with two
 * accounts, writes the session and the preferences, and fills the chat store. It then sets a copy
 * of the store's files aside, which restoreStore() puts back between starts. environment() hands
 * the same home and the server's address to the child, and chatListLoadedLine() gives the output
 * line that tells the chats are there.
 */
#include "signed_in_home.h"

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

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <stdexcept>

namespace veltro::bench {

namespace {

constexpr int kMessagesPerChat = 3;

template <class T>
T await(QCoro::Task<T> task) {
    // Blocks until the task has its result, so the constructor can take asynchronous steps in
    // plain order.
    return test::awaitTask(std::move(task), test::kUnbounded);
}

DateTime at(qint64 ms) {
    return DateTime::fromMicros(ms * 1000);
}

// The chats and their last messages as a previous session would have left them in the store.
QCoro::Task<> fillStore(int count, User me, User peer) {
    // The store is a local of this coroutine and is destroyed before the caller's await returns,
    // so it is gone by the time its files are copied.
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
        chat.lastSeq = kMessagesPerChat;
        // Every third chat has one unread message: chats 0, 3 and 6 are read up to 2 of 3, the
        // others to the end.
        chat.lastReadSeq = c % 3 == 0 ? kMessagesPerChat - 1 : kMessagesPerChat;
        chat.unreadCount = chat.lastSeq - chat.lastReadSeq;
        // Each chat is a minute older than the one before, and its messages span only three
        // seconds, so chat 0 is the newest and the chats' times do not overlap.
        const qint64 base = 1'765'000'000'000 - qint64(c) * 60'000;
        for (int seq = 1; seq <= kMessagesPerChat; ++seq) {
            Message m;
            m.chatId = chat.id;
            m.seq = seq;
            // Messages 1 and 3 come from the peer and 2 from the user, so an unread last message
            // is one the user received.
            m.senderId = seq % 2 == 0 ? me.id : peer.id;
            m.text =
                QStringLiteral("message %1 in room %2, a line of ordinary length").arg(seq).arg(c);
            m.createdAt = at(base + seq * 1000);
            m.serverId = QStringLiteral("srv-%1-%2").arg(c).arg(seq);
            messages << m;
        }
        // Refers into `messages`, so it must be used before the next append, which may move the
        // list's elements.
        const Message& last = messages.last();
        chat.lastMessage =
            LastMessagePreview{last.seq, last.senderId, last.kind, last.text, last.createdAt};
        chats << chat;
    }
    co_await store.upsertChats(chats);
    co_await store.upsertMessages(messages);
    const auto stored = co_await store.getChats();
    if (stored.size() != count) throw std::runtime_error("the store did not keep every chat");
}

void copyOver(const QString& from, const QString& to) {
    // QFile::copy does not overwrite, so the target goes first. When the source is missing the
    // target stays removed, which matters for the -wal and -shm files: one left by a program run
    // must not be applied to the restored database.
    QFile::remove(to);
    if (QFile::exists(from) && !QFile::copy(from, to))
        throw std::runtime_error("cannot copy " + from.toStdString());
}

QString pristine(const QString& file) {
    return file + QStringLiteral(".pristine");
}

}  // namespace

SignedInHome::SignedInHome(int chats) : m_chats(chats) {
    if (!m_root.isValid()) throw std::runtime_error("no temporary folder");
    m_home = m_root.filePath(QStringLiteral("home"));
    const QString config = QDir(m_home).filePath(QStringLiteral(".config"));
    QDir().mkpath(config);
    // The program's folders follow HOME: the store in its documents folder, the preferences in
    // its configuration folder.
    qputenv("HOME", m_home.toUtf8());
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    qputenv("XDG_DATA_HOME", QDir(m_home).filePath(QStringLiteral(".local/share")).toUtf8());
    qputenv("XDG_CACHE_HOME", QDir(m_home).filePath(QStringLiteral(".cache")).toUtf8());
    qunsetenv("XDG_DOCUMENTS_DIR");

    // The server's database lies beside the home, not in it, and restoreStore() leaves it alone.
    m_server = std::make_unique<ServerOnThread>(m_root.filePath(QStringLiteral("server.sqlite")));
    const server::TestAccount account = m_server->createAccount(QStringLiteral("ann"));
    const server::TestAccount peerAccount = m_server->createAccount(QStringLiteral("bob"));

    // The profile as the server describes the signed-in user.
    auto tokens = std::make_shared<InMemoryTokenStorage>();
    // The client below shares this storage, so the tokens must be in it before the first request.
    await(tokens->writeTokens(account.accessToken, account.refreshToken));
    ApiClient api(tokens, ApiClientSettings{m_server->origin()});
    const QByteArray profileJson =
        QJsonDocument(await(api.http().get(QStringLiteral("/users/me"))).toObject())
            .toJson(QJsonDocument::Compact);
    const User me = User::fromJson(*decodeJson(profileJson));
    // The peer starts as a copy of the user, and the fields that tell the two apart are replaced
    // with those of the account created above.
    User peer = me;
    peer.id = peerAccount.id;
    peer.email = QStringLiteral("bob@example.org");
    peer.username = QStringLiteral("bob");
    peer.name = QStringLiteral("BOB");

    // The signed-in session, where the program looks for it.
    auto secure = std::make_shared<plugins::KeychainSecureStorage>();
    SecureTokenStorage session(secure);
    await(session.writeTokens(account.accessToken, account.refreshToken));
    await(session.writeProfileJson(QString::fromUtf8(profileJson)));
    {
        QSettings preferences(QDir(config).filePath(QStringLiteral("ru.veltro/Lumora.ini")),
                              QSettings::IniFormat);
        // The owner is the same user whose tokens and profile were just written, so the three
        // agree.
        preferences.setValue(QString::fromLatin1(LocalDataOwner::key), me.id);
        preferences.sync();
    }

    // Checked before anything is written or removed there: if the home were not followed, the
    // filling and every later restore would work on a store outside the temporary folder.
    const QString storePath = AppDatabase::defaultPath();
    if (storePath != QDir(m_home).filePath(QStringLiteral("Documents/veltro_chats.sqlite")))
        throw std::runtime_error("unexpected store path " + storePath.toStdString());
    await(fillStore(chats, me, peer));
    // In SQLite's write-ahead mode committed rows may still be in the -wal file, so the three
    // files are saved and restored together.
    m_storeFiles = {storePath, storePath + QStringLiteral("-wal"),
                    storePath + QStringLiteral("-shm")};
    for (const QString& file : m_storeFiles) copyOver(file, pristine(file));
}

// Members go in reverse order: the server stops and closes its thread before the temporary folder
// that holds its database is removed.
SignedInHome::~SignedInHome() = default;

void SignedInHome::restoreStore() const {
    // Call it only while no program has the store open, since the files are replaced under their
    // own names.
    for (const QString& file : m_storeFiles) copyOver(pristine(file), file);
}

QProcessEnvironment SignedInHome::environment(const QString& logRules) const {
    // This takes in the HOME and XDG values the constructor set in this process, so the child gets
    // them without their being listed here.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), logRules);
    environment.insert(QStringLiteral("VELTRO_API_ORIGIN"), m_server->origin().toString());
    return environment;
}

// For 500 chats this is "veltro.chatlist: chat list loaded: 500 chats". The category must be on in
// the rules given to environment(), or the line is not printed.
QByteArray SignedInHome::chatListLoadedLine() const {
    return QByteArrayLiteral("veltro.chatlist: chat list loaded: ") + QByteArray::number(m_chats) +
           QByteArrayLiteral(" chats");
}

}  // namespace veltro::bench
