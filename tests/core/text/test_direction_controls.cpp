// Writing-direction controls are taken out of what others name things; every other character,
// right-to-left letters included, stays.
#include "core/text/direction_controls.h"

#include <QtTest>

using namespace veltro;

// Runs withoutDirectionControls over a table of given and expected strings and compares the whole
// result, so a row fails both when a control is left in and when an ordinary character is lost.
// The test body runs once for each row filled in by the data function of the same name.
class TestDirectionControls : public QObject {
    Q_OBJECT

private slots:
    void removesTheControls_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("shown");
        // Controls are built from their code points because, typed literally, they would be
        // invisible here and could reorder the line in an editor.
        const auto u = [](char16_t c) { return QString(QChar(c)); };
        QTest::newRow("right-to-left override in a file name") << "report" + u(0x202E) + "exe.txt"
                                                               << "reportexe.txt";
        QTest::newRow("left-to-right override") << u(0x202D) + "abc"
                                                << "abc";
        QTest::newRow("embeddings and their pop")
            << u(0x202A) + "a" + u(0x202B) + "b" + u(0x202C) << "ab";
        QTest::newRow("isolates") << u(0x2066) + "a" + u(0x2067) + "b" + u(0x2068) + "c" + u(0x2069)
                                  << "abc";
        QTest::newRow("direction marks") << u(0x200E) + "a" + u(0x200F) + "b" + u(0x061C) << "ab";
        QTest::newRow("only controls") << u(0x202E) + u(0x2069) << "";
        QTest::newRow("plain text unchanged") << "Отчёт за май.pdf"
                                              << "Отчёт за май.pdf";
        QTest::newRow("right-to-left letters stay")
            << QStringLiteral("מסמך.txt") << QStringLiteral("מסמך.txt");
        // Each of these sits just outside a removed range: 2029 and 202F enclose 202A to 202E,
        // 2065 and 206A enclose 2066 to 2069, 200D comes before 200E, and 061B before 061C.
        QTest::newRow("neighbours of the ranges stay")
            << u(0x2029) + u(0x202F) + u(0x2065) + u(0x206A) + u(0x200D) + u(0x061B)
            << u(0x2029) + u(0x202F) + u(0x2065) + u(0x206A) + u(0x200D) + u(0x061B);
        QTest::newRow("empty") << ""
                               << "";
    }
    void removesTheControls() {
        QFETCH(QString, given);
        QFETCH(QString, shown);
        QCOMPARE(withoutDirectionControls(given), shown);
    }
};

QTEST_APPLESS_MAIN(TestDirectionControls)
#include "test_direction_controls.moc"
