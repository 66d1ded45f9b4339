// Outline fonts drawn without stem darkening on the thread that asked for it. Reached through
// symbols that a Qt or FreeType update could rename without a build error; the test notices.
#include "core/theme/glyph_rendering.h"

#include <QTest>

using namespace veltro;

class TestGlyphRendering : public QObject {
    Q_OBJECT
private slots:
    void turnsStemDarkeningOffForThisThread() {
        QCOMPARE(outlineFontsUndarkened(), std::optional<bool>(false));  // what Qt sets up
        useUndarkenedOutlineFonts();
        QCOMPARE(outlineFontsUndarkened(), std::optional<bool>(true));
        useUndarkenedOutlineFonts();  // twice is harmless
        QCOMPARE(outlineFontsUndarkened(), std::optional<bool>(true));
    }
};

QTEST_MAIN(TestGlyphRendering)
#include "test_glyph_rendering.moc"
