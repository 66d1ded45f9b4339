// Where the backdrop's dots stand: rows every 36 from y = 18, alternate rows shifted by half a
// step, only centres strictly inside the box.
#include "features/chats/ui/background/dot_pattern.h"

#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cstdlib>

using namespace veltro;

using Points = QList<QPointF>;
// Checks the dot layout as plain geometry and then as painted pixels. The first test compares
// computed centres with lists worked out by hand, the second uses the computed centres to look up
// pixels, and the third compares two ways of painting with each other. A wrong layout would
// therefore show in the first test, since the other two take the layout as given.
Q_DECLARE_METATYPE(Points)

class TestDotPattern : public QObject {
    Q_OBJECT
private slots:
    void dotCentres_data() {
        QTest::addColumn<QSizeF>("box");
        QTest::addColumn<Points>("centres");
        QTest::newRow("36 high: one row")
            << QSizeF(100, 36) << Points{{18, 18}, {54, 18}, {90, 18}};
        // The second row would stand at 18 + 36 = 54, which equals the height and so is not
        // strictly inside.
        QTest::newRow("54 high: still one row")
            << QSizeF(100, 54) << Points{{18, 18}, {54, 18}, {90, 18}};
        // One more unit of height lets the row at y = 54 in. It starts at 36 instead of 18, giving
        // 36 and 72; the next centre, 108, is past the width of 100.
        QTest::newRow("55 high: the odd row")
            << QSizeF(100, 55) << Points{{18, 18}, {54, 18}, {90, 18}, {36, 54}, {72, 54}};
        QTest::newRow("width 90: x = 90 is outside")
            << QSizeF(90, 36) << Points{{18, 18}, {54, 18}};
        QTest::newRow("width 36: odd row x = 36 is outside") << QSizeF(36, 60) << Points{{18, 18}};
        QTest::newRow("18 high: y = 18 is outside") << QSizeF(100, 18) << Points{};
        // The third row, at y = 90, returns to the unshifted places 18 and 54; its next centre,
        // 90, is past the width of 73.
        QTest::newRow("three rows")
            << QSizeF(73, 91) << Points{{18, 18}, {54, 18}, {36, 54}, {72, 54}, {18, 90}, {54, 90}};
        QTest::newRow("empty") << QSizeF(0, 0) << Points{};
    }
    void dotCentres() {
        QFETCH(QSizeF, box);
        QFETCH(Points, centres);
        // List comparison includes the order: rows from top to bottom, and centres from left to
        // right within a row.
        QCOMPARE(DotPattern::dotCentres(box), centres);
    }

    // The pattern is painted with its colour at the centres and nothing between them.
    void paintsDotsAtTheirCentres() {
        const QSizeF box(80, 60);
        QImage image(box.toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        DotPattern::paint(painter, box, QColor(200, 0, 0));
        painter.end();
        for (const QPointF& centre : DotPattern::dotCentres(box))
            QCOMPARE(image.pixelColor(centre.toPoint()).red(), 200);
        // (36, 18) lies midway between the dots at 18 and 54, and (18, 54) is where an unshifted
        // second row would have its first dot.
        QCOMPARE(image.pixelColor(36, 18).alpha(), 0);
        QCOMPARE(image.pixelColor(18, 54).alpha(), 0);
    }

    // The dots stamped from one drawn dot are the dots drawn one by one, at every pixel ratio
    // (whole and fractional, where centres fall between pixels) and over an opaque picture.
    void stampedDotsAreTheDotsDrawnOneByOne_data() {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QImage::Format>("format");
        QTest::newRow("1, clear") << 1.0 << QImage::Format_ARGB32_Premultiplied;
        QTest::newRow("1, opaque") << 1.0 << QImage::Format_RGB32;
        // Here a centre at 18 falls on 22.5 device pixels; at 1.1 it falls on 19.8.
        QTest::newRow("1.25") << 1.25 << QImage::Format_RGB32;
        QTest::newRow("1.5") << 1.5 << QImage::Format_RGB32;
        QTest::newRow("2") << 2.0 << QImage::Format_ARGB32_Premultiplied;
        QTest::newRow("1.1 (odd places)") << 1.1 << QImage::Format_RGB32;
    }
    void stampedDotsAreTheDotsDrawnOneByOne() {
        QFETCH(qreal, ratio);
        QFETCH(QImage::Format, format);
        const QSizeF box(250, 170);
        const QColor dot(30, 60, 90, 120);
        const auto painted = [&](auto paint) {
            // The image is sized in device pixels while painting uses logical units: 250 x 170 at
            // 1.1 becomes 275 x 187. The ratio has to be set before the painter is opened on the
            // image.
            QImage image((box * ratio).toSize(), format);
            image.setDevicePixelRatio(ratio);
            image.fill(QColor(210, 220, 200));
            QPainter painter(&image);
            paint(painter, box, dot);
            return image;
        };
        const QImage stamped = painted(DotPattern::paint);
        const QImage each = painted(DotPattern::paintEach);
        int worst = 0;
        for (int y = 0; y < each.height(); ++y) {
            for (int x = 0; x < each.width(); ++x) {
                const QColor a = stamped.pixelColor(x, y), b = each.pixelColor(x, y);
                // Keeps the largest difference of any channel at any pixel, so one bad pixel
                // cannot be averaged away.
                worst =
                    std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                              std::abs(a.blue() - b.blue()), std::abs(a.alpha() - b.alpha())});
            }
        }
        QVERIFY2(worst <= 1, qPrintable(QStringLiteral("a channel differs by %1").arg(worst)));
    }
};

QTEST_MAIN(TestDotPattern)
#include "test_dot_pattern.moc"
