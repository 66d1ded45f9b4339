// The gallery's frame: the counter follows the pager's position to the nearest page (so it turns
// once a swipe passes the middle), the vertical drag fades the black behind the pages and closes
// the gallery only when released beyond 120 pixels, and the controls toggle.
#include "features/conversation/ui/gallery/media_gallery_state.h"

#include <QSignalSpy>
#include <QTest>

using namespace veltro;

// Each test drives a state object of its own through its setters and drag calls and checks the
// values and signals that come back, with no window or QML involved. Page indices count from 0,
// while the counter text counts from 1.
class TestMediaGalleryState : public QObject {
    Q_OBJECT
private slots:
    void startsAtTheInitialIndex_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("initialIndex");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<bool>("counterShown");
        QTest::newRow("third of twelve") << 12 << 2 << 2 << "3 / 12" << true;
        // The text is still made for a single item; only the flag that shows it is off.
        QTest::newRow("a single item has no counter") << 1 << 0 << 0 << "1 / 1" << false;
        // Index 9 of 4 items is clamped to 3, the last, which reads "4 / 4".
        QTest::newRow("an index past the end takes the last") << 4 << 9 << 3 << "4 / 4" << true;
        QTest::newRow("a negative index takes the first") << 4 << -1 << 0 << "1 / 4" << true;
    }
    void startsAtTheInitialIndex() {
        QFETCH(int, count);
        QFETCH(int, initialIndex);
        QFETCH(int, current);
        QFETCH(QString, counter);
        QFETCH(bool, counterShown);
        // QML may set the index before the count; either order lands on the same page.
        for (const bool indexFirst : {true, false}) {
            // A new object for each order, or the second pass would start from the first one's
            // result.
            MediaGalleryState state;
            QSignalSpy counterChanged(&state, &MediaGalleryState::counterChanged);
            if (indexFirst) {
                // With no count yet there is nothing to clamp against, so the requested index has
                // to be kept until the count arrives: 9 becomes 3 only once the count is 4.
                state.setInitialIndex(initialIndex);
                state.setCount(count);
            } else {
                state.setCount(count);
                state.setInitialIndex(initialIndex);
            }
            QCOMPARE(state.current(), current);
            QCOMPARE(state.counterText(), counter);
            QCOMPARE(state.counterShown(), counterShown);
            // A view reading the counter before the count arrived learns of the new text.
            QVERIFY(counterChanged.count() > 0);
        }
    }

    void counterTurnsOnceASwipePassesTheMiddle_data() {
        QTest::addColumn<qreal>("position");
        QTest::addColumn<QString>("counter");
        QTest::newRow("at the third page") << 2.0 << "3 / 12";
        QTest::newRow("short of the middle") << 2.49 << "3 / 12";
        // Halfway rounds up: 2.5 gives index 3, shown as 4.
        QTest::newRow("at the middle") << 2.5 << "4 / 12";
        QTest::newRow("back short of the middle") << 1.51 << "3 / 12";
        // 1.49 rounds to index 1, shown as 2, while 1.51 above still rounds to 2, shown as 3.
        QTest::newRow("back past the middle") << 1.49 << "2 / 12";
        QTest::newRow("overshoot before the first") << -0.4 << "1 / 12";
        // 11.7 would round to 12, one past the last index, so it is held at 11.
        QTest::newRow("overshoot after the last") << 11.7 << "12 / 12";
    }
    void counterTurnsOnceASwipePassesTheMiddle() {
        QFETCH(qreal, position);
        QFETCH(QString, counter);
        MediaGalleryState state;
        state.setCount(12);
        state.setInitialIndex(2);
        state.setPagerPosition(position);
        QCOMPARE(state.counterText(), counter);
    }

    void currentChangesOncePerPage() {
        MediaGalleryState state;
        state.setCount(12);
        state.setInitialIndex(2);
        // Attached after the setup, so that the move to the initial page is not counted.
        QSignalSpy changed(&state, &MediaGalleryState::currentChanged);
        // The added steps of 0.05 are not exact, so the last position may fall just short of 3.
        // Either way the nearest page changes once, near 2.5.
        for (qreal position = 2.0; position <= 3.0; position += 0.05)
            state.setPagerPosition(position);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(state.current(), 3);
    }

    void dragFadesAndReturnsOrCloses_data() {
        QTest::addColumn<QList<qreal>>("moves");
        QTest::addColumn<qreal>("opacity");
        QTest::addColumn<bool>("closes");
        // Moves add up, and the opacity is 1 minus the distance over 400: 40 and 60 make 100,
        // which gives 0.75.
        QTest::newRow("down by 100") << QList<qreal>{40, 60} << 0.75 << false;
        QTest::newRow("up by 100") << QList<qreal>{-100} << 0.75 << false;
        // The limit itself does not close: 120 returns, 121 in the next but one row does.
        QTest::newRow("exactly 120 returns") << QList<qreal>{120} << 0.7 << false;
        QTest::newRow("down beyond 120") << QList<qreal>{100, 21} << 0.6975 << true;
        QTest::newRow("up beyond 120") << QList<qreal>{-50, -80} << 0.675 << true;
        // Only the offset at release counts: the drag passed 120 on its way but ends at 50, giving
        // 0.875.
        QTest::newRow("down and back up") << QList<qreal>{150, -100} << 0.875 << false;
        // 500 over 400 would make the opacity negative, so it stops at 0.
        QTest::newRow("farther than the fade") << QList<qreal>{500} << 0.0 << true;
    }
    void dragFadesAndReturnsOrCloses() {
        QFETCH(QList<qreal>, moves);
        QFETCH(qreal, opacity);
        QFETCH(bool, closes);
        MediaGalleryState state;
        state.setCount(3);
        QSignalSpy dismiss(&state, &MediaGalleryState::dismissRequested);
        for (const qreal dy : moves) state.dragBy(dy);
        // Compared within a tolerance, as fractions such as 0.6975 have no exact binary form.
        QVERIFY(qAbs(state.backgroundOpacity() - opacity) < 1e-9);
        state.endDrag();
        // Closing is decided by endDrag(), not while the drag is still moving.
        QCOMPARE(dismiss.count(), closes ? 1 : 0);
        if (!closes) {
            // The pages return at once and the black is whole again.
            QCOMPARE(state.dragDy(), 0.0);
            QCOMPARE(state.backgroundOpacity(), 1.0);
        }
    }

    void closesOnce() {
        MediaGalleryState state;
        state.setCount(2);
        QSignalSpy dismiss(&state, &MediaGalleryState::dismissRequested);
        state.dragBy(200);
        state.endDrag();
        // The release at 200 has already asked to close, so this second request must not send the
        // signal again.
        state.dismiss();
        QCOMPARE(dismiss.count(), 1);
        QVERIFY(state.dismissed());
    }

    void controlsToggle() {
        MediaGalleryState state;
        QVERIFY(state.showControls());
        state.toggleControls();
        QVERIFY(!state.showControls());
        state.toggleControls();
        QVERIFY(state.showControls());
    }
};

QTEST_GUILESS_MAIN(TestMediaGalleryState)
#include "test_media_gallery_state.moc"
