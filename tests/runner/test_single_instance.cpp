// The single-instance claim of a session without a runtime folder: another local user's files in
// the shared temporary folder cannot keep the program from starting, and the lock lies in a folder
// only the user may enter.
#include "single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using veltro::runner::SingleInstance;

namespace {
// The access bits of `path` itself (a link is not followed); -1 when there is nothing there.
int modeOf(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return -1;
    return S_ISDIR(info.st_mode) ? int(info.st_mode & 0777) : -2;
}

QString userName() {
    const passwd* entry = getpwuid(geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : qEnvironmentVariable("USER");
}
}  // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
    QTemporaryDir m_sharedTemp;  // stands in for the temporary folder every user shares
    QTemporaryDir m_home;
    QString dataFolder() const { return m_home.filePath(QStringLiteral("data")); }
    QString instanceFolder() const { return m_home.filePath(QStringLiteral("data/instance")); }

private slots:
    void init() {
        QVERIFY(m_sharedTemp.isValid() && m_home.isValid());
        qputenv("TMPDIR", QFile::encodeName(m_sharedTemp.path()));
        qunsetenv("XDG_RUNTIME_DIR");
    }

    // Whatever another user left under the names a session without a runtime folder would
    // otherwise use: the program still claims its place, in a folder that is the user's alone.
    void othersFilesInTheSharedFolderDoNotBlock() {
        // The runtime folder a session would be given there, taken by someone else.
        QFile runtime(m_sharedTemp.filePath(QStringLiteral("runtime-") + userName()));
        QVERIFY(runtime.open(QIODevice::WriteOnly));
        runtime.close();
        // Live locks under every name the program could pick there.
        std::vector<std::unique_ptr<QLockFile>> taken;
        const QByteArray hash = QCryptographicHash::hash(QDir::cleanPath(dataFolder()).toUtf8(),
                                                         QCryptographicHash::Sha256)
                                    .toHex()
                                    .left(16);
        for (const QString& user : {qEnvironmentVariable("USER"), userName()}) {
            taken.push_back(std::make_unique<QLockFile>(m_sharedTemp.filePath(
                QStringLiteral("veltro-%1-%2.lock").arg(user, QString::fromLatin1(hash)))));
            taken.back()->tryLock(0);
        }

        SingleInstance instance(dataFolder());
        QVERIFY(instance.claim());
        QCOMPARE(modeOf(instanceFolder()), 0700);
        QCOMPARE(QFileInfo(instanceFolder()).ownerId(), uint(geteuid()));
        QVERIFY(!QDir(instanceFolder()).entryList({QStringLiteral("*.lock")}).isEmpty());

        // The claim still keeps a second program off the same data folder.
        SingleInstance second(dataFolder());
        QVERIFY(!second.claim());
    }

    // A folder left open by an earlier version is made the user's alone again.
    void anOpenFolderIsClosed() {
        QVERIFY(QDir().mkpath(instanceFolder()));
        QCOMPARE(::chmod(QFile::encodeName(instanceFolder()).constData(), 0755), 0);
        SingleInstance instance(dataFolder());
        QVERIFY(instance.claim());
        QCOMPARE(modeOf(instanceFolder()), 0700);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
