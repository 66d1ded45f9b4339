// The bubble's box: filled through every pixel row between its corners at any pixel ratio, a
// picture's box left open with no shadow showing in it, the shadow one pixel under the box, and
// above the shadow's rows the pixels of the body's path filled at once.
#include "features/conversation/ui/bubble/bubble_box.h"

#include <QPainter>
#include <QTest>
#include <QtMath>

#include <algorithm>
#include <cstdlib>

using namespace veltro;

namespace {

const QColor kFill(0xEF, 0xFD, 0xDE);
const QColor kShadow(0, 0, 0, 0x1F);
constexpr qreal kCorner = 18;

}  // namespace

class TestBubbleBox : public QObject {
    Q_OBJECT
private slots:
    void paintsTheBoxOverItsShadow_data() {
        QTest::addColumn<QSizeF>("box");
        QTest::addColumn<QRectF>("hole");
        QTest::addColumn<qreal>("ratio");
        const QSizeF photo(294, 389);
        const QRectF inset(6, 6, 282, 377);
        // A sender's name above the picture and a caption under it.
        const QSizeF captioned(294, 460);
        const QRectF below(6, 30, 282, 377);
        // A sender's name above the picture, no caption: the picture reaches into the bottom
        // corners' rows only.
        const QSizeF named(294, 413);
        for (const qreal ratio : {1.0, 1.1, 1.25, 1.5, 2.0}) {
            const QByteArray at = " at " + QByteArray::number(ratio);
            QTest::newRow("text" + at) << QSizeF(220, 64) << QRectF() << ratio;
            QTest::newRow("captionless picture" + at) << photo << inset << ratio;
            QTest::newRow("name and caption" + at) << captioned << below << ratio;
            QTest::newRow("name, no caption" + at) << named << below << ratio;
        }
    }
    void paintsTheBoxOverItsShadow() {
        QFETCH(QSizeF, box);
        QFETCH(QRectF, hole);
        QFETCH(qreal, ratio);
        QImage image((box * ratio).toSize() + QSize(0, 4), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            paintBubbleBox(painter, QRectF(QPointF(0, 0), box), true, true, kFill, kShadow, hole);
        }
        // Device pixels wholly inside what they test, at fractional ratios too.
        const auto alphaAt = [&](qreal x, int row) {
            return image.pixelColor(int(x * ratio), row).alpha();
        };
        // Every row between the corners, beside the picture: the box's own colour, whole.
        for (int row = qCeil(kCorner * ratio); row < qFloor((box.height() - kCorner) * ratio);
             ++row)
            QVERIFY2(image.pixelColor(int(3 * ratio), row) == kFill,
                     qPrintable(QStringLiteral("row %1").arg(row)));
        const qreal middle = box.width() / 2;
        // The picture's box left clear in every row: no line of shadow along its edges or across
        // it.
        if (!hole.isEmpty()) {
            for (int row = qCeil(hole.top() * ratio); row < qFloor(hole.bottom() * ratio); ++row)
                QVERIFY2(alphaAt(middle, row) == 0, qPrintable(QStringLiteral("row %1").arg(row)));
        }
        // The shadow in the pixel row under the box, nothing under that.
        QVERIFY(alphaAt(middle, qFloor((box.height() + 1) * ratio) - 1) > 0);
        QCOMPARE(alphaAt(middle, qCeil((box.height() + 1) * ratio)), 0);

        // The box is the body's whole path filled at once, however it was cut up to be filled.
        QImage whole(image.size(), image.format());
        whole.setDevicePixelRatio(ratio);
        whole.fill(Qt::transparent);
        {
            QPainter painter(&whole);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(bubbleBodyPath(QRectF(QPointF(0, 0), box), true, true, hole), kFill);
        }
        int worst = 0;
        for (int y = 0; y < qFloor((box.height() - kCorner) * ratio); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor a = image.pixelColor(x, y), b = whole.pixelColor(x, y);
                worst =
                    std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                              std::abs(a.blue() - b.blue()), std::abs(a.alpha() - b.alpha())});
            }
        QVERIFY2(worst <= 3, qPrintable(QStringLiteral("%1 steps").arg(worst)));
    }
};

QTEST_GUILESS_MAIN(TestBubbleBox)
#include "test_bubble_box.moc"
