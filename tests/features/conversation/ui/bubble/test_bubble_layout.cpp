// Where a bubble's parts stand in its box: a text as wide as its longest line inside the
// padding, a long one wrapped at the room there is; the meta row at the bottom right, the
// header above the text, the room left for a poll or a preview between text and meta; a
// picture's time in a pill over it or under its caption; and the links of a laid-out text
// found under the pointer.
#include "core/theme/app_fonts.h"
#include "features/conversation/ui/bubble/bubble_layout.h"

#include <QFontMetricsF>
#include <QTest>

using namespace veltro;

namespace {

constexpr qreal kMaxWidth = 360;

BubbleLayoutInputs textInputs(const QString& text) {
    BubbleLayoutInputs in;
    in.values.kind = QStringLiteral("text");
    in.values.bodyText = text;
    in.values.time = QStringLiteral("10:42");
    in.maxWidth = kMaxWidth;
    in.mediaWidth = 300;
    in.accent = QColor(0x33, 0x66, 0x99);
    return in;
}

bool inside(const QRectF& part, const BubbleLayout& l) {
    return QRectF(12, 8, l.box.width() - 24, l.box.height() - 16).contains(part);
}

}  // namespace

class TestBubbleLayout : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { loadAppFonts(); }

    void textFitsItsPaddingAndMetaSitsBottomRight_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wraps");
        QTest::newRow("a word") << QStringLiteral("ok") << false;
        QTest::newRow("a line") << QStringLiteral("Sounds good, see you then") << false;
        QTest::newRow("a paragraph")
            << QStringLiteral("We could meet at the station after work and walk over together. ")
                   .repeated(4)
            << true;
        QTest::newRow("one long word") << QStringLiteral("x").repeated(200) << true;
        QTest::newRow("line breaks") << QStringLiteral("one\ntwo\nthree") << false;
    }
    void textFitsItsPaddingAndMetaSitsBottomRight() {
        QFETCH(QString, text);
        QFETCH(bool, wraps);
        BubbleLayoutInputs in = textInputs(text);
        in.values.edited = true;
        in.values.status = BubbleStatus::read;
        in.values.doubleTick = true;
        const BubbleLayout l = layOutBubble(in);
        QVERIFY(l.text);
        QVERIFY(l.box.width() <= kMaxWidth);
        QVERIFY2(inside(l.textRect, l),
                 qPrintable(QStringLiteral("%1 in %2").arg(l.textRect.width()).arg(l.box.width())));
        QCOMPARE(l.box.width() == kMaxWidth, wraps);
        QCOMPARE(l.text->lineCount() > int(text.count(QLatin1Char('\n'))) + 1, wraps);
        // The meta row: under the text, its right edge at the padding, the status after the time.
        QVERIFY(inside(l.meta.row, l));
        QCOMPARE(l.meta.row.right(), l.box.width() - 12);
        QVERIFY(l.meta.row.top() >= l.textRect.bottom());
        QCOMPARE(l.meta.row.bottom(), l.box.height() - 8);
        QVERIFY(l.meta.edited.rect.right() <= l.meta.time.rect.left());
        QVERIFY(l.meta.time.rect.right() <= l.meta.status.left());
        QCOMPARE(l.meta.statusKey, QStringLiteral("read"));
        QCOMPARE(l.meta.statusIcon, QStringLiteral("done_all"));
    }

    // Name, forward label and quote stand above the text in that order; the box is as wide as
    // the widest of them; a quote too long for the box is cut.
    void headerStandsAboveTheText() {
        BubbleLayoutInputs in = textInputs(QStringLiteral("ok"));
        in.senderName = QStringLiteral("Анна Смирнова");
        in.values.hasForward = true;
        in.values.forwardName = QStringLiteral("Новости Veltro");
        in.values.hasReply = true;
        in.replyAuthor = QStringLiteral("Борис");
        in.replyText = QStringLiteral("очень длинная строка цитаты ").repeated(10);
        const BubbleLayout l = layOutBubble(in);
        QVERIFY(l.senderName.rect.bottom() <= l.forwardBox.top());
        QVERIFY(l.forwardBox.bottom() <= l.replyBox.top());
        QVERIFY(l.replyBox.bottom() <= l.textRect.top());
        QCOMPARE(l.box.width(), kMaxWidth);
        QVERIFY(inside(l.replyBox, l));
        QCOMPARE(l.replyLine.text, in.replyText);
        QVERIFY(l.replyLine.drawn.endsWith(QChar(0x2026)));
        QCOMPARE(l.forwardSender.drawn, in.values.forwardName);
    }

    // A poll's body or a link preview takes its room under the text; the box grows by it.
    void roomForItemsBetweenTextAndMeta() {
        BubbleLayoutInputs in = textInputs(QStringLiteral("see https://ex.test/a"));
        const BubbleLayout without = layOutBubble(in);
        in.slot = QSizeF(280, 90);
        const BubbleLayout with = layOutBubble(in);
        QCOMPARE(with.slot.size(), in.slot);
        QCOMPARE(with.slot.top(), with.textRect.bottom());
        QVERIFY(with.meta.row.top() >= with.slot.bottom());
        QCOMPARE(with.box.height(), without.box.height() + 90);
        QCOMPARE(with.box.width(), 280.0 + 24);
    }

    // The picture's box spans the bubble but for its inset: a single picture at its own
    // proportions, an album at the height of its square tiles.
    void pictureBoxFollowsTheMedia_data() {
        QTest::addColumn<double>("aspect");
        QTest::addColumn<int>("albumSize");
        QTest::addColumn<qreal>("height");
        QTest::newRow("wide photo") << 1.8 << 0 << qreal(160);
        QTest::newRow("tall photo") << 0.6 << 0 << qreal(480);
        QTest::newRow("4:3") << 4.0 / 3.0 << 0 << qreal(216);
        QTest::newRow("album of 4: two rows of two") << 1.8 << 4 << qreal(288);
        QTest::newRow("album of 2: one row") << 1.0 << 2 << qreal(143);
        QTest::newRow("album of 12: three rows of three") << 1.0 << 12 << qreal(288);
    }
    void pictureBoxFollowsTheMedia() {
        QFETCH(double, aspect);
        QFETCH(int, albumSize);
        QFETCH(qreal, height);
        BubbleLayoutInputs in = textInputs(QString());
        in.values.kind = QStringLiteral("media");
        in.values.mediaStyle = true;
        in.values.mediaAspect = aspect;
        in.values.albumSize = albumSize;
        const BubbleLayout l = layOutBubble(in);
        QCOMPARE(l.mediaBox.width(), 288.0);
        QCOMPARE(l.mediaBox.left(), 6.0);
        QCOMPARE(l.mediaBox.height(), height);
        QCOMPARE(l.box.height(), l.mediaBox.bottom() + 6);
        QVERIFY(!l.placeholder);
    }

    void pictureTimeInAPillOrUnderTheCaption() {
        BubbleLayoutInputs in = textInputs(QString());
        in.values.kind = QStringLiteral("media");
        in.values.mediaStyle = true;
        const BubbleLayout bare = layOutBubble(in);
        QCOMPARE(bare.box.width(), 300.0);
        QVERIFY(bare.meta.onMedia);
        QVERIFY(bare.mediaBox.contains(bare.pill));
        QCOMPARE(bare.pill.right(), bare.mediaBox.right() - 6);
        QCOMPARE(bare.pill.bottom(), bare.mediaBox.bottom() - 6);
        QVERIFY(bare.pill.contains(bare.meta.row));
        QVERIFY(!bare.text);

        in.values.bodyText = QStringLiteral("Закат над заливом");
        const BubbleLayout captioned = layOutBubble(in);
        QVERIFY(captioned.pill.isEmpty());
        QVERIFY(!captioned.meta.onMedia);
        QVERIFY(captioned.textRect.top() >= captioned.mediaBox.bottom());
        QVERIFY(captioned.meta.row.top() >= captioned.textRect.bottom());
        QCOMPARE(captioned.meta.row.right(), 300.0 - 10);
        QVERIFY(captioned.box.height() > bare.box.height());
    }

    // The piece under a point is the link or mention drawn there, nothing between or beyond.
    void linksAreFoundUnderThePointer() {
        QFont font(QStringLiteral("Inter"));
        font.setPixelSize(15);
        const QString text = QStringLiteral("see https://ex.test/a and @boris.");
        const LaidOutText laid(text, font, 1000, Qt::blue);
        QCOMPARE(laid.lineCount(), 1);
        QVERIFY(laid.hasLinks());
        const QFontMetricsF metrics(font);
        const auto at = [&](const QString& before) {
            return QPointF(metrics.horizontalAdvance(before) + 2, laid.size().height() / 2);
        };
        const auto kindAt = [&](QPointF point) {
            const qsizetype index = laid.activeTokenAt(point);
            return index < 0 ? QStringLiteral("none") : laid.tokens()[index].text;
        };
        QCOMPARE(kindAt(at(QString())), QStringLiteral("none"));
        QCOMPARE(kindAt(at(QStringLiteral("see "))), QStringLiteral("https://ex.test/a"));
        QCOMPARE(kindAt(at(QStringLiteral("see https://ex.test/a a"))), QStringLiteral("none"));
        QCOMPARE(kindAt(at(QStringLiteral("see https://ex.test/a and @"))),
                 QStringLiteral("@boris"));
        QCOMPARE(kindAt(QPointF(laid.size().width() + 20, 5)), QStringLiteral("none"));
        QCOMPARE(kindAt(QPointF(40, laid.size().height() + 5)), QStringLiteral("none"));
    }
};

QTEST_MAIN(TestBubbleLayout)
#include "test_bubble_layout.moc"
