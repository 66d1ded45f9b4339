// A photo page's zoom: the double tap's target keeps the tapped point in place at 2.5 times and
// leads back from any zoom; wheel zoom stays within 1..5 and the picture keeps covering the page;
// on the page, a single tap closes an unzoomed photo and resets a zoomed one (a double tap never
// closes), the animation runs 200 ms on an ease-out curve, drags pan only while zoomed, and a
// page that stops being current drops its zoom at once.
#include "features/conversation/ui/gallery/photo_zoom.h"
#include "features/conversation/ui/gallery/photo_zoom_state.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace veltro;
using namespace std::chrono_literals;

namespace {
// The tests' offsets follow from this size: a picture scaled by s covers the page while its x
// offset lies in 800·(1−s)..0 and its y offset in 600·(1−s)..0. At 2 that is −800..0 and −600..0.
const QSizeF kPage(800, 600);

// QMatrix4x4 multiplies each call on the right, so a point is scaled first and moved afterwards: p
// becomes scale·p + offset. The offset is therefore in page pixels and is not itself scaled;
// swapping the two calls would change every expected matrix.
QMatrix4x4 zoom(qreal scale, QPointF offset) {
    QMatrix4x4 m;
    m.translate(float(offset.x()), float(offset.y()));
    m.scale(float(scale), float(scale), 1.0f);
    return m;
}
QPointF shown(const QMatrix4x4& m, QPointF point) {
    return m.map(point);
}
// The matrices hold floats, so mapped points are compared by distance with a tolerance of a
// thousandth of a pixel instead of exactly.
bool near(QPointF a, QPointF b) {
    return QLineF(a, b).length() < 1e-3;
}
// Compares all sixteen elements, so a stray rotation or depth change fails as well as a wrong
// scale or offset.
bool near(const QMatrix4x4& a, const QMatrix4x4& b) {
    for (int i = 0; i < 16; ++i)
        if (qAbs(a.constData()[i] - b.constData()[i]) > 1e-3f) return false;
    return true;
}
}  // namespace

// QTest keeps table cells by meta type; this declares the optional point as one, so that addColumn
// and QFETCH can carry it. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<QPointF>)

class TestPhotoZoom : public QObject {
    Q_OBJECT
private slots:
    void doubleTapTarget_data() {
        QTest::addColumn<QMatrix4x4>("current");
        QTest::addColumn<std::optional<QPointF>>("at");
        QTest::addColumn<QMatrix4x4>("target");
        // A fixed point needs offset = at·(1 − 2.5): 400·−1.5 = −600 and 300·−1.5 = −450.
        QTest::newRow("centre") << QMatrix4x4() << std::optional<QPointF>(QPointF(400, 300))
                                << zoom(2.5, {-600, -450});
        // The same rule gives 10·−1.5 = −15 and 590·−1.5 = −885. Both stay inside the covering
        // range of −1200..0 by −900..0, so a tap near a corner needs no correction.
        QTest::newRow("near a corner")
            << QMatrix4x4() << std::optional<QPointF>(QPointF(10, 590)) << zoom(2.5, {-15, -885});
        // With no point the offset stays zero, which means the picture grows from its top left
        // corner and not from the page's centre.
        QTest::newRow("without a point")
            << QMatrix4x4() << std::optional<QPointF>() << zoom(2.5, {0, 0});
        // A scale of 1.009 still counts as unzoomed, so the tap zooms in instead of resetting. A
        // tiny remainder of an earlier zoom thus doesn't swallow the double tap.
        QTest::newRow("just below the zoomed mark")
            << zoom(1.009, {}) << std::optional<QPointF>(QPointF(100, 100))
            << zoom(2.5, {-150, -150});
        // On the way back the tapped point has no influence: the target is the identity, whatever
        // the point, scale or offset.
        QTest::newRow("zoomed goes back")
            << zoom(2.5, {-600, -450}) << std::optional<QPointF>(QPointF(50, 50)) << QMatrix4x4();
        QTest::newRow("any zoom goes back")
            << zoom(4.2, {-1000, -20}) << std::optional<QPointF>() << QMatrix4x4();
    }
    void doubleTapTarget() {
        QFETCH(QMatrix4x4, current);
        QFETCH(std::optional<QPointF>, at);
        QFETCH(QMatrix4x4, target);
        const QMatrix4x4 result = photo_zoom::doubleTapTarget(current, at);
        QVERIFY2(near(result, target), qPrintable(QStringLiteral("scale %1 offset %2,%3")
                                                      .arg(result(0, 0))
                                                      .arg(result(0, 3))
                                                      .arg(result(1, 3))));
        // Zooming in keeps the tapped point where it was.
        if (at && !photo_zoom::isZoomed(current)) QVERIFY(near(shown(result, *at), *at));
    }

    void wheelZoomStaysInBounds_data() {
        QTest::addColumn<QMatrix4x4>("current");
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<qreal>("factor");
        QTest::addColumn<qreal>("scale");
        QTest::newRow("in around the pointer") << QMatrix4x4() << QPointF(200, 150) << 2.0 << 2.0;
        // 4·3 would be 12, so the limit of 5 decides the scale and not the factor.
        QTest::newRow("capped at five")
            << zoom(4, {-1200, -900}) << QPointF(400, 300) << 3.0 << 5.0;
        // 2·0.1 would be 0.2 and is raised to 1. At that scale the covering range shrinks to a
        // zero offset, so the picture fits the page exactly.
        QTest::newRow("not below the fitted size")
            << zoom(2, {-400, -300}) << QPointF(400, 300) << 0.1 << 1.0;
        // Keeping the pointer's point fixed would give x = 790 − 1.5·(790 + 1600)/3 = −405,
        // leaving the right edge at 1200 − 405 = 795, short of 800. The offset has to be pulled
        // back to −400, and y likewise from −305 to −300.
        QTest::newRow("out near an edge stays covering")
            << zoom(3, {-1600, -1200}) << QPointF(790, 590) << 0.5 << 1.5;
    }
    void wheelZoomStaysInBounds() {
        QFETCH(QMatrix4x4, current);
        QFETCH(QPointF, at);
        QFETCH(qreal, factor);
        QFETCH(qreal, scale);
        const QMatrix4x4 result = photo_zoom::zoomedAround(current, at, factor, kPage);
        QCOMPARE(photo_zoom::scaleOf(result), scale);
        // No black shows at an edge: the page's corners stay outside the picture's.
        const QPointF topLeft = shown(result, {0, 0});
        const QPointF bottomRight = shown(result, {kPage.width(), kPage.height()});
        QVERIFY(topLeft.x() <= 1e-3 && topLeft.y() <= 1e-3);
        QVERIFY(bottomRight.x() >= kPage.width() - 1e-3 &&
                bottomRight.y() >= kPage.height() - 1e-3);
        // Where nothing had to be kept covering, the point under the pointer stays under it.
        if (factor == 2.0) QVERIFY(near(shown(result, shown(current.inverted(), at)), at));
    }

    void panStopsAtTheEdges() {
        const QMatrix4x4 zoomed = zoom(2, {-400, -300});
        // A pan adds straight to the offset, unscaled: −400 + 100 = −300 and −300 − 50 = −350. The
        // two larger drags below stop at the ends of the range for scale 2, (0, 0) and (−800,
        // −600).
        QVERIFY(near(photo_zoom::pannedBy(zoomed, {100, -50}, kPage), zoom(2, {-300, -350})));
        QVERIFY(near(photo_zoom::pannedBy(zoomed, {1000, 1000}, kPage), zoom(2, {0, 0})));
        QVERIFY(near(photo_zoom::pannedBy(zoomed, {-1000, -1000}, kPage), zoom(2, {-800, -600})));
    }

    // The decode scale moves in steps and doesn't follow the zoom: 1.2 still uses 1, while 3.0
    // already asks for 5. The rows don't pin the exact borders between the steps.
    void decodesSharperOnlyWhenZoomedFar_data() {
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<qreal>("decode");
        QTest::newRow("fitted") << 1.0 << 1.0;
        QTest::newRow("a little") << 1.2 << 1.0;
        QTest::newRow("double tap") << 2.5 << 2.5;
        QTest::newRow("beyond") << 3.0 << 5.0;
    }
    void decodesSharperOnlyWhenZoomedFar() {
        QFETCH(qreal, scale);
        QFETCH(qreal, decode);
        QCOMPARE(photo_zoom::decodeScaleFor(scale), decode);
    }

    // --- the page's state ---

    void singleTapClosesAnUnzoomedPhoto() {
        PhotoZoomState state({200ms, 60ms});
        state.setPageSize(kPage);
        state.setActive(true);
        QSignalSpy close(&state, &PhotoZoomState::closeRequested);
        state.tap({100, 100});
        QCOMPARE(close.count(), 0);  // it might still become a double tap
        // The close arrives later through the event loop, which this macro keeps running while it
        // waits.
        QTRY_COMPARE(close.count(), 1);
        QVERIFY(!state.zoomed());
    }

    void doubleTapZoomsAndBackWithoutClosing() {
        PhotoZoomState state({200ms, 60ms});
        state.setPageSize(kPage);
        state.setActive(true);
        QSignalSpy close(&state, &PhotoZoomState::closeRequested);
        QElapsedTimer clock;
        // Started before the taps, so the elapsed time covers the whole animation. The check for
        // 190 leaves 10 ms of timer slack under the 200, and there is no upper bound that a slow
        // machine could miss.
        clock.start();
        // No events run between the two taps, so the first can't be taken for a single tap before
        // the second arrives.
        state.tap({400, 300});
        state.tap({400, 300});
        QVERIFY(state.animating());
        // Ease-out: past half the way by half the time.
        QTest::qWait(100);
        // A linear run would be at 1 + 1.5/2 = 1.75 after 100 of the 200 ms; being above it shows
        // the curve is faster at the start.
        QVERIFY2(state.scale() > 1.75, qPrintable(QString::number(state.scale())));
        QTRY_VERIFY(!state.animating());
        QVERIFY(clock.elapsed() >= 190);
        QVERIFY(near(state.transform(), zoom(2.5, {-600, -450})));
        QVERIFY(state.zoomed());
        QCOMPARE(state.decodeScale(), 2.5);

        state.tap({100, 100});
        state.tap({100, 100});
        QTRY_VERIFY(!state.animating());
        QVERIFY(near(state.transform(), QMatrix4x4()));
        QVERIFY(!state.zoomed());
        QCOMPARE(state.decodeScale(), 1.0);
        QTest::qWait(100);
        // The spy has listened since before the first pair, so this covers both double taps, and
        // the wait gives a late close time to show up.
        QCOMPARE(close.count(), 0);
    }

    void singleTapResetsAZoomedPhoto() {
        PhotoZoomState state({200ms, 40ms});
        state.setPageSize(kPage);
        state.setActive(true);
        QSignalSpy close(&state, &PhotoZoomState::closeRequested);
        state.doubleTap(QPointF(200, 200));
        // Both conditions are needed: the photo may count as zoomed while it is still moving, and
        // the tap should meet a settled zoom.
        QTRY_VERIFY(state.zoomed() && !state.animating());
        state.tap({300, 300});
        // The tap takes effect with a delay, so the start of the animation is awaited first.
        // Waiting just for its end would succeed at once, with the photo still zoomed.
        QTRY_VERIFY(state.animating());
        QTRY_VERIFY(!state.animating());
        QVERIFY(!state.zoomed());
        QCOMPARE(close.count(), 0);
    }

    void dragsPanOnlyWhileZoomed() {
        // With an animation of 0 ms the double tap reaches its target within the call, so the
        // checks need no waiting.
        PhotoZoomState state({0ms, 40ms});
        state.setPageSize(kPage);
        state.setActive(true);
        state.panBy({50, 50});
        QVERIFY(near(state.transform(), QMatrix4x4()));
        state.doubleTap(QPointF(400, 300));
        QVERIFY(state.zoomed());
        state.panBy({100, 0});
        QVERIFY(near(state.transform(), zoom(2.5, {-500, -450})));
    }

    void leavingTheCurrentPageDropsTheZoomAtOnce() {
        PhotoZoomState state({200ms, 40ms});
        state.setPageSize(kPage);
        state.setActive(true);
        state.doubleTap(QPointF(400, 300));
        QTest::qWait(50);  // mid-animation
        QVERIFY(state.animating());
        state.setActive(false);
        // No events run between leaving the page and these checks, so the reset must happen inside
        // setActive itself.
        QVERIFY(!state.animating());
        QVERIFY(!state.zoomed());
        QVERIFY(near(state.transform(), QMatrix4x4()));
        // Nothing of the old animation arrives later.
        QTest::qWait(250);
        // The 250 ms waited exceed the animation's full 200, so a leftover step would have moved
        // the transform by now.
        QVERIFY(near(state.transform(), QMatrix4x4()));
    }
};

QTEST_MAIN(TestPhotoZoom)
#include "test_photo_zoom.moc"
