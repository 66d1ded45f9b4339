// The helpers that UI tests use to find, click and type into QML items by their key.
#include "quick_helpers.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

// One scene is used from start to end, so later steps depend on earlier ones: the window must be
// exposed before clicks, and the field focused before typing.
class TestQuickHelpers : public QObject {
    Q_OBJECT
private slots:
    void findsClicksAndTypesByKey() {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import QtQuick.Controls
            Column {
                property int clicks: 0
                Button { objectName: "send_button"; text: "Send"; onClicked: parent.clicks++ }
                TextField { objectName: "message_input"; width: 200 }
                Item { objectName: "hidden_item"; visible: false }
            })",
                          QUrl("qrc:/test.qml"));
        // The unique_ptr keeps ownership; setParentItem below only places the item in the window's
        // scene. If creation fails the pointer is null and the component's error text is shown.
        std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem*>(component.create()));
        QVERIFY2(root, qPrintable(component.errorString()));
        QQuickWindow window;
        window.resize(300, 200);
        root->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // A missing key must give null here and not fail the test.
        QVERIFY(!veltro::test::findItem(window, "no_such_key"));
        auto* button = veltro::test::requireItem(window, "send_button");
        QVERIFY(button);
        veltro::test::clickItem(*button);
        QCOMPARE(root->property("clicks").toInt(), 1);

        auto* input = veltro::test::requireItem(window, "message_input");
        veltro::test::clickItem(*input);
        // Focus may arrive after the click returns, so this polls; keys typed earlier could miss
        // the field.
        QTRY_VERIFY(input->hasActiveFocus());
        veltro::test::typeText(window, QStringLiteral("Привет, hi"));
        // Mixing Cyrillic and Latin letters shows that typing is not limited to ASCII.
        QCOMPARE(input->property("text").toString(), QStringLiteral("Привет, hi"));
    }
};

QTEST_MAIN(TestQuickHelpers)
#include "test_quick_helpers.moc"
