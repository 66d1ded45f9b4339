// Where the backdrop's dots stand: rows every 36 from y = 18, alternate rows shifted by half a
// step, only centres strictly inside the box.
#include "features/chats/ui/background/dot_pattern.h"

#include <QPainter>
#include <QTest>

using namespace veltro;

using Points = QList<QPointF>;
Q_DECLARE_METATYPE(Points)

class TestDotPattern : public QObject {
    Q_OBJECT
private slots:
    void dotCentres_data() {
        QTest::addColumn<QSizeF>("box");
        QTest::addColumn<Points>("centres");
        QTest::newRow("36 high: one row") << QSizeF(100, 36) << Points{{18, 18}, {54, 18}, {90, 18}};
        QTest::newRow("54 high: still one row") << QSizeF(100, 54) << Points{{18, 18}, {54, 18}, {90, 18}};
        QTest::newRow("55 high: the odd row") << QSizeF(100, 55)
                                              << Points{{18, 18}, {54, 18}, {90, 18}, {36, 54}, {72, 54}};
        QTest::newRow("width 90: x = 90 is outside") << QSizeF(90, 36) << Points{{18, 18}, {54, 18}};
        QTest::newRow("width 36: odd row x = 36 is outside") << QSizeF(36, 60) << Points{{18, 18}};
        QTest::newRow("18 high: y = 18 is outside") << QSizeF(100, 18) << Points{};
        QTest::newRow("three rows") << QSizeF(73, 91)
                                    << Points{{18, 18}, {54, 18}, {36, 54}, {72, 54}, {18, 90}, {54, 90}};
        QTest::newRow("empty") << QSizeF(0, 0) << Points{};
    }
    void dotCentres() {
        QFETCH(QSizeF, box);
        QFETCH(Points, centres);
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
        QCOMPARE(image.pixelColor(36, 18).alpha(), 0);
        QCOMPARE(image.pixelColor(18, 54).alpha(), 0);
    }
};

QTEST_MAIN(TestDotPattern)
#include "test_dot_pattern.moc"
