#include "features/chats/data/local/store_factory_io.h"

#include "core/async/uncaught_error.h"
#include "features/chats/data/local/in_memory_store.h"
#include "features/chats/data/local/sqlite_store.h"

#include <QDebug>
#include <QLoggingCategory>

namespace veltro {

namespace {
Q_LOGGING_CATEGORY(lcStore, "veltro.store")
}

QCoro::Task<std::unique_ptr<LocalStore>> createPlatformStore() {
    auto store = std::make_unique<SqliteStore>(AppDatabase(AppDatabase::_open()));
    co_await store->init();
    co_return store;
}

QCoro::Task<std::unique_ptr<LocalStore>> createLocalStore() {
    QString failure;
    try {
        co_return co_await createPlatformStore();
    } catch (...) {
        failure = describeException(std::current_exception());
    }
    qCDebug(lcStore).noquote() << QStringLiteral("createLocalStore failed, fallback to in-memory: ") +
                                      failure;
    std::unique_ptr<LocalStore> fallback = std::make_unique<InMemoryStore>();
    co_await fallback->init();
    co_return fallback;
}

}  // namespace veltro
