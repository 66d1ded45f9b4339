// The media folder on disk is the user's alone, as the database is: the folder opens to the user
// only and every file written or copied into it is readable by the user only, whatever the
// process's umask, a folder left open by an earlier version, or a file it replaces.
#include "await_task.h"
#include "features/media/media_storage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace veltro;
using veltro::test::awaitTask;

namespace {
enum class Way { written, copiedIn };

// The access bits of `path`; -1 when there is nothing there.
int modeOf(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return -1;
    return int(info.st_mode & 0777);
}
}  // namespace

Q_DECLARE_METATYPE(Way)

class TestMediaStorage : public QObject {
    Q_OBJECT
    QTemporaryDir m_root;
    mode_t m_umask = 0;
    QString media() const { return m_root.filePath(QStringLiteral("data/media")); }

private slots:
    // The usual umask, which leaves new files readable by everyone.
    void initTestCase() { m_umask = ::umask(022); }
    void cleanupTestCase() { ::umask(m_umask); }
    void init() { QDir(m_root.filePath(QStringLiteral("data"))).removeRecursively(); }

    void theFolderAndItsFilesAreTheUsersAlone_data() {
        QTest::addColumn<Way>("way");
        QTest::addColumn<bool>("earlierFolder");  // the folder is there already, open to all
        QTest::addColumn<bool>("replaces");       // a file of the same name is there, open to all
        QTest::newRow("written, new folder") << Way::written << false << false;
        QTest::newRow("written, earlier folder") << Way::written << true << false;
        QTest::newRow("written over an open file") << Way::written << true << true;
        QTest::newRow("copied in, new folder") << Way::copiedIn << false << false;
        QTest::newRow("copied in, earlier folder") << Way::copiedIn << true << false;
        QTest::newRow("copied in over an open file") << Way::copiedIn << true << true;
    }
    void theFolderAndItsFilesAreTheUsersAlone() {
        QFETCH(Way, way);
        QFETCH(bool, earlierFolder);
        QFETCH(bool, replaces);
        const QString name = QStringLiteral("img_1.jpg");
        if (earlierFolder) {
            QVERIFY(QDir().mkpath(media()));
            QCOMPARE(modeOf(media()), 0755);
        }
        if (replaces) {
            QFile earlier(QDir(media()).filePath(name));
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("old");
            earlier.close();
            QCOMPARE(modeOf(earlier.fileName()), 0644);
        }
        const QByteArray bytes("\xff\xd8 picture bytes");
        const QString source = m_root.filePath(QStringLiteral("picked.jpg"));
        QFile picked(source);
        QVERIFY(picked.open(QIODevice::WriteOnly));
        picked.write(bytes);
        picked.close();

        IoMediaStorage storage(media());
        const QString path = way == Way::written ? awaitTask(storage.write(name, bytes))
                                                 : awaitTask(storage.copyIn(name, source));
        QCOMPARE(path, QDir(media()).filePath(name));
        QCOMPARE(awaitTask(storage.read(path)), bytes);
        QCOMPARE(modeOf(media()), 0700);
        QCOMPARE(modeOf(path), 0600);
    }
};

QTEST_GUILESS_MAIN(TestMediaStorage)
#include "test_media_storage.moc"
