/*
 * Sets up a signed-in client on a store file, then waits for its chat list to fill or its store to
 * go quiet, and reads how much memory the process holds. The constructor prepares the store and
 * signs in, but the providers that synchronise are created by the first openChatList. Both waits
 * poll a condition until it holds or a timeout passes. The destructor takes the providers down
 * while the store they point to still exists.
 */
#include "receiving_client.h"

#include "await_task.h"
#include "core/api/api_client.h"
#include "core/storage/in_memory_token_storage.h"
#include "features/auth/auth_controller.h"
#include "features/auth/data/auth_api.h"
#include "features/chats/data/chats_api.h"
#include "features/chats/data/local/sqlite_database.h"
#include "features/chats/data/local/sqlite_store.h"
#include "features/chats/data/sync_service.h"
#include "features/chats/providers/chat_list_model.h"
#include "features/chats/providers/chats_providers.h"
#include "waiting.h"

#include <QElapsedTimer>
#include <QFile>

#include <stdexcept>

#include <unistd.h>

namespace veltro::bench {

namespace {

constexpr int kSyncTimeoutMs = 300'000;

}  // namespace

ReceivingClient::ReceivingClient(ServerOnThread& server, const QString& username,
                                 const QString& storePath)
    : m_tokens(std::make_shared<InMemoryTokenStorage>()),
      m_api(std::make_shared<ApiClient>(m_tokens, ApiClientSettings{server.origin()})),
      m_preferences(std::make_shared<test::FakePreferences>()),
      m_store(std::make_unique<SqliteStore>(AppDatabase(AppDatabase::openFile(storePath)))),
      m_chatsApi(std::make_unique<ChatsApi>(m_api)) {
    test::awaitTask(m_store->init(), test::kUnbounded);
    // The callback holds a plain pointer, which stays valid because m_store is declared before
    // m_controller and so is destroyed after it.
    LocalStore* store = m_store.get();
    m_controller = std::make_unique<AuthController>(
        std::make_shared<AuthApi>(m_api), m_tokens,
        [store]() -> QCoro::Task<void> { co_await store->clearAll(); }, m_preferences);
    test::awaitTask(m_controller->login(username, kAccountPassword), test::kUnbounded);
    if (m_controller->state().userId().isEmpty())
        throw std::runtime_error("the receiving client did not sign in");
}

ReceivingClient::~ReceivingClient() {
    m_providers.reset();  // disposes the synchronisation service before the store goes
    runFor(200);
}

ChatListModel& ReceivingClient::openChatList(int chats) {
    if (!m_providers) {
        m_providers = std::make_unique<ChatsProviders>(ChatsProviders::Inputs{
            m_store.get(), m_api, m_controller.get(), nullptr, nullptr, nullptr, nullptr});
    }
    ChatListModel& list = *m_providers->chatsList();
    // The count must match exactly, so a list with more rows than `chats` also ends in the
    // timeout. A missing synchronisation service counts as not yet synchronised.
    const bool synced = waitUntil(
        [&] {
            const auto sync = m_providers->syncService();
            return list.rowCount() == chats && sync && !sync->isDeltaSyncRunning();
        },
        kSyncTimeoutMs);
    if (!synced) throw std::runtime_error("the chat list did not fill");
    return list;
}

// The quiet time counts from the call, so even an idle store takes `quietMs` to confirm. With 500,
// a change 300 ms in puts the earliest true at 800 ms.
bool ReceivingClient::waitUntilStoreIdle(int quietMs, int timeoutMs) {
    QElapsedTimer sinceLastWork;
    sinceLastWork.start();
    const auto worked = [&sinceLastWork] { sinceLastWork.restart(); };
    const QMetaObject::Connection connections[] = {
        QObject::connect(m_store.get(), &LocalStore::chatsChanged, worked),
        QObject::connect(m_store.get(), &LocalStore::messagesChanged, worked),
        QObject::connect(m_store.get(), &LocalStore::allMessagesChanged, worked),
        QObject::connect(m_store.get(), &LocalStore::draftsChanged, worked),
    };
    const bool idle = waitUntil(
        [&] {
            // Before openChatList there are no providers, and only the store's signals count as
            // work.
            const auto sync = m_providers ? m_providers->syncService() : nullptr;
            if (sync && sync->isDeltaSyncRunning()) worked();
            return sinceLastWork.elapsed() >= quietMs;
        },
        timeoutMs);
    // The slots refer to the local timer, so they must be gone before it is.
    for (const QMetaObject::Connection& connection : connections) QObject::disconnect(connection);
    return idle;
}

// The second field of statm counts resident pages: 2,560 pages of 4,096 bytes give 10,485,760. An
// unreadable file gives 0.
qint64 residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

}  // namespace veltro::bench
