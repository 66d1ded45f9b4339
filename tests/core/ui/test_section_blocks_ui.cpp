// The shared heading and divider laid out as the screens use them: a heading's text stands its
// inset from the left and its space below above the band's foot, in a band of its own height or
// a fixed one; a divider across fills a layout's width at its thickness, one down is as wide as
// its thickness.
#include "main/screen_composition.h"
#include "quick_helpers.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace veltro;

namespace {

const QByteArray kScene = R"(
import QtQuick
import QtQuick.Layouts
import Veltro.Core

ColumnLayout {
    width: 300
    spacing: 0
    SectionHeading { objectName: "defaults"; text: "Тема" }
    SectionHeading {
        objectName: "set_in"
        text: "Участники"
        inset: 24
        spaceAbove: 8
        spaceBelow: 0
    }
    SectionHeading { objectName: "band"; text: "Чаты"; implicitHeight: 36; spaceBelow: 6 }
    Divider { objectName: "across"; Layout.topMargin: 4 }
    RowLayout {
        Layout.preferredHeight: 50
        Divider { objectName: "down"; vertical: true; thickness: 2; Layout.fillHeight: true }
    }
}
)";

ScreenComposition::Inputs lightScreens() {
    ScreenComposition::Inputs inputs;
    inputs.themeMode = ThemeMode::Light;
    inputs.askDesktopColorScheme = false;
    inputs.themeAnimation = std::chrono::milliseconds(0);
    return inputs;
}

}  // namespace

class TestSectionBlocksUi : public QObject {
    Q_OBJECT

    // Made after the application and torn down in reverse: the scene before its window, the
    // engine before the services it draws with.
    ScreenComposition screens{lightScreens()};
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> scene;

private slots:
    void initTestCase() {
        screens.install(engine);
        QQmlComponent component(&engine);
        component.setData(kScene, QUrl(QStringLiteral("qrc:/section_blocks.qml")));
        scene.reset(qobject_cast<QQuickItem*>(component.create()));
        QVERIFY2(scene, qPrintable(component.errorString()));
        window.resize(300, 400);
        scene->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    void headingPlacesItsText_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<qreal>("inset");
        QTest::addColumn<qreal>("spaceAbove");
        QTest::addColumn<qreal>("spaceBelow");
        QTest::addColumn<qreal>("bandHeight");  // 0: as tall as its text and spaces
        QTest::newRow("defaults") << QStringLiteral("defaults") << 16.0 << 12.0 << 4.0 << 0.0;
        QTest::newRow("set in, nothing below")
            << QStringLiteral("set_in") << 24.0 << 8.0 << 0.0 << 0.0;
        QTest::newRow("a band of a fixed height")
            << QStringLiteral("band") << 16.0 << 12.0 << 6.0 << 36.0;
    }
    void headingPlacesItsText() {
        QFETCH(QString, key);
        QFETCH(qreal, inset);
        QFETCH(qreal, spaceAbove);
        QFETCH(qreal, spaceBelow);
        QFETCH(qreal, bandHeight);
        QQuickItem* heading = test::requireItem(window, key);
        QVERIFY(heading);
        QCOMPARE(heading->width(), 300.0);  // fills the layout's width
        QCOMPARE(heading->childItems().size(), 1);
        QQuickItem* label = heading->childItems().first();
        QVERIFY(label->height() > 0);
        QCOMPARE(label->x(), inset);
        QCOMPARE(label->y() + label->height(), heading->height() - spaceBelow);
        if (bandHeight > 0)
            QCOMPARE(heading->height(), bandHeight);
        else
            QCOMPARE(heading->height(), spaceAbove + label->height() + spaceBelow);
    }

    void dividersTakeTheirThickness() {
        QQuickItem* across = test::requireItem(window, QStringLiteral("across"));
        QVERIFY(across);
        QCOMPARE(across->width(), 300.0);
        QCOMPARE(across->height(), 1.0);
        QQuickItem* down = test::requireItem(window, QStringLiteral("down"));
        QVERIFY(down);
        QCOMPARE(down->width(), 2.0);
        QCOMPARE(down->height(), 50.0);
    }
};

QTEST_MAIN(TestSectionBlocksUi)
#include "test_section_blocks_ui.moc"
