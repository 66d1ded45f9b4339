// The backdrop painted as one picture: the gradient from the colour at the top to the darkened
// colour at the bottom, the glow brightest at the middle of the top edge and gone past its
// radius, and the dots over both.
#include "features/chats/ui/background/chat_backdrop.h"
#include "features/chats/ui/background/dot_pattern.h"

#include <QPainter>
#include <QTest>

using namespace veltro;

namespace {
QImage painted(ChatBackdrop& backdrop) {
    QImage image(backdrop.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    backdrop.paint(&painter);
    return image;
}

// Colour channels within a step or two of rounding.
bool near(const QColor& a, const QColor& b, int tolerance = 2) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}
}  // namespace

class TestChatBackdrop : public QObject {
    Q_OBJECT
private slots:
    void darkenedByFivePercent() {
        QCOMPARE(ChatBackdrop::darkened(QColor(200, 100, 0)).name(), QColor(190, 95, 0).name());
        QCOMPARE(ChatBackdrop::darkened(QColor(0, 0, 0)).name(), QColor(0, 0, 0).name());
    }

    void gradientUnderGlowAndDots() {
        ChatBackdrop backdrop;
        backdrop.setSize(QSizeF(400, 300));
        const QColor base(100, 150, 200);
        backdrop.setColor(base);
        backdrop.setGlowColor(QColor(255, 255, 255, 0));
        backdrop.setDotColor(QColor(255, 0, 0));
        const QImage image = painted(backdrop);

        // Opaque everywhere: the items under it need no drawing.
        QCOMPARE(image.pixelColor(5, 5).alpha(), 255);
        QVERIFY(near(image.pixelColor(5, 0), base));
        QVERIFY(near(image.pixelColor(5, 299), ChatBackdrop::darkened(base)));
        for (const QPointF& centre : DotPattern::dotCentres(backdrop.size()))
            QCOMPARE(image.pixelColor(centre.toPoint()).red(), 255);
    }

    void glowFromTheTopMiddle() {
        ChatBackdrop backdrop;
        backdrop.setSize(QSizeF(400, 200));
        backdrop.setColor(QColor(0, 0, 0));
        backdrop.setGlowColor(QColor(255, 255, 255, 128));
        backdrop.setDotColor(Qt::transparent);
        const QImage image = painted(backdrop);
        // Its radius is 0.9 of the shorter side (180 here) from (200, 0).
        const int atCentre = image.pixelColor(200, 1).red();
        const int halfway = image.pixelColor(200, 90).red();
        QVERIFY2(atCentre > 100, qPrintable(QString::number(atCentre)));
        QVERIFY(halfway < atCentre && halfway > 0);
        QCOMPARE(image.pixelColor(399, 199).red(), 0);
        QCOMPARE(image.pixelColor(0, 1).red(), 0);
    }
};

QTEST_MAIN(TestChatBackdrop)
#include "test_chat_backdrop.moc"
