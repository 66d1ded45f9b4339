// A video view: the frame covers the view, cropped about its middle, or fits in it whole; a
// call's own preview mirrored, rounded corners left clear, and the width it asks its frames at.
#include "features/media/video/video_renderer.h"
#include "features/media/video/video_view.h"

#include <QPainter>
#include <QTest>

using namespace veltro;

namespace {

// Left half red, right half blue.
QImage halves(QSize size) {
    QImage frame(size, QImage::Format_RGB32);
    QPainter painter(&frame);
    painter.fillRect(QRect(0, 0, size.width() / 2, size.height()), Qt::red);
    painter.fillRect(QRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height()),
                     Qt::blue);
    return frame;
}

QImage shown(VideoView& view) {
    QImage out(view.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    view.paint(&painter);
    return out;
}

}  // namespace

class TestVideoView : public QObject {
    Q_OBJECT
private slots:
    void theFrameCoversTheView_data() {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QSize>("view");
        QTest::addColumn<bool>("mirrored");
        QTest::addColumn<QColor>("left");
        QTest::addColumn<QColor>("right");
        // A frame wider than the view loses its sides, so its middle shows both halves.
        QTest::newRow("wide frame, tall view")
            << QSize(400, 100) << QSize(60, 100) << false << QColor(Qt::red) << QColor(Qt::blue);
        QTest::newRow("wide frame, tall view, mirrored")
            << QSize(400, 100) << QSize(60, 100) << true << QColor(Qt::blue) << QColor(Qt::red);
        QTest::newRow("tall frame, wide view")
            << QSize(40, 200) << QSize(200, 50) << false << QColor(Qt::red) << QColor(Qt::blue);
        QTest::newRow("same aspect, mirrored")
            << QSize(64, 48) << QSize(320, 240) << true << QColor(Qt::blue) << QColor(Qt::red);
    }
    void theFrameCoversTheView() {
        QFETCH(QSize, frame);
        QFETCH(QSize, view);
        QFETCH(bool, mirrored);
        QFETCH(QColor, left);
        QFETCH(QColor, right);
        VideoRenderer renderer;
        renderer.present(halves(frame));
        VideoView item;
        item.setSize(view);
        item.setProperty("mirrored", mirrored);
        item.setRenderer(&renderer);
        QCOMPARE(item.framesShown(), 1);
        const QImage out = shown(item);
        const int middle = view.height() / 2;
        QCOMPARE(out.pixelColor(2, middle), left);
        QCOMPARE(out.pixelColor(view.width() - 3, middle), right);
        // Covered edge to edge: no corner is left empty.
        for (const QPoint corner : {QPoint(0, 0), QPoint(view.width() - 1, view.height() - 1)})
            QCOMPARE(out.pixelColor(corner).alpha(), 255);
    }

    // Contained, the whole frame shows centred, both halves and all, with the rest left clear;
    // its frames are asked for no wider than fits the view's height.
    void containedTheWholeFrameShows_data() {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QSize>("view");
        QTest::addColumn<QRect>("picture");  // where the frame stands in the view
        QTest::addColumn<int>("askedWidth");
        QTest::newRow("wide frame, tall view")
            << QSize(400, 100) << QSize(100, 300) << QRect(0, 138, 100, 25) << 100;
        QTest::newRow("tall frame, wide view")
            << QSize(100, 200) << QSize(300, 100) << QRect(125, 0, 50, 100) << 50;
    }
    void containedTheWholeFrameShows() {
        QFETCH(QSize, frame);
        QFETCH(QSize, view);
        QFETCH(QRect, picture);
        QFETCH(int, askedWidth);
        VideoRenderer renderer;
        renderer.present(halves(frame));
        VideoView item;
        item.setSize(view);
        item.setProperty("contain", true);
        item.setRenderer(&renderer);
        const QImage out = shown(item);
        const int middle = picture.center().y();
        QCOMPARE(out.pixelColor(picture.left() + 2, middle), QColor(Qt::red));
        QCOMPARE(out.pixelColor(picture.right() - 2, middle), QColor(Qt::blue));
        QCOMPARE(out.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(out.pixelColor(view.width() - 1, view.height() - 1).alpha(), 0);
        QCOMPARE(renderer.shownWidth(), askedWidth);
    }

    void roundedCornersStayClear() {
        VideoRenderer renderer;
        renderer.present(halves(QSize(110, 150)));
        VideoView item;
        item.setSize(QSizeF(110, 150));
        item.setProperty("radius", 12);
        item.setRenderer(&renderer);
        const QImage out = shown(item);
        QCOMPARE(out.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(out.pixelColor(109, 149).alpha(), 0);
        QCOMPARE(out.pixelColor(55, 75).alpha(), 255);
    }

    // Frames are asked for at the width that covers the view with their aspect kept, and at
    // the stream's own size once nothing shows them.
    void theViewAsksFramesAtItsShownWidth() {
        VideoRenderer renderer;
        VideoView* item = new VideoView;
        item->setSize(QSizeF(110, 150));
        item->setRenderer(&renderer);
        QCOMPARE(renderer.shownWidth(), 110);
        renderer.present(halves(QSize(640, 480)));
        QTRY_COMPARE(renderer.shownWidth(), 200);
        item->setSize(QSizeF(400, 150));
        QCOMPARE(renderer.shownWidth(), 400);
        delete item;
        QCOMPARE(renderer.shownWidth(), 0);
    }

    void aDetachedRendererLeavesTheViewEmpty() {
        VideoRenderer renderer;
        renderer.attach();
        renderer.present(halves(QSize(40, 40)));
        VideoView item;
        item.setSize(QSizeF(40, 40));
        item.setRenderer(&renderer);
        renderer.detach();
        QCOMPARE(shown(item).pixelColor(20, 20).alpha(), 0);
    }
};

QTEST_MAIN(TestVideoView)
#include "test_video_view.moc"
