// The painted picture and the repaint area in a real window (offscreen, software renderer): what
// `paint` draws is what the window shows, clear where it draws nothing, redrawn after `update`
// and at a new size; an opaque picture starts from its fill; the repaint area shows nothing of
// its own however often it is repainted.
#include "core/ui/painted_picture.h"
#include "core/ui/repaint_area.h"

#include <QPainter>
#include <QQuickWindow>
#include <QTest>

using namespace veltro;

namespace {

const QColor kWindow(250, 250, 250);
const QColor kRed(220, 30, 30);
const QColor kBlue(30, 60, 220);
const QColor kFill(20, 150, 60);

// Paints its left half in `color` (and counts its paints); the right half is left alone.
class HalfPainted : public PaintedPicture {
public:
    QColor color = kRed;
    int paints = 0;
    QSizeF paintedSize;

    void paint(QPainter* painter) override {
        ++paints;
        paintedSize = size();
        painter->fillRect(QRectF(0, 0, width() / 2, height()), color);
    }
};

}  // namespace

class TestPaintedPictureUi : public QObject {
    Q_OBJECT

    std::unique_ptr<QQuickWindow> window;
    HalfPainted* picture = nullptr;

    QColor pixel(int x, int y) { return window->grabWindow().pixelColor(x, y); }

private slots:
    void init() {
        window = std::make_unique<QQuickWindow>();
        window->setColor(kWindow);
        window->resize(200, 100);
        picture = new HalfPainted;
        picture->setParentItem(window->contentItem());
        picture->setSize(QSizeF(100, 50));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup() { window.reset(); }

    void showsWhatItPaintsAndIsClearElsewhere() {
        QCOMPARE(pixel(10, 10), kRed);
        QCOMPARE(pixel(90, 10), kWindow);   // its own right half, painted nothing
        QCOMPARE(pixel(150, 80), kWindow);  // outside it
        QCOMPARE(picture->paintedSize, QSizeF(100, 50));
    }

    void redrawsAfterUpdateAndAtANewSize() {
        QCOMPARE(pixel(10, 10), kRed);
        const int before = picture->paints;
        picture->color = kBlue;
        picture->update();
        QTRY_COMPARE(pixel(10, 10), kBlue);
        QVERIFY(picture->paints > before);

        picture->setSize(QSizeF(180, 90));
        QTRY_COMPARE(picture->paintedSize, QSizeF(180, 90));
        QTRY_COMPARE(pixel(85, 80), kBlue);  // within the new left half
        QCOMPARE(pixel(120, 80), kWindow);
    }

    void anOpaquePictureStartsFromItsFill() {
        picture->setOpaquePainting(true, kFill);
        QTRY_COMPARE(pixel(90, 10), kFill);
        QCOMPARE(pixel(10, 10), kRed);
    }

    void theRepaintAreaShowsNothingOfItsOwn() {
        auto* area = new RepaintArea(window->contentItem());
        area->setSize(QSizeF(200, 100));
        area->setZ(1);
        for (int i = 0; i < 3; ++i) {
            area->repaint();
            QCOMPARE(pixel(10, 10), kRed);
            QCOMPARE(pixel(150, 80), kWindow);
        }
    }
};

QTEST_MAIN(TestPaintedPictureUi)
#include "test_painted_picture_ui.moc"
