// The bubble's box painted in bands (the rows where an edge curves through the path, the others
// as rectangles) gives the pixels of the whole path filled at once.
#include "features/conversation/ui/bubble/bubble_box.h"

#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cstdlib>

using namespace veltro;

namespace {

const QColor kFill(0xEF, 0xFD, 0xDE);
const QColor kShadow(0, 0, 0, 0x1F);

QImage painted(const QSizeF& size, qreal ratio, const auto& paint) {
    QImage image((size * ratio).toSize() + QSize(0, 2), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    paint(painter);
    return image;
}

int worstChannelStep(const QImage& a, const QImage& b, QPoint& where) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int step = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                       std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            if (step > worst) {
                worst = step;
                where = {x, y};
            }
        }
    return worst;
}

}  // namespace

class TestBubbleBox : public QObject {
    Q_OBJECT
private slots:
    void bandsPaintTheWholePath_data() {
        QTest::addColumn<QSizeF>("box");
        QTest::addColumn<QRectF>("hole");
        QTest::addColumn<bool>("tail");
        QTest::addColumn<qreal>("ratio");
        const QSizeF photo(294, 389);
        const QRectF inset(6, 6, 282, 377);
        QTest::newRow("text, tail") << QSizeF(220, 64) << QRectF() << true << 1.0;
        QTest::newRow("text, no tail, 1.25") << QSizeF(220, 64) << QRectF() << false << 1.25;
        QTest::newRow("captionless picture") << photo << inset << true << 1.0;
        QTest::newRow("captionless picture, 1.25") << photo << inset << true << 1.25;
        QTest::newRow("captionless picture, 1.5") << photo << inset << false << 1.5;
        QTest::newRow("captionless picture, 2") << photo << inset << true << 2.0;
        // A sender's name above the picture and a caption under it: straight rows above and
        // below the hole, across the whole box.
        QTest::newRow("name and caption") << QSizeF(294, 460) << QRectF(6, 30, 282, 377) << true << 1.0;
        QTest::newRow("name and caption, 1.25") << QSizeF(294, 460) << QRectF(6, 30, 282, 377) << false << 1.25;
        QTest::newRow("short box") << QSizeF(120, 36) << QRectF() << true << 1.0;
    }
    void bandsPaintTheWholePath() {
        QFETCH(QSizeF, box);
        QFETCH(QRectF, hole);
        QFETCH(bool, tail);
        QFETCH(qreal, ratio);
        const QRectF rect(QPointF(0, 0), box);
        const QImage banded = painted(box, ratio, [&](QPainter& p) {
            paintBubbleBox(p, rect, tail, true, kFill, kShadow, hole);
        });
        // The whole path at once, over the shadow of the bottom rows (the rest of the shadow
        // lies under the opaque box).
        const QImage whole = painted(box, ratio, [&](QPainter& p) {
            const QPainterPath body = bubbleBodyPath(rect, tail, true, hole);
            if (box.height() > 36) {
                p.save();
                p.setClipRect(QRectF(0, box.height() - 18, box.width(), 19));
                p.fillPath(body.translated(0, 1), kShadow);
                p.restore();
            } else {
                p.fillPath(body.translated(0, 1), kShadow);
            }
            p.fillPath(body, kFill);
        });
        QPoint where;
        const int worst = worstChannelStep(banded, whole, where);
        QVERIFY2(worst <= 1, qPrintable(QStringLiteral("%1 steps at %2,%3").arg(worst).arg(where.x()).arg(where.y())));
        // The hole stays open.
        if (!hole.isEmpty())
            QCOMPARE(qAlpha(banded.pixel((hole.center() * ratio).toPoint())), 0);
    }
};

QTEST_GUILESS_MAIN(TestBubbleBox)
#include "test_bubble_box.moc"
