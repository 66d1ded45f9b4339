// The desktop file chooser: through the desktop portal when one is on the session bus, else the
// toolkit's chooser; either opens in the pictures folder, the chosen file comes back, a
// cancelled one gives nothing, and the event loop keeps running while the chooser is open.
// Runs on a private session bus, where the test itself plays the portal.
#include "file_dialogs_plugin.h"

#include "await_task.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace veltro;

namespace {
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");

// Finds the toolkit's chooser among the application's windows. A dialog that exists but is hidden
// does not count, and null means none is open.
QFileDialog* openDialog() {
    for (auto* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Unpacks the nested D-Bus value: an array of filters, each a label with an array of kind and
// pattern pairs. Reads have to follow that order, with an end for each begin. A pair of kind 0 and
// "*.jpg" becomes "0:*.jpg". All patterns go into one list, while the label is that of the last
// filter read.
QStringList patternsOf(const QVariant& filters, QString* label) {
    QStringList patterns;
    const QDBusArgument argument = filters.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        argument.beginStructure();
        argument >> *label;
        argument.beginArray();
        while (!argument.atEnd()) {
            uint kind = 0;
            QString pattern;
            argument.beginStructure();
            argument >> kind >> pattern;
            argument.endStructure();
            patterns << QString::number(kind) + QLatin1Char(':') + pattern;
        }
        argument.endArray();
        argument.endStructure();
    }
    argument.endArray();
    return patterns;
}
}  // namespace

// The portal's file chooser, on a connection of its own: records the request and answers it
// as told, on the request object the caller expects.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")
public:
    // Members are initialised before the constructor body runs, which needs this connection to
    // claim the name. Being separate from the default session connection, it has a bus address of
    // its own, as another program would.
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-portal");
    // Sent back as the response code: 0 for a choice, 1 for a cancelled one, 2 for a request that
    // ended otherwise.
    uint response = 0;
    // When empty, the answer carries no "uris" entry at all, even if moreUris is set.
    QString uri;
    QStringList moreUris;  // chosen after `uri`, when several may be
    bool multiple = false;
    bool hasFilters = false;
    bool refuse = false;
    QString title;
    QByteArray folder;  // NUL-terminated on the wire
    QString filterLabel;
    QStringList patterns;
    int requests = 0;

    // Stops the whole run if the name cannot be had, since the calls under test would otherwise
    // reach some other owner of it.
    FakePortal() {
        if (!bus.registerService(kPortalService)) qFatal("the portal's name is taken");
        bus.registerObject(kPortalPath, this, QDBusConnection::ExportAllSlots);
    }
    // Gives the name back, so that a later test can build its own portal or count on there being
    // none.
    ~FakePortal() override {
        bus.unregisterObject(kPortalPath);
        bus.unregisterService(kPortalService);
        QDBusConnection::disconnectFromBus("fake-portal");
    }

public slots:
    // Qt fills in the trailing QDBusMessage itself; it is not part of the D-Bus signature. It
    // tells who called, which the request path needs. The slot records the options, returns the
    // path at once and leaves the answer to a timer.
    QDBusObjectPath OpenFile(const QString&, const QString& dialogTitle, const QVariantMap& options,
                             const QDBusMessage& message) {
        // Counted before the refusal, so a refused request shows up too.
        ++requests;
        if (refuse) {
            bus.send(message.createErrorReply(QDBusError::NotSupported, "no chooser here"));
            return {};
        }
        title = dialogTitle;
        folder = options.value("current_folder").toByteArray();
        multiple = options.value("multiple").toBool();
        hasFilters = options.contains("filters");
        patterns = patternsOf(options.value("filters"), &filterLabel);
        // The request path is built from the caller's unique name, without its colon and with dots
        // made underscores, and from the token it chose. A caller ":1.42" with token "t" gets
        // ".../request/1_42/t". The caller can work this out beforehand and listen for the answer
        // before the call returns.
        QString sender = message.service().mid(1).replace('.', '_');
        const QString path =
            kPortalPath + "/request/" + sender + "/" + options.value("handle_token").toString();
        // The answer comes after the reply, as the user's choice would.
        QTimer::singleShot(20, this, [this, path] {
            auto signal =
                QDBusMessage::createSignal(path, "org.freedesktop.portal.Request", "Response");
            QVariantMap results;
            // The uris go out whatever the response code is. A cancelled request in these tests
            // still carries a file, so the code alone must decide that nothing was chosen.
            if (!uri.isEmpty()) results.insert("uris", QStringList{uri} + moreUris);
            signal << response << results;
            bus.send(signal);
        });
        return QDBusObjectPath(path);
    }
};

class TestFileDialogs : public QObject {
    Q_OBJECT
private slots:
    // HOME has to change before a chooser looks for the pictures folder. The configuration folder
    // moves too, as a user-dirs.dirs file in it could name another folder for pictures.
    void initTestCase() {
        QVERIFY(m_home.isValid());
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + "/config").toUtf8());
        QVERIFY(QDBusConnection::sessionBus().isConnected());
    }

    void throughThePortal_data() {
        QTest::addColumn<uint>("response");
        QTest::addColumn<bool>("chosen");
        QTest::newRow("chosen") << 0u << true;
        QTest::newRow("cancelled") << 1u << false;
        QTest::newRow("ended otherwise") << 2u << false;
    }
    void throughThePortal() {
        QFETCH(uint, response);
        QFETCH(bool, chosen);
        QVERIFY(QDir().mkpath(m_home.path() + "/Pictures"));
        // Cyrillic letters and a space in the name show whether the path survives the trip through
        // a URI.
        const QString photo = m_home.path() + "/Pictures/фото 1.png";
        FakePortal portal;
        portal.response = response;
        portal.uri = QUrl::fromLocalFile(photo).toString();

        bool tickedMeanwhile = false;
        // A zero timer fires only from a running event loop, so the flag tells that events were
        // handled before the answer came back.
        QTimer::singleShot(0, [&] { tickedMeanwhile = true; });
        plugins::DesktopFileDialogs dialogs;
        const auto answer =
            test::awaitTask(dialogs.openFile({QStringLiteral("Изображения"), {"jpg", "png"}}));
        QVERIFY(tickedMeanwhile);
        QCOMPARE(portal.requests, 1);
        QCOMPARE(portal.folder, (m_home.path() + "/Pictures").toUtf8() + '\0');
        QCOMPARE(portal.filterLabel, QStringLiteral("Изображения"));
        // Each extension is sent in lower and upper case, since glob patterns tell the two apart:
        // "jpg" gives *.jpg and *.JPG.
        QCOMPARE(portal.patterns, (QStringList{"0:*.jpg", "0:*.JPG", "0:*.png", "0:*.PNG"}));
        QCOMPARE(portal.title, QStringLiteral("Изображения"));
        // Holds for the cancelled rows as well: an answer from the portal, even an empty one, must
        // not bring up the toolkit's chooser.
        QVERIFY(!openDialog());
        if (chosen)
            QCOMPARE(answer.value_or(QStringLiteral("nothing")), photo);
        else
            QVERIFY(!answer);
    }

    // Several files: all of them in the chooser's order, files elsewhere than on this computer
    // left out; a single pick asks for one.
    void severalThroughThePortal() {
        const QString first = m_home.path() + "/a.jpg";
        const QString second = m_home.path() + "/b c.mp4";
        FakePortal portal;
        portal.uri = QUrl::fromLocalFile(first).toString();
        // The remote address stands between the two local files, so leaving it out must not
        // disturb the order of the others.
        portal.moreUris = {QStringLiteral("https://example.test/remote.jpg"),
                           QUrl::fromLocalFile(second).toString()};
        plugins::DesktopFileDialogs dialogs;
        const QStringList chosen =
            test::awaitTask(dialogs.openFiles({QStringLiteral("Фото и видео"), {"jpg", "mp4"}}));
        QVERIFY(portal.multiple);
        QCOMPARE(chosen, (QStringList{first, second}));
        // The portal still answers with all three addresses; a single pick takes the first.
        QCOMPARE(test::awaitTask(dialogs.openFile({QStringLiteral("Файл"), {}})),
                 std::optional<QString>(first));
        QVERIFY(!portal.multiple);
        QVERIFY(!portal.hasFilters);  // no type group: every file
    }

    // No portal on the bus, or one that refuses: the toolkit's chooser, in the pictures folder
    // (the home folder without one).
    void withoutThePortal_data() {
        QTest::addColumn<bool>("portalRefuses");
        QTest::addColumn<bool>("picturesFolder");
        QTest::addColumn<bool>("accept");
        QTest::newRow("no portal, chosen") << false << true << true;
        QTest::newRow("no portal, cancelled") << false << true << false;
        QTest::newRow("no portal, no pictures folder") << false << false << true;
        QTest::newRow("portal refuses") << true << true << true;
    }
    void withoutThePortal() {
        QFETCH(bool, portalRefuses);
        QFETCH(bool, picturesFolder);
        QFETCH(bool, accept);
        QDir pictures(m_home.path() + "/Pictures");
        // The home folder is shared by all tests here, so Pictures may be left from an earlier one
        // and has to be removed for the row that wants none.
        if (picturesFolder)
            QVERIFY(pictures.mkpath("."));
        else
            QVERIFY(pictures.removeRecursively());
        // Built only for the refusing row. In the others the name must have no owner on the bus.
        std::unique_ptr<FakePortal> portal;
        if (portalRefuses) {
            portal = std::make_unique<FakePortal>();
            portal->refuse = true;
        }
        const QString expectedFolder = picturesFolder ? pictures.absolutePath() : m_home.path();
        const QString photo = expectedFolder + "/photo.png";
        // The chooser accepts only a file that exists, so an empty one is made where the name will
        // be typed.
        QFile file(photo);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        bool tickedMeanwhile = false;
        QStringList filters;
        QString folder;
        QTimer::singleShot(0, [&] { tickedMeanwhile = true; });
        // Runs while openFile() is still pending and plays the user. The delay gives the chooser
        // time to appear; if none is open by then, the run stops instead of waiting for a choice
        // nobody will make.
        QTimer::singleShot(300, [&] {
            QFileDialog* dialog = openDialog();
            if (!dialog) qFatal("no file chooser is open");
            filters = dialog->nameFilters();
            folder = dialog->directory().absolutePath();
            if (!accept) {
                dialog->reject();
                return;
            }
            // As the user would: the name typed into the folder the chooser opened in.
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            if (!name) qFatal("the chooser has no file name field");
            name->setText("photo.png");
            // QFileDialog makes accept() protected, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        plugins::DesktopFileDialogs dialogs;
        const auto chosen =
            test::awaitTask(dialogs.openFile({QStringLiteral("Изображения"), {"jpg", "png"}}));
        QVERIFY(tickedMeanwhile);
        // The toolkit's filter lists each extension once, unlike the pairs sent to the portal.
        QCOMPARE(filters, QStringList{"Изображения (*.jpg *.png)"});
        QCOMPARE(folder, expectedFolder);
        // One request shows that the portal was asked first and not asked again after it refused.
        if (portal) QCOMPARE(portal->requests, 1);
        if (accept)
            QCOMPARE(chosen.value_or(QStringLiteral("nothing")), photo);
        else
            QVERIFY(!chosen);
    }

private:
    QTemporaryDir m_home;
};

// The toolkit's chooser is a widget and needs a QApplication, which the guiless main would not
// create.
QTEST_MAIN(TestFileDialogs)
#include "test_file_dialogs.moc"
