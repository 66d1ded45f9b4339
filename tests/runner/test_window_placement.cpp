// The main window's first place: its frame, title bar included, inside the screen's available
// area, whatever the panels take and however small the screen.
#include "window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

using veltro::runner::placeWithin;

// The first test checks the calculation alone with given rectangles, the second a real window on
// the screen of the running platform.
class TestWindowPlacement : public QObject {
    Q_OBJECT
private slots:
    void placeWithin_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("frameGeometry");  // what the frame covers
        QTest::newRow("large screen")
            << QRect(0, 0, 1920, 1080) << QMargins(0, 0, 0, 0) << QRect(10, 10, 1280, 720);
        // The frame adds its margins to the 1280 by 720 content: 1280+1+1 = 1282 wide and 720+28+1
        // = 749 high. The offset of 10 counts from the area's corner, so y is 32+10 = 42.
        QTest::newRow("panel on top, title bar known")
            << QRect(0, 32, 1920, 1048) << QMargins(1, 28, 1, 1) << QRect(10, 42, 1282, 749);
        QTest::newRow("panel on the left")
            << QRect(64, 0, 1856, 1080) << QMargins(0, 0, 0, 0) << QRect(74, 10, 1280, 720);
        // With its frame the window would need 1284 by 752, but from the offset only 1024-10 =
        // 1014 by 741-10 = 731 are left, so both sides shrink.
        QTest::newRow("small screen")
            << QRect(0, 27, 1024, 741) << QMargins(2, 30, 2, 2) << QRect(10, 37, 1014, 731);
        QTest::newRow("second screen")
            << QRect(1920, 0, 1280, 1024) << QMargins(0, 24, 0, 0) << QRect(1930, 10, 1270, 744);
    }
    void placeWithin() {
        QFETCH(QRect, available);
        QFETCH(QMargins, frame);
        QFETCH(QRect, frameGeometry);
        // The leading :: is needed because this slot hides the function of the same name.
        const auto placement = ::placeWithin(available, {10, 10}, {1280, 720}, frame);
        // The returned size excludes the frame, so the margins are added back before comparing.
        const QRect covered(placement.framePosition, placement.size.grownBy(frame));
        QCOMPARE(covered, frameGeometry);
        QVERIFY(available.contains(covered));
    }

    // The program's window on the (800 × 600) offscreen screen.
    void theShownWindowLiesInTheAvailableArea() {
        QWindow window;
        veltro::runner::placeMainWindow(window, {10, 10}, {1280, 720});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect available = window.screen()->availableGeometry();
        const auto text = [](const QRect& r) {
            return QStringLiteral("%1,%2 %3x%4")
                .arg(r.x())
                .arg(r.y())
                .arg(r.width())
                .arg(r.height());
        };
        QVERIFY2(available.contains(window.frameGeometry()),
                 qPrintable(text(window.frameGeometry()) + " in " + text(available)));
        // The offset applies to the frame's corner, not to the content's.
        QCOMPARE(window.framePosition(), available.topLeft() + QPoint(10, 10));
    }
};

QTEST_MAIN(TestWindowPlacement)
#include "test_window_placement.moc"
