// The tray icon on a real tray host (Xvfb with an XEmbed tray), through the QSystemTrayIcon
// plug-in.
#include "await_task.h"
#include "core/desktop/tray_controller.h"
#include "fake_window_control.h"
#include "tray_plugin.h"

#include <QApplication>
#include <QBuffer>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>

using namespace veltro;

// Runs the controller, host and plug-in against a tray that really embeds icons, which the fake
// tray cannot show. The one test goes from init() outwards: the controller's own state, the
// QSystemTrayIcon behind the plug-in, its place on screen and its menu. No listener is added, so
// clicks are not covered.
class TestTrayOnDesktop : public QObject {
    Q_OBJECT
private slots:
    void theIconAppearsInTheTray() {
        // Fails early when the desktop has no tray, before the later checks could fail for that
        // reason.
        QVERIFY(QSystemTrayIcon::isSystemTrayAvailable());
        plugins::SystemTray tray;
        QVERIFY(tray.isAvailable());
        test::FakeWindowControl window;
        WindowController windowController(window, {});
        DndPrefNotifier dnd(nullptr);
        TrayManagerHost host(tray);
        TrayController controller(host, windowController, dnd,
                                  {[] {
                                       QImage image(64, 64, QImage::Format_ARGB32);
                                       image.fill(Qt::darkBlue);
                                       QByteArray png;
                                       QBuffer buffer(&png);
                                       buffer.open(QIODevice::WriteOnly);
                                       image.save(&buffer, "PNG");
                                       return png;
                                   },
                                   [] { return 3; },
                                   {}});
        test::awaitTask(controller.init());
        QVERIFY(controller.iconShown());
        const auto* icon = tray.systemTrayIcon();
        QVERIFY(icon);
        QVERIFY(icon->isVisible());
        QCOMPARE(icon->toolTip(), QStringLiteral("Лумора — 3 непрочитанных"));
        // The tray host embeds the icon and gives it a place on screen.
        QTRY_VERIFY_WITH_TIMEOUT(!icon->geometry().isEmpty(), 5000);
        QVERIFY(icon->contextMenu());
        // The separator counts as an action, so three entries and one line make four.
        QCOMPARE(icon->contextMenu()->actions().size(), 4);
    }
};

// QSystemTrayIcon and QMenu belong to Qt Widgets and need a QApplication, which must exist before
// the test creates them.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TestTrayOnDesktop test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_tray_on_desktop.moc"
