// The deferred source in a real window (offscreen, software renderer) and without one: a new
// source empties the last one at once and is handed on after the window's next frame, which it
// asks for itself; only the last of several arrives; an empty one, or any without a window,
// passes at once.
#include "core/ui/deferred_source.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace veltro;

namespace {
const QUrl kFirst(QStringLiteral("image://webpicture/cover/0/61"));
const QUrl kSecond(QStringLiteral("image://webpicture/cover/0/62"));
}  // namespace

class TestDeferredSourceUi : public QObject {
    Q_OBJECT

    std::unique_ptr<QQuickWindow> window;
    QQuickItem* item = nullptr;

private slots:
    void init() {
        window = std::make_unique<QQuickWindow>();
        window->resize(100, 100);
        item = new QQuickItem(window->contentItem());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Nothing left to draw: a frame comes only when someone asks for one.
        QTest::qWait(50);
    }

    void cleanup() { window.reset(); }

    void handsOnAfterTheNextFrameWhichItAsksFor() {
        DeferredSource source;
        source.setShownIn(item);
        QSignalSpy frames(window.get(), &QQuickWindow::frameSwapped);
        source.setWanted(kFirst);
        QCOMPARE(source.source(), QUrl());
        QTRY_COMPARE(source.source(), kFirst);
        QVERIFY(!frames.isEmpty());
    }

    void aNewSourceEmptiesTheLastOneAtOnce() {
        DeferredSource source;
        source.setShownIn(item);
        source.setWanted(kFirst);
        QTRY_COMPARE(source.source(), kFirst);
        source.setWanted(kSecond);
        QCOMPARE(source.source(), QUrl());
        QTRY_COMPARE(source.source(), kSecond);
    }

    void onlyTheLastOfSeveralArrives() {
        DeferredSource source;
        source.setShownIn(item);
        QSignalSpy changes(&source, &DeferredSource::sourceChanged);
        source.setWanted(kFirst);
        source.setWanted(kSecond);
        QTRY_COMPARE(source.source(), kSecond);
        QTest::qWait(50);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(source.source(), kSecond);
    }

    void anEmptySourcePassesAtOnceAndDropsTheOneOnItsWay() {
        DeferredSource source;
        source.setShownIn(item);
        source.setWanted(kFirst);
        QTRY_COMPARE(source.source(), kFirst);
        source.setWanted(kSecond);
        source.setWanted(QUrl());
        QCOMPARE(source.source(), QUrl());
        QTest::qWait(50);
        QCOMPARE(source.source(), QUrl());
    }

    void withoutAWindowEverySourcePassesAtOnce() {
        DeferredSource unplaced;
        unplaced.setWanted(kFirst);
        QCOMPARE(unplaced.source(), kFirst);
        QQuickItem outside;
        DeferredSource inItemWithoutWindow;
        inItemWithoutWindow.setShownIn(&outside);
        inItemWithoutWindow.setWanted(kSecond);
        QCOMPARE(inItemWithoutWindow.source(), kSecond);
    }
};

QTEST_MAIN(TestDeferredSourceUi)
#include "test_deferred_source_ui.moc"
