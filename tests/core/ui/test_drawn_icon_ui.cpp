// The icons the app draws itself, in a real window (offscreen, software renderer): the outlined
// pin shows its outline in the given colour and is hollow inside; a name the app has no picture
// of (a font glyph, or anything that is not a plain icon name) draws nothing.
#include "core/ui/drawn_icon.h"

#include <QQuickWindow>
#include <QTest>

using namespace veltro;

namespace {
const QColor kWindow(250, 250, 250);
const QColor kRed(220, 30, 30);
const QColor kBlue(30, 60, 220);
}  // namespace

class TestDrawnIconUi : public QObject {
    Q_OBJECT

    std::unique_ptr<QQuickWindow> window;
    DrawnIcon* icon = nullptr;

    QColor pixel(int x, int y) { return window->grabWindow().pixelColor(x, y); }

private slots:
    void init() {
        window = std::make_unique<QQuickWindow>();
        window->setColor(kWindow);
        window->resize(96, 96);
        icon = new DrawnIcon;
        icon->setParentItem(window->contentItem());
        icon->setSize(QSizeF(48, 48));  // twice the picture's 24-unit grid
        icon->setColor(kRed);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() { window.reset(); }

    void theOutlinedPinIsHollowInItsColour() {
        icon->setName(QStringLiteral("push_pin_outline"));
        QVERIFY(icon->available());
        QTRY_COMPARE(pixel(24, 6), kRed);  // the head
        QCOMPARE(pixel(24, 16), kWindow);  // inside the body: an outline, not a filled pin
        QCOMPARE(pixel(18, 16), kRed);     // the body's side
        QCOMPARE(pixel(24, 36), kRed);     // the needle
        QCOMPARE(pixel(4, 36), kWindow);   // beside the needle
        icon->setColor(kBlue);
        QTRY_COMPARE(pixel(24, 6), kBlue);
    }

    void otherNamesDrawNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("a glyph of the icon font") << QStringLiteral("push_pin");
        QTest::newRow("a path") << QStringLiteral("../icons/push_pin_outline");
        QTest::newRow("empty") << QString();
    }
    void otherNamesDrawNothing() {
        QFETCH(QString, name);
        icon->setName(QStringLiteral("push_pin_outline"));
        QTRY_COMPARE(pixel(24, 6), kRed);
        icon->setName(name);
        QVERIFY(!icon->available());
        QTRY_COMPARE(pixel(24, 6), kWindow);
    }
};

QTEST_MAIN(TestDrawnIconUi)
#include "test_drawn_icon_ui.moc"
