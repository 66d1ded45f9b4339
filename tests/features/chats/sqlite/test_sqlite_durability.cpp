#include "await_task.h"
#include "durability_operations.h"
#include "raw_db.h"

#include "features/chats/data/local/sqlite_store.h"

#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>

namespace veltro {

namespace {

// A writer process on the file, killed once it has reported `commits` operations done.
struct KilledWriter {
    QList<qint64> reported;  // indexes of the operations the writer saw completed
    bool killed = false;
    QString stderrText;
};

KilledWriter runWriterUntilKilled(const QString& path, qint64 first, int commits) {
    QProcess writer;
    writer.setProgram(QStringLiteral(VELTRO_SQLITE_WRITER));
    writer.setArguments({path, QString::number(first), QStringLiteral("100000000")});
    writer.setProcessChannelMode(QProcess::SeparateChannels);
    writer.start();
    KilledWriter out;
    if (!writer.waitForStarted(60'000)) {
        out.stderrText = writer.errorString();
        return out;
    }
    QByteArray pending;
    auto takeLines = [&] {
        pending += writer.readAllStandardOutput();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            bool ok = false;
            const qint64 index = line.toLongLong(&ok);
            if (ok) out.reported.append(index);
        }
    };
    while (out.reported.size() < commits && writer.state() == QProcess::Running) {
        writer.waitForReadyRead(60'000);
        takeLines();
    }
    // SIGKILL, in the middle of the following operation: the writer never stops on its own.
    ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
    writer.waitForFinished(60'000);
    out.killed = writer.exitStatus() == QProcess::CrashExit;
    takeLines();  // lines printed before the kill; a cut-off last line is ignored
    out.stderrText = QString::fromLocal8Bit(writer.readAllStandardError());
    return out;
}

}  // namespace

class TestSqliteDurability : public QObject {
    Q_OBJECT
private slots:
    // Three writers in turn on one file, each killed after a different number of operations:
    // after each kill the file opens and holds every reported operation, each operation
    // either whole or not at all, and the next writer carries on in it.
    void killedWriterLeavesEveryReportedOperation() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("veltro_chats.sqlite"));
        qint64 next = 0;
        QSet<qint64> everReported;
        for (const int commits : {1, 60, 250}) {
            const KilledWriter run = runWriterUntilKilled(path, next, commits);
            QVERIFY2(run.reported.size() >= commits, qPrintable(run.stderrText));
            QVERIFY(run.killed);
            for (const qint64 index : run.reported) everReported.insert(index);

            SqliteStore store(AppDatabase(AppDatabase::openFile(path)));
            test::awaitTask(store.init());
            QHash<qint64, QString> stored;  // seq -> text, over all chats
            for (qint64 c = 0; c < test::kDurabilityChats; ++c) {
                for (const Message& m : test::awaitTask(store.getMessages(test::durabilityChat(c))))
                    stored.insert(m.seq, m.text);
            }
            qint64 present = 0;
            for (qint64 op = 0;; ++op) {
                int parts = 0;
                for (qint64 part = 0; part < test::kMessagesPerOperation; ++part) {
                    const auto it = stored.constFind(test::durabilityFirstSeq(op) + part);
                    if (it == stored.cend()) continue;
                    QCOMPARE(*it, test::durabilityText(op, part));
                    ++parts;
                }
                if (parts == 0) break;
                QVERIFY2(parts == test::kMessagesPerOperation,
                         qPrintable(QStringLiteral("operation %1 is half stored").arg(op)));
                ++present;
            }
            // Operations run one after another: what is stored is a prefix of them, and holds
            // every reported one (plus at most the one the kill cut short after its commit).
            QCOMPARE(stored.size(), present * test::kMessagesPerOperation);
            for (const qint64 index : everReported) {
                QVERIFY2(index < present,
                         qPrintable(QStringLiteral("reported operation %1 is lost").arg(index)));
            }
            QVERIFY(present <= run.reported.last() + 2);
            next = present;
        }
        test::RawDb db(path, true);
        QCOMPARE(db.value("PRAGMA integrity_check"), QStringLiteral("ok"));
        QCOMPARE(db.value("PRAGMA user_version"), QString::number(AppDatabase::schemaVersion));
    }
};

}  // namespace veltro

QTEST_GUILESS_MAIN(veltro::TestSqliteDurability)
#include "test_sqlite_durability.moc"
