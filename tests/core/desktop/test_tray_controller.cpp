// The tray icon with its unread badge, the tooltip, the menu and the icon's clicks, on the
// fake tray plug-in.
#include "await_task.h"
#include "core/desktop/tray_controller.h"
#include "core/desktop/tray_icon_renderer.h"
#include "fake_preferences.h"
#include "fake_tray_control.h"
#include "fake_window_control.h"
#include "log_capture.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTest>
#include <QTimer>

#include <cmath>

using namespace veltro;

namespace {

// Covers the drawing of the badge and the TrayController that uses it. The drawing is checked by
// pixels and by comparing PNG bytes; the controller runs from Fixture through a real
// TrayManagerHost into a fake tray. A test awaits init(), changes the count or the do-not-disturb
// flag, and lets the event loop run, because updates are put off and merged. Icons set, tooltip
// calls and drawings are counted separately, since each of them may be skipped on its own.
const QColor kBaseColor(0x20, 0x80, 0x40);
const QColor kBadgeRed(0xE5, 0x39, 0x35);

// One flat colour, so any other colour in a rendered icon comes from the badge. Repeated calls
// give the same bytes, which the comparisons with iconBytes() rely on.
QByteArray basePng(int size = 64) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(kBaseColor);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Compares each channel alone and ignores alpha. The tolerance allows for smoothed edges.
bool near(QColor a, QColor b, int tolerance = 8) {
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

// Counts near-white pixels inside the badge's circle. For a 64 pixel icon the radius is 20.48 and
// the centre is 46.592 on both axes, so the circle runs about 3 pixels past the right and bottom
// edges and is cut there. Adding 0.5 measures from the middle of each pixel.
int whitePixelsInBadge(const QImage& image) {
    const int s = image.width();
    const double r = 0.32 * s, c = s - 0.85 * r;
    int white = 0;
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x)
            if (std::hypot(x + 0.5 - c, y + 0.5 - c) < r &&
                near(image.pixelColor(x, y), Qt::white, 40))
                ++white;
    return white;
}

// The controller is declared last because its constructor takes references to the members above
// it. Its callbacks read unread when called, so a test can set the count between building the
// fixture and init().
struct Fixture {
    test::FakeTrayControl tray;
    test::FakeWindowControl window;
    test::FakePreferences preferences;
    DndPrefNotifier dnd{&preferences, false};
    // Closing goes to the tray, the one-off notice counts as shown already, and a tray icon is
    // reported as present.
    WindowController windowController{window, {[] { return true; }, {}, true, [] { return true; }}};
    TrayManagerHost host{tray};
    int unread = 0;
    int drawings = 0;
    TrayController controller;

    explicit Fixture(std::chrono::milliseconds coalesceDelay = {})
        : controller(host, windowController, dnd,
                     {[] { return basePng(); }, [this] { return unread; }, coalesceDelay,
                      [this](const QByteArray& base, int count) {
                          ++drawings;
                          return renderTrayIcon(base, count);
                      }}) {
        // Clicks and menu choices on the fake tray reach the controller through this listener.
        tray.addListener(&controller);
    }
    // Reads the file the tray was last pointed at. An unset path or a missing file gives empty
    // bytes, so a comparison fails plainly.
    QByteArray iconBytes() const {
        QFile file(tray.iconPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

}  // namespace

class TestTrayController : public QObject {
    Q_OBJECT
private slots:
    // The count of 7 comes from the unread callback alone: init() has to ask for it, as no change
    // is ever reported here.
    void initShowsTheCountAndTheMenu() {
        Fixture f;
        f.unread = 7;
        test::awaitTask(f.controller.init());
        QCOMPARE(f.tray.toolTip, QStringLiteral("Лумора — 7 непрочитанных"));
        QCOMPARE(f.iconBytes(), renderTrayIcon(basePng(), 7));
        QVERIFY(f.controller.iconShown());
        QCOMPARE(f.tray.menu.size(), 4);
        const QStringList keys{f.tray.menu[0].key, f.tray.menu[1].key, f.tray.menu[2].key,
                               f.tray.menu[3].key};
        QCOMPARE(keys, (QStringList{"open", "dnd", "", "quit"}));
        QCOMPARE(f.tray.menu[0].label, QStringLiteral("Открыть Лумора"));
        QCOMPARE(f.tray.menu[1].label, QStringLiteral("Не беспокоить"));
        QCOMPARE(f.tray.menu[1].kind, platform::TrayMenuItem::Kind::Checkbox);
        QVERIFY(!f.tray.menu[1].checked);
        QCOMPARE(f.tray.menu[2].kind, platform::TrayMenuItem::Kind::Separator);
        QCOMPARE(f.tray.menu[3].label, QStringLiteral("Выйти"));
    }

    // The bytes of the base icon must come through unchanged for zero, and a negative count is
    // treated like zero.
    void zeroGivesTheBaseIconAndThePlainTooltip() {
        Fixture f;
        test::awaitTask(f.controller.init());
        QCOMPARE(f.iconBytes(), basePng());
        QCOMPARE(f.tray.toolTip, QStringLiteral("Лумора"));
        QCOMPARE(renderTrayIcon(basePng(), -3), basePng());
    }

    void badgeIsARedCircleWithAWhiteLabel_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("label");
        QTest::newRow("1") << 1 << "1";
        QTest::newRow("7") << 7 << "7";
        QTest::newRow("9") << 9 << "9";
        // Nine is the last count shown as a number; from ten on the label is the same.
        QTest::newRow("10") << 10 << "9+";
        QTest::newRow("250") << 250 << "9+";
    }
    void badgeIsARedCircleWithAWhiteLabel() {
        QFETCH(int, count);
        QFETCH(QString, label);
        QCOMPARE(trayBadgeLabel(count), label);
        QImage image;
        QVERIFY(image.loadFromData(renderTrayIcon(basePng(), count), "PNG"));
        QCOMPARE(image.size(), QSize(64, 64));
        const double r = 0.32 * 64, c = 64 - 0.85 * r;
        // The base stays where the badge is not; the circle is red around the label.
        QVERIFY(near(image.pixelColor(4, 4), kBaseColor));
        // With r = 20.48 and c = 46.592 the two points are the pixels (46, 29) and (29, 46), above
        // and left of the centre at 85% of the radius, where the label does not reach.
        QVERIFY(near(image.pixelColor(int(c), int(c - 0.85 * r)), kBadgeRed));
        QVERIFY(near(image.pixelColor(int(c - 0.85 * r), int(c)), kBadgeRed));
        // The shape of the digits depends on the font, so the test asks for some white area and
        // not for exact pixels.
        QVERIFY(whitePixelsInBadge(image) > 15);
    }

    void countsFromTenOnLookTheSameAndDifferFromNine() {
        const auto ten = renderTrayIcon(basePng(), 10);
        QCOMPARE(renderTrayIcon(basePng(), 250), ten);
        QVERIFY(renderTrayIcon(basePng(), 9) != ten);
        QVERIFY(renderTrayIcon(basePng(), 7) != renderTrayIcon(basePng(), 9));
    }

    // Even a delay of zero waits for the event loop. The fifty calls run without a turn of it, so
    // the number of icons is still 1 after the loop and becomes 2 after the wait, showing 50.
    void aBurstOfCountsGivesOneMoreUpdateWithTheLast() {
        Fixture f;
        test::awaitTask(f.controller.init());
        QCOMPARE(f.host.iconsSet(), 1);
        for (int n = 1; n <= 50; ++n) f.controller.onTotalUnreadChanged(n);
        QCOMPARE(f.host.iconsSet(), 1);
        QTest::qWait(20);
        QCOMPARE(f.host.iconsSet(), 2);
        QCOMPARE(f.tray.toolTip, QStringLiteral("Лумора — 50 непрочитанных"));
        QCOMPARE(f.iconBytes(), renderTrayIcon(basePng(), 50));
    }

    void theTrayHearsOnlyOfWhatItShows_data() {
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<int>("icons");
        QTest::addColumn<int>("tooltips");
        QTest::addColumn<int>("drawings");
        // After init with 0: the base icon, the plain tooltip, one drawing.
        QTest::newRow("the same count again") << QList<int>{3, 3, 3} << 2 << 2 << 2;
        // All four counts read "9+", so one icon joins the base one, while the tooltip names the
        // exact count: four changes and the one from init make five.
        QTest::newRow("one label for many counts") << QList<int>{10, 11, 250, 12} << 2 << 5 << 2;
        // Six changes and init give seven icons and seven tooltips, but there are just three
        // different pictures: the base, "1" and "2". An icon drawn once is used again when its
        // label returns.
        QTest::newRow("labels come back") << QList<int>{1, 2, 1, 2, 0, 1} << 7 << 7 << 3;
        QTest::newRow("nothing changes") << QList<int>{0, 0} << 1 << 1 << 1;
    }
    void theTrayHearsOnlyOfWhatItShows() {
        QFETCH(QList<int>, counts);
        QFETCH(int, icons);
        QFETCH(int, tooltips);
        QFETCH(int, drawings);
        Fixture f;
        test::awaitTask(f.controller.init());
        for (int count : counts) {
            f.controller.onTotalUnreadChanged(count);
            // Lets each count reach the tray before the next, so that merging does not hide the
            // calls being counted.
            QTest::qWait(2);
        }
        QCOMPARE(f.host.iconsSet(), icons);
        QCOMPARE(f.tray.calls.count("setToolTip"), tooltips);
        QCOMPARE(f.drawings, drawings);
        QCOMPARE(f.tray.toolTip, TrayController::tooltipFor(counts.last()));
        QCOMPARE(f.iconBytes(), renderTrayIcon(basePng(), counts.last()));
    }

    // Changes come every 2 ms, much faster than the 40 ms delay. If each change restarted the
    // delay, nothing would reach the tray until the stream stopped; the delay has to run on from
    // the first change waiting.
    void aSteadyStreamOfCountsReachesTheTrayOncePerDelay() {
        const std::chrono::milliseconds delay(40);
        Fixture f(delay);
        test::awaitTask(f.controller.init());
        QTimer stream;
        int count = 0;
        QObject::connect(&stream, &QTimer::timeout,
                         [&] { f.controller.onTotalUnreadChanged(++count); });
        stream.start(2);
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(400);
        stream.stop();
        const qint64 elapsed = clock.elapsed();
        QTRY_COMPARE(f.tray.toolTip, TrayController::tooltipFor(count));
        // The first tooltip came from init; each later one waited a whole delay after a change.
        const int updates = f.tray.calls.count("setToolTip") - 1;
        // For 400 ms the upper limit is 400 / 40 + 2 = 12, which leaves room for the update still
        // pending when the stream stops. The lower limit proves that updates arrive during the
        // stream.
        QVERIFY2(updates >= 2 && updates <= elapsed / delay.count() + 2,
                 qPrintable(QStringLiteral("%1 updates for %2 changes in %3 ms")
                                .arg(updates)
                                .arg(count)
                                .arg(elapsed)));
        // Shows that changes were merged; a slow machine may deliver fewer timer ticks, so the
        // ratio is kept loose.
        QVERIFY(count > 2 * updates);
    }

    // Two file names take turns, so each update gives the tray a path that differs from the one
    // before, without the folder filling up.
    void iconFilesAlternateInAPrivateFolder() {
        Fixture f;
        test::awaitTask(f.controller.init());
        const QString folder = f.host.iconFolder();
        QVERIFY(!folder.isEmpty());
        QVERIFY(!folder.startsWith(QDir::tempPath() + "/veltro_tray_icon"));
        // The mask covers the permission bits of the group and of others; none may be set, so just
        // the owner can open the folder.
        QCOMPARE(QFileInfo(folder).permissions() & 0x0077, QFileDevice::Permissions());
        QStringList names{QFileInfo(f.tray.iconPath).fileName()};
        for (int n : {3, 4}) {
            f.controller.onTotalUnreadChanged(n);
            QTest::qWait(5);
            QCOMPARE(QFileInfo(f.tray.iconPath).absolutePath(),
                     QFileInfo(folder).absoluteFilePath());
            names << QFileInfo(f.tray.iconPath).fileName();
        }
        QCOMPARE(names, (QStringList{"veltro_tray_icon_0.png", "veltro_tray_icon_1.png",
                                     "veltro_tray_icon_0.png"}));
        QCOMPARE(f.iconBytes(), renderTrayIcon(basePng(), 4));
    }

    // A choice in the menu changes the flag and the stored preference at once, but the menu itself
    // is rebuilt later, hence the waits before its check mark is read.
    void theMenuSwitchesDoNotDisturb() {
        Fixture f;
        test::awaitTask(f.controller.init());
        f.tray.chooseMenuItem("dnd");
        QVERIFY(f.dnd.value());
        QCOMPARE(f.preferences.values.value(kDndKey), QVariant(true));
        QTest::qWait(5);
        QVERIFY(f.tray.menu[1].checked);
        // A change from the settings shows in the menu too.
        f.dnd.set(false);
        QTest::qWait(5);
        QVERIFY(!f.tray.menu[1].checked);
        QCOMPARE(TrayMenuSpec{true}.toString(), QStringLiteral("TrayMenuSpec(dndChecked: true)"));
    }

    void clicksAndMenuItemsDriveTheWindow() {
        Fixture f;
        test::awaitTask(f.controller.init());
        f.window.focused = true;
        f.tray.click();
        f.tray.rightClick();
        // One call for two clicks: the left click hides the focused window and the right click
        // does nothing to it.
        QCOMPARE(f.window.calls, QStringList{"hide"});
        f.window.calls.clear();
        f.tray.chooseMenuItem("open");
        QCOMPARE(f.window.calls, (QStringList{"show", "focus"}));
        f.window.calls.clear();
        f.tray.chooseMenuItem("unknown");
        QVERIFY(f.window.calls.isEmpty());
        f.tray.chooseMenuItem("quit");
        QCOMPARE(f.window.calls, QStringList{"destroy"});
    }

    // Both sources of change are tried after dispose(): the count must not set another icon, and
    // the flag must not redraw the menu, though its own value does change.
    void disposedControllerFollowsNothing() {
        Fixture f;
        test::awaitTask(f.controller.init());
        f.controller.dispose();
        f.controller.onTotalUnreadChanged(5);
        f.dnd.set(true);
        QTest::qWait(5);
        QCOMPARE(f.host.iconsSet(), 1);
        QVERIFY(!f.tray.menu[1].checked);
    }

    // Two failures are treated differently. Bytes that cannot be drawn are logged and init() still
    // finishes, with no icon path and iconShown() false; a base icon that cannot be loaded makes
    // init() itself throw.
    void failuresAreLoggedAndLeaveTheTrayAsItWas() {
        test::FakeTrayControl tray;
        test::FakeWindowControl window;
        DndPrefNotifier dnd(nullptr);
        WindowController windowController(window, {});
        TrayManagerHost host(tray);
        TrayController broken(host, windowController, dnd,
                              {[] { return QByteArray("not a png"); }, [] { return 3; }, {}});
        test::LogCapture log;
        test::awaitTask(broken.init());
        QVERIFY(log.contains("TrayController._applyUnread(3) failed: "));
        QVERIFY(tray.iconPath.isEmpty());
        QVERIFY(!broken.iconShown());

        TrayController missing(
            host, windowController, dnd,
            {[]() -> QByteArray { throw std::runtime_error("no asset"); }, {}, {}});
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, test::awaitTask(missing.init()));
    }

    // Without a tray init() still completes, and iconShown() tells the window controller's side
    // that there is nothing to hide to.
    void noTrayMeansNoIconShown() {
        Fixture f;
        f.tray.available = false;
        test::awaitTask(f.controller.init());
        QVERIFY(!f.controller.iconShown());
    }
};

// The badge contains text, and fonts in Qt need a GUI application object, so the guiless main
// would not do here.
QTEST_MAIN(TestTrayController)
#include "test_tray_controller.moc"
