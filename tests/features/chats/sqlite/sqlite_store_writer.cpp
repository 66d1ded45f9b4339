// Writes to a chat database until it is stopped, for the durability test. Operation `i` is one
// upsertMessages of kMessagesPerOperation messages in chat "c<i % 7>" with seqs
// i * kMessagesPerOperation + 1 ...; its index is printed on a line of its own once the store
// reported it done.
//
// Usage: sqlite_store_writer <file> <first index> <operation count>

#include "await_task.h"
#include "durability_operations.h"

#include "features/chats/data/local/sqlite_store.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <file> <first index> <operation count>\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const qint64 first = std::atoll(argv[2]);
    const qint64 count = std::atoll(argv[3]);
    try {
        veltro::SqliteStore store(veltro::AppDatabase(veltro::AppDatabase::openFile(path)));
        veltro::test::awaitTask(store.init(), veltro::test::kUnbounded);
        std::printf("ready\n");
        std::fflush(stdout);
        for (qint64 i = first; i < first + count; ++i) {
            veltro::test::awaitTask(store.upsertMessages(veltro::test::durabilityOperation(i)),
                                    veltro::test::kUnbounded);
            std::printf("%lld\n", static_cast<long long>(i));
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "writer failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
